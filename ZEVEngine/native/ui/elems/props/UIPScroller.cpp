/*
 * Scrolls a child container inside the owner's rectangle by drag, wheel, inertia or a direct call.
 * These paths meet in setScrollPosition(), which clamps the offset, moves the container the
 * opposite way and sends evScrolled. onTouch() leaves the last step in mVelocity, and update()
 * goes on applying it once the touch is over. setup() must run first to make the container. Event
 * handlers may remove that container, so it is looked up again through getContainer() instead of
 * being kept across events.
 */
#include "ZEVEngine/native/ui/elems/props/UIPScroller.h"

#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/elems/props/touch_points.h"
#include "ZEVEngine/native/ui/elems/props/ui_clip.h"

namespace {

// A scroll that moves less than this on both axes counts as none: the container stays and no event
// goes out.
constexpr float kUnchanged = 0.001f;

// How far the content may scroll along one axis: 0 when it fits.
float scrollRange(float content, float view) { return content > view ? content - view : 0.0f; }

}  // namespace

UIElement* UIPScroller::getContainer() const {
    UIElement* container = UIElement::pool().resolve(mContainer);
    // A container that was moved under another parent counts as lost too, even though its handle
    // still resolves.
    return container && mOwner && container->getParent() == mOwner ? container : nullptr;
}

UIElement* UIPScroller::getFirstChild() const {
    UIElement* container = getContainer();
    return container ? container->getFirstChild() : nullptr;
}

void UIPScroller::setup(int32_t scrollType, int32_t clipDepth) {
    if (!mOwner) return;
    mOwner->setForceHandleInput(true);
    ZEV_ASSERT(scrollType >= 0 && scrollType < numScrollTypes && "scrollType < numScrollTypes");
    if (scrollType >= 0 && scrollType < numScrollTypes) mScrollType = scrollType;
    mClipDepth = clipDepth;
    // A repeated setup keeps the container with its children and changes just the type, the depth
    // and the clip.
    if (!getContainer()) {
        UIElement* container = UIElement::createChild("_container", mOwner, 0, mOwner->inScreenSpace());
        mContainer = UIElement::pool().handleOf(container);
    }
    renewClip();
}

void UIPScroller::renewClip() {
    // The old clip goes first, so that one scroller holds at most one. None is added while
    // clipping is off, the container is missing or the owner is hidden.
    ui_clip::remove(mClipId);
    if (mNeedClipRect && getContainer() && mOwner->isVisible()) mClipId = ui_clip::add(mOwner, mClipDepth);
}

void UIPScroller::setNeedClipRect(bool on) {
    if (on == mNeedClipRect) return;
    mNeedClipRect = on;
    renewClip();
}

void UIPScroller::setVisible(bool visible) {
    if (!visible) {
        ui_clip::remove(mClipId);
    } else if (mClipId < 0) {
        // renewClip() asks the owner, so the owner must already report itself visible here, or no
        // clip is made.
        renewClip();
    }
}

void UIPScroller::add(UIElement* elem) {
    UIElement* container = getContainer();
    // An element that is already in the container is refused, so adding it twice changes nothing.
    const bool fits = elem && container && elem->getParent() != container;
    ZEV_ASSERT(fits && "e && mContainer && e->getParent() != mContainer");
    if (fits) container->addChild(elem);
}

void UIPScroller::remove(UIElement* elem) {
    UIElement* container = getContainer();
    const bool fits = elem && container && elem->getParent() == container;
    ZEV_ASSERT(fits && "e && mContainer && e->getParent() == mContainer");
    if (fits) container->removeChild(elem);
}

void UIPScroller::removeAll(bool destroy) {
    UIElement* container = getContainer();
    ZEV_ASSERT(container && "mContainer");
    if (container) container->removeChildren(destroy);
}

void UIPScroller::setScrollPosition(Vec2 offset) {
    UIElement* container = getContainer();
    ZEV_ASSERT(container && "mContainer");
    if (!container) return;
    const Vec2 view = mOwner->getSize();
    const Vec2 content = container->getSize();
    // Offsets are positive and container positions negative. Content 500 high in a view of 200 has
    // a range of 300, so an offset of 350 is cut to 300 and the container goes to -300.
    Vec2 target(-std::clamp(offset.x, 0.0f, scrollRange(content.x, view.x)),
                -std::clamp(offset.y, 0.0f, scrollRange(content.y, view.y)));
    // A list with one axis keeps the container where it stands on the other, whatever offset the
    // caller passed for it.
    if (mScrollType == stHorz) target.y = container->getPosition().y;
    if (mScrollType == stVert) target.x = container->getPosition().x;
    const Vec2 scrolled(-target.x, -target.y);
    if (std::fabs(scrolled.x - mScrollPosition.x) < kUnchanged && std::fabs(scrolled.y - mScrollPosition.y) < kUnchanged)
        return;
    mScrollPosition = scrolled;
    container->setPosition(target, true);
    // Sent last, after the new state is stored, because the handler may change or remove the
    // container.
    notify(evScrolled, getScrollPercent());
}

int32_t UIPScroller::getScrollPercent() const {
    UIElement* container = getContainer();
    if (!container || mScrollType == stBoth) return 0;
    const bool vertical = mScrollType == stVert;
    const Vec2 view = mOwner->getSize();
    const Vec2 content = container->getSize();
    const float range = vertical ? scrollRange(content.y, view.y) : scrollRange(content.x, view.x);
    if (range <= 0.0f) return 0;
    const float scrolled = vertical ? mScrollPosition.y : mScrollPosition.x;
    // The small excess over 100 makes up for a quotient rounded just below a whole percent.
    // Scrolled by 87 in a range of 300, 0.29 * 100.001 = 29.0003 gives 29.
    return std::clamp(int32_t(scrolled / range * 100.001f), 0, 100);
}

void UIPScroller::setScrollPercent(int32_t percent) {
    UIElement* container = getContainer();
    if (!container || mScrollType == stBoth) return;
    // Percents outside 0 to 100 go to the nearer end; 25 in a range of 300 scrolls to 75. Content
    // that fits is left alone.
    const float c = std::clamp(float(percent) * 0.01f, 0.0f, 1.0f);
    const Vec2 view = mOwner->getSize();
    const Vec2 content = container->getSize();
    if (mScrollType == stVert) {
        const float range = scrollRange(content.y, view.y);
        if (range > 0.0f) setScrollPosition(Vec2(0.0f, c * range));
    } else {
        const float range = scrollRange(content.x, view.x);
        if (range > 0.0f) setScrollPosition(Vec2(c * range, 0.0f));
    }
}

void UIPScroller::flush() {
    ZEV_ASSERT(getContainer() && "mContainer");
    if (!getContainer()) return;
    setScrollPosition(Vec2(0.0f, 0.0f));
    mVelocity = Vec2(0.0f, 0.0f);
    // The scroll handler may have removed the container or the whole list.
    UIElement* container = getContainer();
    if (!container) return;
    // The content runs from the container's origin, or from the child furthest before it, to the furthest end.
    Vec2 low(0.0f, 0.0f);
    Vec2 high(0.0f, 0.0f);
    for (UIElement* child = container->getFirstChild(); child; child = child->getNext()) {
        const Vec2 start = child->getPositionLT();
        const Vec2 end = start + child->getSize();
        low = Vec2(std::min(low.x, start.x), std::min(low.y, start.y));
        high = Vec2(std::max(high.x, end.x), std::max(high.y, end.y));
    }
    // Children before the origin move in, so that scrolling reaches all of the content.
    if (low != Vec2(0.0f, 0.0f)) {
        // With children from -20 to 80 and from 80 to 180, low is -20: both move by 20 and the
        // size becomes 200.
        for (UIElement* child = container->getFirstChild(); child; child = child->getNext())
            child->setPosition(child->getPosition() - low, true);
    }
    Vec2 size = high - low;
    const Vec2 view = mOwner->getSize();
    if (mScrollType == stVert) size.x = view.x;
    if (mScrollType == stHorz) size.y = view.y;
    // setScrollPosition() leaves the cross axis and tiny offsets as they are, so both axes are put
    // to zero here, without a further event.
    container->setPosition(Vec2(0.0f, 0.0f), true);
    container->setSize(size);
    mScrollPosition = Vec2(0.0f, 0.0f);
}

void UIPScroller::flushAndArrange(Vec2 spacing, bool reverse) {
    UIElement* container = getContainer();
    ZEV_ASSERT(container && "mContainer");
    if (!container) return;
    ZEV_ASSERT(mScrollType != stBoth && "I don't know how to rearrange items in area! Will use stHorz.");
    const bool column = mScrollType == stVert;
    const Vec2 view = mOwner->getSize();
    Vec2 at = column ? Vec2(view.x * 0.5f, 0.0f) : Vec2(0.0f, view.y * 0.5f);
    // Half the gap goes before a child and half after it, except before the first. Children 40
    // long with a spacing of 10 start at 0, 50 and 100; the half left over at the end does not
    // count, as flush() measures the children themselves.
    const float halfGap = (column ? spacing.y : spacing.x) * 0.5f;
    bool first = true;
    for (UIElement* child = reverse ? container->getLastChild() : container->getFirstChild(); child;
         child = reverse ? child->getPrev() : child->getNext()) {
        float& along = column ? at.y : at.x;
        if (!first) along += halfGap;
        first = false;
        child->setAnchor(column ? UIElement::anCenter : UIElement::anLeftTop,
                         column ? UIElement::anLeftTop : UIElement::anCenter);
        child->setPosition(at, true);
        along += (column ? child->getSize().y : child->getSize().x) + halfGap;
    }
    flush();
}

void UIPScroller::setTouched(bool touched) {
    // Capturing and giving back the input stay paired because a repeated call does nothing.
    if (touched == mTouched) return;
    mTouched = touched;
    if (touched) {
        UIElement::captureInputForElem(mOwner);
    } else {
        UIElement::resetCapturedInputFromElem(mOwner);
    }
}

void UIPScroller::endTouch(bool notifyEnd) {
    setTouched(false);
    if (notifyEnd) notify(evTouchEnded, 0);
}

bool UIPScroller::lostContainer() {
    if (getContainer()) return false;
    if (mOwner) setTouched(false);
    mVelocity = Vec2(0.0f, 0.0f);
    return true;
}

bool UIPScroller::onTouch(const TouchEvent& touch) {
    const int32_t count = touch_points::changedCount(touch);
    // The wheel needs no changed points, while a touch without any is not taken. Kinds beyond the
    // wheel are turned away here, which leaves the wheel to the default case.
    if (lostContainer() || touch.kind > TouchEvent::kWheel || (touch.kind < TouchEvent::kWheel && count == 0))
        return false;
    const UIRect rect = touchRect();
    switch (touch.kind) {
        case TouchEvent::kBegan: {
            if (mTouched) return false;
            int32_t inside = -1;
            for (int32_t i = 0; i < count && inside < 0; ++i)
                if (rect.contains(touch.changedPoints[i])) inside = i;
            setTouched(inside >= 0);
            if (inside < 0) return false;
            mLastPoint = touch.changedPoints[inside];
            notify(evTouchBegan, 0);
            return true;
        }
        case TouchEvent::kMoved:
            if (!mTouched) return false;
            for (int32_t i = 0; i < count; ++i) {
                // The dragging finger is known by its previous point lying near the last one seen,
                // so other fingers do not pull the list.
                if (!touch_points::near(touch.changedPrevPoints[i], mLastPoint)) continue;
                const TouchEvent::Point& p = touch.changedPoints[i];
                // The content follows the finger: from 300 to 280 the step is +20, and a scroll of
                // 40 becomes 60.
                mVelocity = Vec2(mLastPoint.x - p.x, mLastPoint.y - p.y);
                mLastPoint = p;
                setScrollPosition(mScrollPosition + mVelocity);
                return true;
            }
            // No point continues the drag, so it ends without evTouchEnded, and the last step runs
            // on as inertia.
            setTouched(false);
            return false;
        case TouchEvent::kEnded:
            if (!mTouched) return false;
            for (int32_t i = 0; i < count; ++i) {
                if (!touch_points::near(touch.changedPrevPoints[i], mLastPoint) &&
                    !touch_points::near(touch.changedPoints[i], mLastPoint))
                    continue;
                mLastPoint = touch.changedPoints[i];
                endTouch(true);
                return true;
            }
            setTouched(false);
            return false;
        default: {  // the wheel, where it turned
            if (mTouched || !rect.contains(touch.wheelPoint)) return false;
            Vec2 delta(touch.wheelDelta.x, touch.wheelDelta.y);
            // A plain vertical wheel also turns a horizontal list.
            if (mScrollType == stHorz && delta.x == 0.0f) delta.x = delta.y;
            mVelocity = delta;
            setScrollPosition(mScrollPosition + delta);
            return true;
        }
    }
}

void UIPScroller::update(float) {
    if (mTouched || mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y < 1.0f || lostContainer()) return;
    // The step is per call and does not depend on the time passed: 20, then 19, then 18.05, until
    // it is shorter than one unit. The decay comes after the move and uses the current mVelocity,
    // so a forceStop() from the scroll handler holds.
    setScrollPosition(mScrollPosition + mVelocity);
    mVelocity = mVelocity * kInertiaDecay;
}

void UIPScroller::setDisabled(bool disabled) {
    if (disabled && mTouched) endTouch(true);
}

void UIPScroller::adjustColor(float hue, float saturation, float brightness) {
    if (UIElement* container = getContainer()) container->adjustColor(hue, saturation, brightness, true);
}

void UIPScroller::releaseGraphics() {
    ui_clip::remove(mClipId);
    if (mTouched && mOwner) UIElement::resetCapturedInputFromElem(mOwner);
    // The touch ends here without an event. Clearing the handle below lets a later setup() make a
    // new container.
    mTouched = false;
    UIElement::remove(getContainer());
    mContainer = {};
}
