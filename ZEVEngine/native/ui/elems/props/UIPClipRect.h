#pragma once

#include <cstdint>

#include "ZEVEngine/native/ui/elems/props/UIProp.h"

// Clips every sprite from the element's global layer up to depth layers above it to the element's rectangle.
class UIPClipRect final : public UIProp {
public:
    static constexpr uint32_t kType = tClipRect;

    explicit UIPClipRect(UIElement* owner) : UIProp(owner) {}
    ~UIPClipRect() override { releaseGraphics(); }

    uint32_t getType() const override { return kType; }
    void setPosition(Vec2) override { renew(); }
    void setSize(Vec2) override { renew(); }
    void onResize(Vec2) override { renew(); }
    void setLayer(int32_t) override { renew(); }
    void releaseGraphics() override;

    void setup(int32_t depth);
    int32_t getClipId() const { return mClipId; }

private:
    void renew();

    int32_t mDepth = 0;
    int32_t mClipId = -1;
    bool mSetUp = false;
};
