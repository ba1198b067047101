#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "sources/gameAPI/game_queues.h"

// Darkens (fade-in: transparent to black) or clears (fade-out: black to transparent) the whole screen with a black
// overlay above everything, on update queue 9. Every full page owns one.
class PageFader final : public Vary {
public:
    enum Status : int32_t { sNone, sFadeIn, sFadeOut };
    static constexpr int32_t kQueue = game_queues::kRootQueue;
    static constexpr int32_t kOverlayLayer = 0x7FFFFFF5;
    static constexpr const char* kMaterialName = "_fade_mat_";

    class Listener {
    public:
        virtual void onFadeDone(int32_t status) = 0;

    protected:
        ~Listener() = default;
    };

    explicit PageFader(Listener* listener) : mListener(listener) {}
    ~PageFader() override;

    void fadeIn(float seconds) { fade(sFadeIn, seconds); }
    void fadeOut(float seconds) { fade(sFadeOut, seconds); }
    bool isActive() const { return mStatus > sNone; }
    int32_t getStatus() const { return mStatus; }
    void onScreenResize();
    Sprite* getOverlay() const { return mOverlay.get(); }

    bool update(float seconds) override;
    void onRemovedFromQueue() override {}

private:
    void fade(int32_t status, float seconds);
    bool makeOverlay();
    void finish();

    int32_t mStatus = sNone;
    float mDuration = 0.0f;
    float mElapsed = 0.0f;
    lifetime::TrackedRef<Sprite> mOverlay;
    Listener* mListener;
};
