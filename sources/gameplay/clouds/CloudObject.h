#pragma once

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/math/vec2.h"

// Base of idle decorations: a queue member placed by its centre.
class IdleObject : public Vary {
public:
    virtual Vec2 getPosition() const = 0;
    virtual void setPosition(const Vec2& centre) = 0;
};

// A cloud on a random path from around start to around end: it waits its delay at the start, travels, and draws
// a new path at the end. Nearer the map when zoomed out, it grows with the zoom and fades out by 13 % of it.
class CloudObject final : public IdleObject {
public:
    static constexpr int32_t kLayer = 5999;

    explicit CloudObject(plist::Elem recipe);
    ~CloudObject() override;

    bool update(float dt) override;
    void onRemovedFromQueue() override;
    Vec2 getPosition() const override { return mCentre; }
    void setPosition(const Vec2& centre) override;
    Sprite* getSprite() const { return mSprite.get(); }

private:
    void setupMoving();
    void reposition();

    plist::Elem mRecipe;
    lifetime::TrackedRef<Sprite> mSprite;
    Vec2 mCentre{0.0f, 0.0f};
    bool mMoving = false;
    Vec2 mStart{0.0f, 0.0f};
    Vec2 mEnd{0.0f, 0.0f};
    float mTravelTime = 0.0f;
    float mDelay = 0.0f;
    float mProgress = 0.0f;
    float mWaited = 0.0f;
    float mScale = 1.0f;
};
