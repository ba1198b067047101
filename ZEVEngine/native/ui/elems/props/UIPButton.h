/*
 * Declares a button whose look is one of four states, each with its own material, offset, scale
 * and colour. Touch handlers change mPressed, mHighlighted and mDragging and pass the resulting
 * state to setState, the one place that changes mState. The blink fields form a separate small
 * machine that startBlink sets up and update advances.
 */
#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/tools/RefCount.h"
#include "ZEVEngine/native/ui/elems/props/UIProp.h"

// The push or check button: takes touches, shows its normal, pressed, disabled and checked looks, can be dragged,
// blinks an additive copy of its image and reports presses and clicks up the tree.
class UIPButton final : public UIProp {
public:
    static constexpr uint32_t kType = tButton;
    // The values index mStateInfos, so numStates must stay last.
    enum State : int32_t { stNormal, stPressed, stDisabled, stChecked, numStates };
    enum Mode : int32_t { mPush, mCheck, numModes };
    enum Interpolation : int32_t { LINEAR, PARABOLIC, INV_PARABOLIC, INSTANTLY, numInterpolations };
    enum Event : uint32_t {
        evClick = 1,
        evPressed = 2,
        evDragStarted = 3,
        evDragMoved = 4,
        evDragEnded = 5,
        evUnpressed = 6,
        evChecked = 7,
        evUnchecked = 8,
    };
    // Distance² the element may move while pressed before the press counts as scrolled away.
    static constexpr float kCancelDistanceSq = 400.0f;

    explicit UIPButton(UIElement* owner);
    ~UIPButton() override;

    uint32_t getType() const override { return kType; }
    void setPosition(Vec2 globalPosition) override;
    void setSize(Vec2 size) override;
    void onResize(Vec2 ratio) override;
    void setVisible(bool visible) override;
    void setLayer(int32_t globalLayer) override;
    void setAlpha(float alpha) override;
    void setDisabled(bool disabled) override;
    void adjustColor(float hue, float saturation, float brightness) override;
    bool onTouch(const TouchEvent& touch) override;
    void update(float seconds) override;
    void releaseGraphics() override;

    void setStateInfo(int32_t state, const char* materialName, Vec2 offset, Vec2 scale, uint32_t color);
    // Extra touch margin on each side, scaled along with the element by onResize; negative values
    // shrink the touch area.
    void setAdditionalSpace(Vec2 space) { mAdditionalSpace = space; }
    void setMode(int32_t mode);
    int32_t getMode() const { return mMode; }
    void setChecked(bool checked);
    bool getChecked() const { return mChecked; }
    void setDragEnabled(bool enabled) { mDragEnabled = enabled; }
    void setSizeFromNormalState(bool on);
    // Only stores the wish; the additive sprite is made by the next setState that has a material.
    void withAddImage(bool on) { mWithAddImage = on; }
    Sprite* getImageSprite() const { return mSprite.get(); }
    Sprite* getAddSprite() const { return mAddSprite.get(); }
    // Periods are in the unit of update's seconds. A times of 0 blinks until stopBlink, and a
    // periodIn of 0 or less doesn't blink at all.
    void startBlink(float periodIn, float periodOut, int32_t times);
    void stopBlink();
    bool isBlinking() const { return mBlinkPeriodIn > 0.0f; }
    void setBlinkInterpolate(int32_t curve);
    void buttonHighlightVisibility(bool visible);
    void setFlag(uint16_t bits, bool on);
    int32_t getState() const { return mState; }
    bool isPressed() const { return mPressed; }

    // The blink curve at t in 0..1.
    static float blinkCurve(int32_t curve, float t);

private:
    struct StateInfo {
        RefHolder material;
        // Added to the owner's position while the state is shown and subtracted when it is left.
        Vec2 offset{0.0f, 0.0f};
        Vec2 scale{1.0f, 1.0f};
        uint32_t color = 0xFFFFFFFFu;
    };

    void setState(int32_t state, bool force);
    void takeLookOff(const StateInfo& info);
    void putLookOn(const StateInfo& info);
    Material* materialOf(int32_t state) const;
    UIRect hitRect() const;
    bool movedSincePress() const;
    // The look to fall back to when no finger or highlight holds the button down.
    int32_t restingState() const { return mChecked ? stChecked : stNormal; }
    bool onBegan(const TouchEvent& touch, const UIRect& rect);
    bool onMoved(const TouchEvent& touch, const UIRect& rect);
    bool onEnded(const TouchEvent& touch, const UIRect& rect);
    bool onHighlightOn(const TouchEvent& touch, const UIRect& rect);
    bool onHighlightOff(const TouchEvent& touch, const UIRect& rect);

    // Tracked, because a sprite can be ended elsewhere; get() is therefore checked before each
    // use.
    lifetime::TrackedRef<Sprite> mSprite;
    lifetime::TrackedRef<Sprite> mAddSprite;
    int32_t mState = stNormal;
    Vec2 mAdditionalSpace{0.0f, 0.0f};
    bool mSizeFromNormalState = false;
    int32_t mMode = mPush;
    bool mChecked = false;
    bool mDragEnabled = false;
    bool mDragging = false;
    // Current point of the last move, matched against a lifted finger's previous point to
    // recognise the dragging one.
    Vec2 mLastDragPoint{0.0f, 0.0f};
    // Net movement since the press, so moving back shrinks it.
    Vec2 mDragDistance{0.0f, 0.0f};
    // Compared with a squared length: a movement of (3, 1) gives 10 and isn't enough, (3, 2) gives
    // 13 and is.
    float mDragThreshold = 10.0f;
    StateInfo mStateInfos[numStates];
    bool mPressed = false;
    bool mHighlighted = false;
    // The owner's global corner at the press, not the finger's point.
    Vec2 mPressPosition{0.0f, 0.0f};
    bool mWithAddImage = false;
    float mBlinkPeriodIn = 0.0f;
    float mBlinkPeriodOut = 0.0f;
    float mBlinkElapsed = 0.0f;
    // Fades left as a negative number, or a running count from 0 for an endless blink; its lowest
    // bit tells fade-out from fade-in.
    int32_t mBlinkCount = 0;
    int32_t mBlinkInterpolation = INSTANTLY;
};
