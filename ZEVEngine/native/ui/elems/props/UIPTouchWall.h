#pragma once

#include "ZEVEngine/native/ui/elems/props/UIProp.h"

// Swallows every touch that lands on the element, so that nothing behind it reacts.
class UIPTouchWall final : public UIProp {
public:
    static constexpr uint32_t kType = tTouchWall;

    explicit UIPTouchWall(UIElement* owner) : UIProp(owner) {}

    uint32_t getType() const override { return kType; }
    bool onTouch(const TouchEvent& touch) override;
    void releaseGraphics() override {}

    // A disabled wall lets touches through (the element's own disabling does not concern it).
    void setWallDisabled(bool disabled) { mDisabled = disabled; }

private:
    bool mDisabled = false;
};
