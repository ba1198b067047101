/*
 * Declares a slider whose whole state is one integer value, three tracked sprites and two held
 * knob materials. Changes of the element's position and size both end in layout(), which is given
 * neither and so depends on the owner and the stored members. Position and percent are two ways to
 * reach the same value.
 */
#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/tools/RefCount.h"
#include "ZEVEngine/native/ui/elems/props/UIProp.h"

// A knob the player drags along the element between two fills, with a value of 0 to 100.
class UIPSlider final : public UIProp {
public:
    static constexpr uint32_t kType = tSlider;
    // numSliderTypes is the count and not a type. setup() takes a plain int32_t, so a number
    // outside the enum can arrive.
    enum SliderType : int32_t { stHorizontal, stVertical, numSliderTypes };
    enum Event : uint32_t { evTouchBegan = 1, evTouchEnded = 2, evMoved = 3 };

    explicit UIPSlider(UIElement* owner) : UIProp(owner) {}
    // The base destructor is defaulted and removes no graphics, so it happens here, while the
    // sprite references still exist.
    ~UIPSlider() override { releaseGraphics(); }

    uint32_t getType() const override { return kType; }
    void setPosition(Vec2) override { layout(); }
    void setSize(Vec2) override { layout(); }
    void onResize(Vec2 ratio) override;
    void setVisible(bool visible) override;
    void setLayer(int32_t globalLayer) override;
    void setAlpha(float alpha) override;
    void setDisabled(bool disabled) override;
    void adjustColor(float hue, float saturation, float brightness) override;
    bool onTouch(const TouchEvent& touch) override;
    void releaseGraphics() override;

    void setup(int32_t sliderType, const char* knob, const char* pressedKnob, const char* before, const char* after,
               bool nearest, float step);
    // A position along the axis, kept half a knob from each end, as a value; true when the value changed.
    bool setSliderPosition(int32_t position);
    int32_t getSliderPosition() const;
    void setSliderPercent(int32_t percent);
    int32_t getSliderPercent() const { return mValue; }
    // Null until a knob sprite has been made, so callers have to check; the same goes for the two
    // fills.
    Sprite* getKnobSprite() const { return mKnob.get(); }
    Sprite* getBeforeSprite() const { return mBefore.get(); }
    Sprite* getAfterSprite() const { return mAfter.get(); }

private:
    struct Fill {
        float uMin = 0.0f;
        float vMin = 0.0f;
        float texWidth = 0.0f;
        float texHeight = 0.0f;
    };

    bool validType() const;
    float knobLength() const;
    float trackLength() const;
    void layout();
    void makeFill(const char* name, lifetime::TrackedRef<Sprite>& ref, Fill& fill, bool nearest);
    void showKnob(Material* material);
    void followPoint(const TouchEvent::Point& point);
    void release();

    int32_t mSliderType = stHorizontal;
    lifetime::TrackedRef<Sprite> mKnob;
    lifetime::TrackedRef<Sprite> mBefore;
    lifetime::TrackedRef<Sprite> mAfter;
    RefHolder mKnobMaterial;
    RefHolder mPressedMaterial;
    Fill mBeforeFill;
    Fill mAfterFill;
    // Whole steps only, so neighbouring positions can share a value: 201 positions on a track of
    // 200 pixels map to 101 values. setSliderPosition() then reports no change.
    int32_t mValue = 0;
    float mStep = 0.0f;
    bool mTouched = false;
    TouchEvent::Point mLastPoint{0.0f, 0.0f};
};
