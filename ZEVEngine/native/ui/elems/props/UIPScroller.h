#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/pool.h"
#include "ZEVEngine/native/ui/elems/props/UIProp.h"

// Turns the element into a scrolling list: its content lives in the child "_container", which the player drags
// and flicks with inertia, clipped to the element's rectangle.
class UIPScroller final : public UIProp {
public:
    static constexpr uint32_t kType = tScroller;
    enum ScrollType : int32_t { stHorz, stVert, stBoth, numScrollTypes };
    enum Event : uint32_t { evTouchBegan = 1, evTouchEnded = 2, evScrolled = 3 };
    static constexpr float kInertiaDecay = 0.95f;

    explicit UIPScroller(UIElement* owner) : UIProp(owner) {}
    ~UIPScroller() override { releaseGraphics(); }

    uint32_t getType() const override { return kType; }
    void setPosition(Vec2) override { renewClip(); }
    void setSize(Vec2) override { renewClip(); }
    void onResize(Vec2) override { renewClip(); }
    void setLayer(int32_t) override { renewClip(); }
    void setVisible(bool visible) override;
    void setDisabled(bool disabled) override;
    void adjustColor(float hue, float saturation, float brightness) override;
    bool onTouch(const TouchEvent& touch) override;
    void update(float seconds) override;
    void releaseGraphics() override;

    // Makes the container on first use; clips the layers from the element's global layer to depth above it.
    void setup(int32_t scrollType, int32_t clipDepth);
    void add(UIElement* elem);
    void remove(UIElement* elem);
    void removeAll(bool destroy);
    // Back to the start, inertia stopped, the container sized to enclose its children.
    void flush();
    void flushAndArrange(Vec2 spacing, bool reverse);
    void setScrollPosition(Vec2 offset);
    Vec2 getScrollPosition() const { return mScrollPosition; }
    void setScrollPercent(int32_t percent);
    int32_t getScrollPercent() const;
    void forceStop() { mVelocity = Vec2(0.0f, 0.0f); }
    int32_t getScrollType() const { return mScrollType; }
    UIElement* getFirstChild() const;
    UIElement* getContainer() const;
    void setTouched(bool touched);
    void setNeedClipRect(bool on);
    Vec2 getVelocity() const { return mVelocity; }
    int32_t getClipId() const { return mClipId; }

private:
    void renewClip();
    void endTouch(bool notifyEnd);
    // True when the container went away (a handler removed it): the touch and the inertia end without an event.
    bool lostContainer();

    int32_t mScrollType = stHorz;
    // A handle, not a pointer: a handler may remove the container and build another element in its slot.
    PoolHandle mContainer;
    int32_t mClipDepth = 0;
    int32_t mClipId = -1;
    Vec2 mScrollPosition{0.0f, 0.0f};
    bool mTouched = false;
    TouchEvent::Point mLastPoint{0.0f, 0.0f};
    Vec2 mVelocity{0.0f, 0.0f};
    bool mNeedClipRect = true;
};
