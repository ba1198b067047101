/*
 * Turns touches and highlight changes into button states, and each state into a material, offset,
 * scale and colour for the owner element and its sprites. onTouch picks a handler, which reports
 * events through notify and changes the look through setState; setState also makes the sprites
 * when a material first needs them. A false from notify makes the caller return at once without
 * touching the button again, so code added after a notify needs the same check. While blinking,
 * update fades the additive sprite independently of the state.
 */
#include "ZEVEngine/native/ui/elems/props/UIPButton.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"

namespace {

float lengthSq(Vec2 v) { return v.x * v.x + v.y * v.y; }

// The drag report: whole-unit dx in the high half, dy in the low 16 bits, without signed overflow.
int64_t packDrag(int32_t dx, int32_t dy) {
    // For example dx = 3, dy = -2 gives 0x0003FFFE. A reader must sign-extend the low half to get
    // -2 back, and a dx or dy outside the 16-bit range loses its upper bits.
    const uint32_t bits = (static_cast<uint32_t>(dx) << 16) | (static_cast<uint32_t>(dy) & 0xFFFFu);
    return static_cast<int32_t>(bits);
}

}  // namespace

UIPButton::UIPButton(UIElement* owner) : UIProp(owner) {}

UIPButton::~UIPButton() { releaseGraphics(); }

// At t = 0.5 LINEAR gives 0.5, PARABOLIC 0.25 and INV_PARABOLIC 0.75. INSTANTLY falls to the
// default branch and stays 0 until t reaches 1.
float UIPButton::blinkCurve(int32_t curve, float t) {
    switch (curve) {
        case LINEAR:
            return t;
        case PARABOLIC:
            return t * t;
        case INV_PARABOLIC:
            return 1.0f - (1.0f - t) * (1.0f - t);
        default:
            return t >= 1.0f ? 1.0f : 0.0f;
    }
}

Material* UIPButton::materialOf(int32_t state) const {
    return static_cast<Material*>(mStateInfos[state].material.get());
}

// Undoes putLookOn by subtracting the offset and dividing by the scale, so it must get the same
// values that were put on, and a scale component must not be 0.
void UIPButton::takeLookOff(const StateInfo& info) {
    if (info.offset != Vec2(0.0f, 0.0f)) mOwner->setPosition(mOwner->getPosition() - info.offset, true);
    if (info.scale != Vec2(1.0f, 1.0f)) mOwner->setScaledSize(mOwner->getSize() / info.scale, false);
}

void UIPButton::putLookOn(const StateInfo& info) {
    if (info.offset != Vec2(0.0f, 0.0f)) mOwner->setPosition(mOwner->getPosition() + info.offset, true);
    if (info.scale != Vec2(1.0f, 1.0f)) mOwner->setScaledSize(mOwner->getSize() * info.scale, false);
}

// The old look comes off before mState changes and the new one goes on last, so offsets and scales
// don't pile up on the owner: an offset of (0, 2) moves it down by 2 on entry and back by 2 on
// exit. With force the same state is taken off and put on again, which refreshes material, colour
// and alpha with no net move.
void UIPButton::setState(int32_t state, bool force) {
    ZEV_ASSERT(state >= 0 && state < numStates);
    if (state < 0 || state >= numStates || !mOwner) return;
    if (state == mState && !force) return;
    takeLookOff(mStateInfos[mState]);
    mState = state;
    if (Sprite* add = mAddSprite.get()) {
        if (state == stNormal) add->setVisible(false);
        if (state == stPressed) add->setVisible(true);
    }
    if (Material* material = materialOf(state)) {
        // A sprite ended by someone else is not made again.
        if (!mSprite.wasGiven()) {
            Sprite* image = createSprite(material, 0);
            mSprite = lifetime::TrackedRef<Sprite>(image);
            if (image) {
                // An owner without a size takes the image's size; otherwise the image is stretched
                // to the owner, unless the size is to come from the material.
                const Vec2 size = mOwner->getSize();
                if (size == Vec2(0.0f, 0.0f))
                    mOwner->setSize(Vec2(image->getWidth(), image->getHeight()));
                else if (!mSizeFromNormalState)
                    image->setSize(size.x, size.y);
            }
        }
        Sprite* image = mSprite.get();
        if (mWithAddImage && !mAddSprite.wasGiven() && image) {
            Sprite* add = createSprite(material, 1);
            mAddSprite = lifetime::TrackedRef<Sprite>(add);
            if (add) {
                add->setVisible(false);
                add->addFlags(sfAdditive);
                add->setSize(image->getWidth(), image->getHeight());
            }
        }
        const Vec2 corner = mOwner->getGlobalPositionLT();
        for (Sprite* sprite : {image, mAddSprite.get()}) {
            if (!sprite) continue;
            sprite->setMaterial(material, mSizeFromNormalState);
            if (mSizeFromNormalState) sprite->setPosition(corner.x, corner.y);
        }
    }
    const StateInfo& info = mStateInfos[state];
    // Alpha is set after the colour, so the owner's alpha times its rate has the last word over
    // the alpha in info.color.
    const float alpha = mOwner->getAlpha() * mOwner->getAlphaRate();
    for (Sprite* sprite : {mSprite.get(), mAddSprite.get()}) {
        if (!sprite) continue;
        sprite->setColorARGB(info.color);
        sprite->setAlpha(alpha);
    }
    putLookOn(info);
}

// An unknown material is logged but doesn't stop the call: the state then holds no material, while
// its offset, scale and colour are still stored.
void UIPButton::setStateInfo(int32_t state, const char* materialName, Vec2 offset, Vec2 scale, uint32_t color) {
    if (!mOwner) return;
    Material* material = materialName ? Material::get(materialName) : nullptr;
    if (!material) {
        SimpleString<UIElement::kMaxPath> path;
        UIElement::getPath(mOwner, path, nullptr);
        ZEV_LOG_ERROR("Fail to set button state info of UI element at path '%s', material with name '%s' not found!\n",
                      path.c_str(), materialName ? materialName : "null");
    }
    ZEV_ASSERT(state >= 0 && state < numStates);
    if (state < 0 || state >= numStates) return;
    StateInfo& info = mStateInfos[state];
    // The state keeps its own reference. It is taken before the reset, so setting the material the
    // state already holds can't drop the last reference in between.
    if (material) material->addRef();
    info.material.reset(material);
    const bool current = state == mState;
    // The look on the owner was made with the old offset and scale, so it has to come off before
    // they are overwritten.
    if (current) takeLookOff(info);
    info.offset = offset;
    info.scale = scale;
    info.color = color;
    if (current) {
        // The current state keeps the new look on: it is put on here, so that the forced re-apply, which takes the
        // state's (now new) look off and puts it on again, leaves it on instead of leaving the element with none.
        putLookOn(info);
        setState(state, true);
    }
    if (state == stNormal && mSizeFromNormalState && material) {
        float width = 0.0f;
        float height = 0.0f;
        materialFrameSize(material, width, height);
        mOwner->setSize(Vec2(width, height));
    }
}

void UIPButton::setMode(int32_t mode) {
    ZEV_ASSERT(mode >= 0 && mode < numModes);
    if (mode < 0 || mode >= numModes) return;
    mMode = mode;
}

// Sends no event, unlike a toggle by touch. In push mode the flag is only stored, though
// restingState still reads it.
void UIPButton::setChecked(bool checked) {
    mChecked = checked;
    if (mMode == mCheck) setState(checked ? stChecked : stNormal, false);
}

// Switching on resizes the owner to the normal material's frame at once; switching off leaves the
// present size as it is.
void UIPButton::setSizeFromNormalState(bool on) {
    if (on == mSizeFromNormalState) return;
    mSizeFromNormalState = on;
    Material* material = materialOf(stNormal);
    if (!on || !material || !mOwner) return;
    float width = 0.0f;
    float height = 0.0f;
    materialFrameSize(material, width, height);
    mOwner->setSize(Vec2(width, height));
}

// One blink is a fade in and a fade out, so the count starts at -2 * times and update raises it by
// one per fade. With times = 2 it runs -4 in, -3 out, -2 in, -1 out and stops. With times = 0 it
// starts at 0, misses the end mark of -1 and goes on until stopBlink.
void UIPButton::startBlink(float periodIn, float periodOut, int32_t times) {
    mBlinkPeriodIn = periodIn;
    mBlinkPeriodOut = periodOut;
    mBlinkElapsed = 0.0f;
    mBlinkCount = -2 * times;
    if (Sprite* add = mAddSprite.get()) {
        add->setVisible(true);
        add->setAlpha(0.0f);
    }
}

void UIPButton::stopBlink() {
    mBlinkPeriodIn = mBlinkPeriodOut = mBlinkElapsed = 0.0f;
    // A pressed or highlighted button keeps the additive sprite shown after the blink.
    if (Sprite* add = mAddSprite.get()) add->setVisible(mPressed || mHighlighted);
}

void UIPButton::setBlinkInterpolate(int32_t curve) {
    if (curve >= 0 && curve < numInterpolations) {
        mBlinkInterpolation = curve;
        return;
    }
    ZEV_LOG_ERROR("UIPButton:setBlinkInterpolate: no curve %d, the curve stays\n", int(curve));
}

void UIPButton::buttonHighlightVisibility(bool visible) {
    // A pressed button keeps its image even when asked to hide it.
    if (Sprite* image = mSprite.get()) image->setVisible(visible || mPressed);
}

void UIPButton::setFlag(uint16_t bits, bool on) {
    for (Sprite* sprite : {mSprite.get(), mAddSprite.get()})
        if (sprite) sprite->setFlag(bits, on);
}

// Property slots -----------------------------------------------------------------------------------------------

void UIPButton::setPosition(Vec2 globalPosition) {
    for (Sprite* sprite : {mSprite.get(), mAddSprite.get()})
        if (sprite) sprite->setPosition(globalPosition.x, globalPosition.y);
}

void UIPButton::setSize(Vec2 size) {
    // In this mode the material sets the sprites' size, so sizes coming from the owner are
    // ignored.
    if (mSizeFromNormalState) return;
    for (Sprite* sprite : {mSprite.get(), mAddSprite.get()})
        if (sprite) sprite->setSize(size.x, size.y);
}

// The touch margin scales with the element. With the size taken from the material the image is
// scaled by the ratio itself, since setSize would return early; otherwise the sprites take the
// owner's current size.
void UIPButton::onResize(Vec2 ratio) {
    mAdditionalSpace *= ratio;
    Sprite* image = mSprite.get();
    if (!image) return;
    if (mSizeFromNormalState) {
        image->setSize(image->getWidth() * ratio.x, image->getHeight() * ratio.y);
        if (Sprite* add = mAddSprite.get()) add->setSize(image->getWidth(), image->getHeight());
        return;
    }
    setSize(mOwner ? mOwner->getSize() : Vec2(0.0f, 0.0f));
}

void UIPButton::setVisible(bool visible) {
    if (Sprite* image = mSprite.get()) image->setVisible(visible);
    // Showing the element doesn't bring the additive sprite back; only a press or a blink shows
    // it.
    if (Sprite* add = mAddSprite.get(); add && !visible) add->setVisible(false);
}

void UIPButton::setLayer(int32_t globalLayer) {
    if (Sprite* image = mSprite.get()) image->setLayer(globalLayer);
    // One layer higher, so the additive copy is drawn over the image.
    if (Sprite* add = mAddSprite.get()) add->setLayer(globalLayer + 1);
}

void UIPButton::setAlpha(float alpha) {
    for (Sprite* sprite : {mSprite.get(), mAddSprite.get()})
        if (sprite) sprite->setAlpha(alpha);
}

void UIPButton::adjustColor(float hue, float saturation, float brightness) {
    for (Sprite* sprite : {mSprite.get(), mAddSprite.get()}) {
        if (!sprite) continue;
        if (SSISpriteColorMatrix* matrix = sprite->getColorMatrixShaderInfo())
            matrix->adjustColor(hue, saturation, brightness);
    }
}

// A press or drag in progress is closed with its end events before the state changes, so listeners
// don't wait for a release that a disabled button would ignore.
void UIPButton::setDisabled(bool disabled) {
    if (disabled && (mPressed || mHighlighted)) {
        if (mDragging) {
            mDragging = false;
            if (!notify(evDragEnded, 0)) return;
        }
        if (!notify(evUnpressed, 0)) return;
        mPressed = mHighlighted = false;
    }
    // An enabled check button shows its checked look again.
    setState(disabled ? stDisabled : restingState(), false);
}

// The references are reset to their never-given state, so setState may make sprites again; the
// looks are dropped too, so setStateInfo has to supply materials first.
void UIPButton::releaseGraphics() {
    for (lifetime::TrackedRef<Sprite>* ref : {&mSprite, &mAddSprite}) {
        if (Sprite* sprite = ref->get()) Sprite::remove(sprite);
        *ref = {};
    }
    for (StateInfo& info : mStateInfos) info = StateInfo{};
}

// Does nothing without an additive sprite, so the blink's time stands still until there is one.
void UIPButton::update(float seconds) {
    Sprite* add = mAddSprite.get();
    if (!add || mBlinkPeriodIn <= 0.0f) return;
    mBlinkElapsed += seconds;
    // Even counts fade in and odd ones fade out, for negative counts as well.
    const bool fadingOut = (mBlinkCount & 1) != 0;
    // The lower bound keeps a zero fade-out period from dividing by zero; such a fade ends on its
    // first update.
    const float period = std::max(fadingOut ? mBlinkPeriodOut : mBlinkPeriodIn, FLT_EPSILON);
    if (mBlinkElapsed / period >= 1.0f) {
        add->setAlpha(fadingOut ? 0.0f : 1.0f);
        // Time beyond the end of a fade is dropped rather than carried into the next one.
        mBlinkElapsed = 0.0f;
        // The last fade-out has ended; a period of 0 is what isBlinking and the check at the top
        // read as no blink.
        if (mBlinkCount == -1) {
            mBlinkCount = 0;
            mBlinkPeriodIn = 0.0f;
        } else if (mBlinkCount == INT32_MAX) {
            mBlinkCount = 1;
        } else {
            ++mBlinkCount;
        }
        return;
    }
    // With PARABOLIC, 0.25 s into a 0.5 s fade t is 0.5 and v is 0.25; when fading out the same
    // moment gives 0.75.
    float v = std::clamp(blinkCurve(mBlinkInterpolation, mBlinkElapsed / period), 0.0f, 1.0f);
    if (fadingOut) v = 1.0f - v;
    if (v <= 0.001f) {
        add->setVisible(false);
        return;
    }
    add->setVisible(true);
    add->setAlpha(v);
}

// Touches ------------------------------------------------------------------------------------------------------

UIRect UIPButton::hitRect() const {
    // The margin is added on both sides: a width of 100 with a space of 10 becomes 120, starting
    // 10 further left. A negative space shrinks the area, down to 0 at the least. Clipping comes
    // last, so it cuts the margin too.
    UIRect rect = touchRect();
    ZEV_ASSERT(rect.width + 2 * mAdditionalSpace.x >= 0 && rect.height + 2 * mAdditionalSpace.y >= 0);
    rect.left -= mAdditionalSpace.x;
    rect.top -= mAdditionalSpace.y;
    rect.width = std::max(0.0f, rect.width + 2 * mAdditionalSpace.x);
    rect.height = std::max(0.0f, rect.height + 2 * mAdditionalSpace.y);
    return clipToScroller(rect);
}

// Measures how far the element moved, not the finger, which is how a scrolled list cancels a
// press. The limit is 20 units, and exactly 20 still counts as unmoved.
bool UIPButton::movedSincePress() const {
    return lengthSq(mOwner->getGlobalPositionLT() - mPressPosition) > kCancelDistanceSq;
}

bool UIPButton::onTouch(const TouchEvent& touch) {
    if (!mOwner || mState == stDisabled) return false;
    // The handlers read changedPoints[0] without a check of their own and rely on this one.
    if (touch.numChanged <= 0) return false;
    const UIRect rect = hitRect();
    switch (touch.kind) {
        case TouchEvent::kBegan:
            return onBegan(touch, rect);
        case TouchEvent::kMoved:
            return onMoved(touch, rect);
        case TouchEvent::kEnded:
            return onEnded(touch, rect);
        case ui_touch::kHighlightOn:
            return onHighlightOn(touch, rect);
        case ui_touch::kHighlightOff:
            return onHighlightOff(touch, rect);
        default:
            return false;
    }
}

bool UIPButton::onBegan(const TouchEvent& touch, const UIRect& rect) {
    if (mPressed) return false;
    if (!rect.contains(touch.changedPoints[0])) {
        mPressed = false;
        return false;
    }
    mPressed = true;
    // A highlighted button already shows the pressed look, so pressing it shows the normal look
    // instead; the value 2 marks these events.
    if (mHighlighted) {
        if (!notify(evUnpressed, 2)) return true;
        setState(stNormal, false);
    } else {
        if (!notify(evPressed, 0)) return true;
        setState(stPressed, false);
    }
    // Taken after setState, because the pressed look's offset moves the element and would
    // otherwise count as movement.
    mPressPosition = mOwner->getGlobalPositionLT();
    mDragDistance = Vec2(0.0f, 0.0f);
    return true;
}

bool UIPButton::onMoved(const TouchEvent& touch, const UIRect& rect) {
    if (!mPressed) return false;
    bool inside = false;
    for (int32_t i = 0; i < std::min(touch.numChanged, TouchEvent::kMaxPoints); ++i)
        inside = inside || rect.contains(touch.changedPoints[i]);
    // A draggable button returns from this branch, so leaving the rectangle or scrolling doesn't
    // change its look or cancel its press.
    if (mDragEnabled) {
        // The distance is tested before this move is added, so a drag starts on the event after
        // the one that passes the threshold. evDragMoved is sent for moves before that too.
        if (!mDragging && lengthSq(mDragDistance) > mDragThreshold) {
            mDragging = true;
            if (!notify(evDragStarted, 0)) return true;
        }
        const TouchEvent::Point& now = touch.changedPoints[0];
        const TouchEvent::Point& before = touch.changedPrevPoints[0];
        // Only whole units are reported: a move of 2.7 counts as 2 and the rest is dropped.
        const auto dx = static_cast<int32_t>(std::trunc(now.x - before.x));
        const auto dy = static_cast<int32_t>(std::trunc(now.y - before.y));
        mDragDistance += Vec2(float(dx), float(dy));
        if (!notify(evDragMoved, packDrag(dx, dy))) return true;
        mLastDragPoint = Vec2(now.x, now.y);
        return true;
    }
    // A finger that slides out keeps mPressed, so sliding back in shows and reports the press
    // again.
    int32_t target = inside ? stPressed : restingState();
    if (movedSincePress()) {
        if (mHighlighted) return true;
        // The element was scrolled away: with mPressed cleared, onEnded ignores the release and no
        // click follows.
        mPressed = false;
        target = restingState();
    }
    // Without this check every move would repeat the press event.
    if (target == mState) return true;
    if (!notify(target == stPressed ? evPressed : evUnpressed, 0)) return true;
    setState(target, false);
    return true;
}

bool UIPButton::onEnded(const TouchEvent& touch, const UIRect& rect) {
    if (!mPressed) return false;
    if (mMode == mPush) setState(stNormal, false);
    for (int32_t i = 0; i < std::min(touch.numChanged, TouchEvent::kMaxPoints); ++i) {
        const TouchEvent::Point& now = touch.changedPoints[i];
        const TouchEvent::Point& before = touch.changedPrevPoints[i];
        // The dragging finger is the one whose previous point equals the last reported drag point.
        // Its release ends the drag and returns before the click.
        if (mDragEnabled && mDragging && before.x == mLastDragPoint.x && before.y == mLastDragPoint.y) {
            mDragging = false;
            if (!notify(evUnpressed, 0)) return true;
            if (!notify(evDragEnded, 0)) return true;
            mPressed = false;
            mDragDistance = Vec2(0.0f, 0.0f);
            return true;
        }
        if (!rect.contains(now)) continue;
        if (!(mHighlighted ? notify(evPressed, 2) : notify(evUnpressed, 0))) return true;
        if (mMode == mCheck) {
            // The flag flips and is reported before the look changes, so a handler reads the new
            // value from getChecked but still the old state.
            mChecked = !mChecked;
            if (!notify(mChecked ? evChecked : evUnchecked, 0)) return true;
            setState(mChecked ? stChecked : (mHighlighted ? stPressed : stNormal), false);
        }
        mPressed = false;
        if (mHighlighted && movedSincePress()) {
            mDragDistance = Vec2(0.0f, 0.0f);
            return true;
        }
        GameSound::playByName("click", nullptr);
        mDragDistance = Vec2(0.0f, 0.0f);
        // The click goes last, with all press state already settled, as nothing may touch the
        // button once its handler has run.
        notify(evClick, 0);
        return true;
    }
    // No finger was lifted inside the rectangle, so the press ends without a click.
    mPressed = false;
    return false;
}

bool UIPButton::onHighlightOn(const TouchEvent& touch, const UIRect& rect) {
    if (mHighlighted) return true;
    if (!rect.contains(touch.changedPoints[0])) return false;
    if (!notify(evPressed, 1)) return true;
    setState(stPressed, false);
    mHighlighted = true;
    return true;
}

// Returns false in every case. The highlight ends only when the point has left the rectangle, and
// evUnpressed is skipped while a press is still held.
bool UIPButton::onHighlightOff(const TouchEvent& touch, const UIRect& rect) {
    if (!mHighlighted) return false;
    if (rect.contains(touch.changedPoints[0])) return false;
    if (!mPressed && !notify(evUnpressed, 1)) return false;
    setState(restingState(), false);
    mHighlighted = false;
    return false;
}
