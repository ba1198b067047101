/*
 * Draws a slider as a knob over two fills and turns touches into a whole percent, mValue. Touch
 * points pass through followPoint() to setSliderPosition(), which turns a place along the track
 * into a percent; layout() then derives the knob's place and both fills from that percent. The
 * value setter sends no events: onTouch() and setDisabled() do. The knob's present length enters
 * the sums both ways, so a change of its picture must come before the value is worked out.
 */
#include "ZEVEngine/native/ui/elems/props/UIPSlider.h"

#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/math/math_common.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/elems/props/part_sprites.h"
#include "ZEVEngine/native/ui/elems/props/touch_points.h"

namespace {

void hold(RefHolder& holder, Material* material) {
    // The new reference is taken before the old one is dropped, so setting the material already
    // held cannot end it in between.
    if (material) material->addRef();
    holder.reset(material);
}

}  // namespace

bool UIPSlider::validType() const { return mSliderType >= 0 && mSliderType < numSliderTypes; }

void UIPSlider::setup(int32_t sliderType, const char* knob, const char* pressedKnob, const char* before,
                      const char* after, bool nearest, float step) {
    ZEV_ASSERT(sliderType >= 0 && sliderType < numSliderTypes && "sliderType < numSliderTypes");
    if (sliderType < 0 || sliderType >= numSliderTypes) return;
    mSliderType = sliderType;
    // Both knob materials are held here because the sprite shows one at a time and showKnob()
    // switches between them.
    hold(mKnobMaterial, knob ? Material::get(knob) : nullptr);
    hold(mPressedMaterial, pressedKnob ? Material::get(pressedKnob) : nullptr);
    part_sprites::remove(mKnob);
    // The knob lies above both fills, as after every later layer change.
    if (mKnobMaterial) {
        mKnob = lifetime::TrackedRef<Sprite>(createSprite(static_cast<Material*>(mKnobMaterial.get()), 2));
    }
    makeFill(before, mBefore, mBeforeFill, nearest);
    makeFill(after, mAfter, mAfterFill, nearest);
    ZEV_ASSERT(step >= 0.0f && "step >= 0");
    if (step >= 0.0f) mStep = step;
    layout();
}

void UIPSlider::makeFill(const char* name, lifetime::TrackedRef<Sprite>& ref, Fill& fill, bool nearest) {
    part_sprites::remove(ref);
    fill = Fill();
    // Each fill gets a copy of its own, since layout() cuts it to a share that changes with the
    // value.
    Material* copy = part_sprites::privateCopy(name);
    if (!copy) return;
    Sprite* sprite = createSprite(copy, 1);
    ref = lifetime::TrackedRef<Sprite>(sprite);
    copy->release();  // the sprite holds it
    // After the release above, the sprite's hold is what keeps the copy alive, so without a sprite
    // it must not be read.
    if (!sprite) return;
    // The uncut texture rectangle, stored as origin and size. Later cuts start from it, so they do
    // not add up.
    fill = {copy->getUMin(), copy->getVMin(), copy->getUMax() - copy->getUMin(), copy->getVMax() - copy->getVMin()};
    if (nearest) sprite->addFlags(sfNearestFilter);
}

float UIPSlider::knobLength() const {
    const Sprite* knob = mKnob.get();
    // Without a knob the value runs over the full track.
    if (!knob) return 0.0f;
    return mSliderType == stVertical ? knob->getHeight() : knob->getWidth();
}

float UIPSlider::trackLength() const {
    if (!mOwner) return 0.0f;
    const Vec2 size = mOwner->getSize();
    return std::trunc(mSliderType == stVertical ? size.y : size.x);
}

void UIPSlider::layout() {
    if (!mOwner || !validType()) return;
    const Vec2 corner = mOwner->getGlobalPositionLT();
    const Vec2 size = mOwner->getSize();
    const float v = float(mValue) * 0.01f;
    Sprite* knobSprite = mKnob.get();
    Sprite* before = mBefore.get();
    Sprite* after = mAfter.get();
    const Vec2 knob = knobSprite ? Vec2(knobSprite->getWidth(), knobSprite->getHeight()) : Vec2(0.0f, 0.0f);
    const bool vertical = mSliderType == stVertical;
    const float k = vertical ? knob.y : knob.x;
    // The knob's centre, measured from the start of the track. With a track of 200, a knob of 20
    // and a value of 25 it is 10 + 180 * 25 / 100 = 55.
    const float e = float(std::trunc(double(k) * 0.5 + double(vertical ? size.y - k : size.x - k) * mValue / 100.0));
    if (knobSprite) {
        const Vec2 centre = vertical ? Vec2(corner.x + size.x * 0.5f, corner.y + e)
                                     : Vec2(corner.x + e, corner.y + size.y * 0.5f);
        knobSprite->setPosition(centre.x - knob.x * 0.5f, centre.y - knob.y * 0.5f);
    }
    // Both fills run along x.
    if (before) {
        before->setPosition(corner.x, corner.y + size.y * 0.5f - before->getHeight() * 0.5f);
        // The lengths come from e but the texture share from the value: at 25 the first fill is 55
        // long and shows the first quarter of its texture.
        before->setSize(e, before->getHeight());
        const Fill& f = mBeforeFill;
        part_sprites::cut(before, f.uMin, f.vMin, f.uMin + f.texWidth * v, f.vMin + f.texHeight);
    }
    if (after) {
        after->setPosition(corner.x + e, corner.y + size.y * 0.5f - after->getHeight() * 0.5f);
        after->setSize(size.x - e, after->getHeight());
        const Fill& f = mAfterFill;
        const float uMax = f.uMin + f.texWidth;
        // The second fill keeps the end of its texture: at a value of 25 it shows the last three
        // quarters, so the picture is uncovered instead of squeezed.
        part_sprites::cut(after, uMax - f.texWidth * (1.0f - v), f.vMin, uMax, f.vMin + f.texHeight);
    }
}

bool UIPSlider::setSliderPosition(int32_t position) {
    ZEV_ASSERT(validType() && "mSliderType < numSliderTypes");
    if (!validType()) return false;
    const float k = knobLength();
    const float length = trackLength();
    const float half = std::trunc(k * 0.5f);
    int32_t value = 0;
    // A track shorter than one unit, or a knob that fills it, leaves no way to go, so the value
    // becomes 0 and nothing is divided by zero.
    if (length >= 1.0f && length - k > 0.0f) {
        // The position means the knob's centre and so stays half a knob from both ends. On a track
        // of 200 with a knob of 20, 55 gives 45 * 100 / 180 = 25.
        const float along = std::min(length - half, std::max(half, float(position)));
        // Multiplied before dividing, so that whole positions give whole percents without rounding loss.
        value = std::clamp(int32_t(double(along - half) * 100.0 / double(length - k)), 0, 100);
    }
    if (value == mValue) return false;
    mValue = value;
    layout();
    return true;
}

int32_t UIPSlider::getSliderPosition() const {
    ZEV_ASSERT(validType() && "mSliderType < numSliderTypes");
    const float k = knobLength();
    // The same sum as in layout(), giving the knob's centre from the start of the track.
    return int32_t(double(k) * 0.5 + double(trackLength() - k) * double(mValue) / 100.0);
}

void UIPSlider::setSliderPercent(int32_t percent) {
    if (percent == mValue) return;
    setSliderPosition(int32_t(double(percent) * double(trackLength()) / 100.0));
}

void UIPSlider::showKnob(Material* material) {
    Sprite* knob = mKnob.get();
    // The picture changes just when both knob materials exist; otherwise the knob keeps the one it
    // has.
    if (!knob || !mKnobMaterial || !mPressedMaterial || !material) return;
    knob->setMaterial(material, true);
    // layout() places the knob by its centre from the sprite's size, which the new material may
    // have changed.
    layout();
}

void UIPSlider::followPoint(const TouchEvent::Point& point) {
    const UIRect rect = touchRect();
    setSliderPosition(math::truncToInt32(mSliderType == stVertical ? point.y - rect.top : point.x - rect.left));
}

void UIPSlider::release() {
    // The state is cleared before the callers send evTouchEnded, so a handler already finds the
    // slider free.
    mTouched = false;
    UIElement::resetCapturedInputFromElem(mOwner);
    showKnob(static_cast<Material*>(mKnobMaterial.get()));
}

bool UIPSlider::onTouch(const TouchEvent& touch) {
    const int32_t count = touch_points::changedCount(touch);
    if (count == 0 || !mOwner) return false;
    const UIRect rect = touchRect();
    switch (touch.kind) {
        case TouchEvent::kBegan:
            if (mTouched) return false;
            for (int32_t i = 0; i < count; ++i) {
                const TouchEvent::Point& p = touch.changedPoints[i];
                if (!rect.contains(p)) continue;
                mTouched = true;
                UIElement::captureInputForElem(mOwner);
                mLastPoint = p;
                // The pressed picture comes first, because followPoint() works with the knob's
                // length.
                showKnob(static_cast<Material*>(mPressedMaterial.get()));
                followPoint(p);
                notify(evTouchBegan, 0);
                return true;
            }
            return false;
        case TouchEvent::kMoved: {
            if (!mTouched) return false;
            int32_t found = -1;
            for (int32_t i = 0; i < count && found < 0; ++i)
                if (touch_points::near(touch.changedPrevPoints[i], mLastPoint)) found = i;
            // When no point continues the last one, a point inside the rectangle takes over. With
            // neither, the slider stays pressed and waits for a later event.
            for (int32_t i = 0; i < count && found < 0; ++i)
                if (rect.contains(touch.changedPoints[i])) found = i;
            if (found < 0) return false;
            mLastPoint = touch.changedPoints[found];
            const int32_t before = mValue;
            followPoint(mLastPoint);
            // Sent for a changed percent, not for each move; the move is taken either way.
            if (mValue != before) notify(evMoved, mValue);
            return true;
        }
        case TouchEvent::kEnded:
            if (!mTouched) return false;
            for (int32_t i = 0; i < count; ++i) {
                if (!touch_points::near(touch.changedPrevPoints[i], mLastPoint) && !rect.contains(touch.changedPoints[i]))
                    continue;
                mLastPoint = touch.changedPoints[i];
                // The normal knob is back before the last point is followed, so the final value
                // fits the knob that stays on screen.
                release();
                followPoint(mLastPoint);
                notify(evTouchEnded, 0);
                break;
            }
            return false;  // the end is not taken
        default:
            return false;
    }
}

void UIPSlider::setDisabled(bool disabled) {
    // Disabling ends a touch as lifting the finger does, but the value stays where it was.
    if (!disabled || !mTouched) return;
    release();
    notify(evTouchEnded, 0);
}

void UIPSlider::onResize(Vec2 ratio) {
    // The knob's size and the fills' height keep the scaling; layout() then sets the fills' width
    // again from the value.
    for (Sprite* s : {mKnob.get(), mBefore.get(), mAfter.get()})
        if (s) s->setSize(s->getWidth() * ratio.x, s->getHeight() * ratio.y);
    layout();
}

void UIPSlider::setVisible(bool visible) {
    Sprite* const sprites[] = {mKnob.get(), mBefore.get(), mAfter.get()};
    part_sprites::setVisible(sprites, 3, visible);
}

void UIPSlider::setLayer(int32_t globalLayer) {
    // The same steps above the element's layer as given when the sprites were made.
    if (Sprite* knob = mKnob.get()) knob->setLayer(globalLayer + 2);
    if (Sprite* before = mBefore.get()) before->setLayer(globalLayer + 1);
    if (Sprite* after = mAfter.get()) after->setLayer(globalLayer + 1);
}

void UIPSlider::setAlpha(float alpha) {
    Sprite* const sprites[] = {mKnob.get(), mBefore.get(), mAfter.get()};
    part_sprites::setAlpha(sprites, 3, alpha);
}

void UIPSlider::adjustColor(float hue, float saturation, float brightness) {
    Sprite* const sprites[] = {mKnob.get(), mBefore.get(), mAfter.get()};
    part_sprites::adjustColor(sprites, 3, hue, saturation, brightness);
}

void UIPSlider::releaseGraphics() {
    // A touch in progress ends without an event. The percent is kept, so a later setup() lays the
    // new sprites out at the same value.
    if (mTouched) UIElement::resetCapturedInputFromElem(mOwner);
    mTouched = false;
    part_sprites::remove(mKnob);
    part_sprites::remove(mBefore);
    part_sprites::remove(mAfter);
    mKnobMaterial.reset();
    mPressedMaterial.reset();
}
