#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/ui/elems/props/UIProp.h"

// A stretchable frame of up to nine materials named after one pattern: corners keep their size, edges stretch
// along the element and the centre fills what is left.
class UIPScaledBg final : public UIProp {
public:
    static constexpr uint32_t kType = tScaledBg;
    enum Part : int32_t { pLT, pCT, pRT, pLC, pC, pRC, pLB, pCB, pRB, numParts };

    explicit UIPScaledBg(UIElement* owner) : UIProp(owner) {}
    ~UIPScaledBg() override { releaseGraphics(); }

    uint32_t getType() const override { return kType; }
    void setPosition(Vec2) override { layout(); }
    void setSize(Vec2) override { layout(); }
    // Every part first grows by the ratio, then the frame is laid out again.
    void onResize(Vec2 ratio) override;
    void setVisible(bool visible) override;
    void setLayer(int32_t globalLayer) override;
    void setAlpha(float alpha) override;
    void adjustColor(float hue, float saturation, float brightness) override;
    void releaseGraphics() override;

    // The pattern holds one "%s" filled with "lt", "ct", "rt", "lc", "c", "rc", "lb", "cb", "rb"; parts without a
    // material are left out.
    void setup(const char* pattern, bool nearest);
    Sprite* getPartSprite(int32_t part) const { return part >= 0 && part < numParts ? mParts[part].get() : nullptr; }

private:
    void layout();

    lifetime::TrackedRef<Sprite> mParts[numParts];
};
