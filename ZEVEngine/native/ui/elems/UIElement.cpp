/*
 * Runs the tree of UI elements: creation from a pool, sibling lists sorted by layer, placement
 * against the parent, and the passing of touches, updates and property events. Each element
 * carries a chain of UIProp objects, and a change of place, size, visibility, alpha, layer or
 * colour is broadcast to that chain. Handlers may remove elements in the middle of a walk, so
 * removal retires the pool slot at once, leaves the memory to the graveyard, and the walks find
 * elements again through handles. init must run before elements are created; shutdown sweeps the
 * graveyard before it destroys the pool.
 */
#include "ZEVEngine/native/ui/elems/UIElement.h"

#include <cmath>
#include <new>
#include <vector>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/touch_event.h"
#include "ZEVEngine/native/graphics/Render.h"

namespace {

MemoryPool<UIElement> gUIElemsStorage("UIElement");
UIElement* gScreen = nullptr;
// Not owned. endSubtree and the destructor clear it, so that it does not outlast the element it
// points to.
UIElement* gCapturedElem = nullptr;
// True while processTouch is at or below the captured element, so that its descendants are not
// treated as outsiders and keep their own input.
bool gInsideCaptured = false;
// While true, setVisible changes nothing on any element.
bool gVisibleLock = false;

Vec2 screenSize() {
    Vec2 size{0.0f, 0.0f};
    if (Render* render = render::getRender()) render->getScreenSize(size.x, size.y);
    return size;
}

void onScreenSizeChanged(unsigned char, void*) {
    if (gScreen) gScreen->setSize(screenSize());
}

// The distance from the left or top edge to the anchor: an extent of 80 gives 40 for anCenter, 80
// for anRightBottom and 0 otherwise.
float anchorPart(uint8_t anchor, float extent) {
    if (anchor == UIElement::anCenter) return extent * 0.5f;
    if (anchor == UIElement::anRightBottom) return extent;
    return 0.0f;
}

}  // namespace

void UIElement::init() {
    // The pool must exist before create takes the screen element from it.
    gUIElemsStorage.create(kPoolSize);
    event::subscribeHandler(EVENT_SCREEN_SIZE_CHANGED, &onScreenSizeChanged);
    gScreen = create("screen", false);
    // The screen lasts until shutdown.
    if (gScreen) gScreen->delist();
}

void UIElement::shutdown() {
    event::unsubscribeHandler(EVENT_SCREEN_SIZE_CHANGED, &onScreenSizeChanged);
    remove(gScreen);
    gScreen = nullptr;
    gCapturedElem = nullptr;
    gVisibleLock = false;
    // Removed elements go back to the pool before it goes.
    graveyard::sweep();
    gUIElemsStorage.destroy();
}

MemoryPool<UIElement>& UIElement::pool() { return gUIElemsStorage; }

luaScriptMemory::PoolShare& UIElement::scriptShare() {
    static luaScriptMemory::PoolShare share("UI elements", kPoolSize / 4 * 3);
    return share;
}

UIElement* UIElement::getScreen() { return gScreen; }

// A removed element stays in memory until the sweep, but its slot has been retired by endSubtree
// and its handle then has generation 0.
bool UIElement::isAlive(const UIElement* elem) { return elem && gUIElemsStorage.handleOf(elem).generation != 0; }

UIElement::UIElement(const char* name, bool inScreenSpace) : mInScreenSpace(inScreenSpace), mName(name ? name : "") {}

UIElement::~UIElement() {
    if (gCapturedElem == this) gCapturedElem = nullptr;
    detachProps();
    // endSubtree leaves the children linked, so they are freed here together with their parent.
    // Unlinking a child moves mFirstChild on, which ends the loop and leaves the child's own
    // destructor nothing to unlink.
    while (UIElement* child = mFirstChild) {
        child->unlink();
        destroy(child);
    }
    unlink();
    mName = "";
    leaveListeners();
}

UIElement* UIElement::create(const char* name, bool inScreenSpace) {
    ZEV_ASSERT(gUIElemsStorage.canObtain());
    if (!gUIElemsStorage.canObtain()) return nullptr;
    void* memory = gUIElemsStorage.obtain();
    if (!memory) return nullptr;
    auto* elem = new (memory) UIElement(name, inScreenSpace);
    // The registry of live objects gets a callback that ends the element through remove, so it
    // takes the same delayed path as any other removal.
    elem->enlist("UI element", [](lifetime::Registered& registered) {
        remove(&static_cast<UIElement&>(registered));
        return true;
    });
    return elem;
}

// The element was built by placement new in pool memory, so its destructor is called by hand
// before the slot is given back.
void UIElement::destroy(UIElement* elem) {
    elem->~UIElement();
    gUIElemsStorage.remove(elem);
}

// Ends an element in three steps: it leaves its parent, its whole subtree is retired, and its
// memory is handed to the graveyard. Only the top element is buried, because its destructor
// destroys the children still linked below it. A second call on the same element stops at isAlive,
// so nothing is buried twice.
void UIElement::remove(UIElement* elem) {
    if (!elem || !isAlive(elem)) return;
    elem->unlink();
    elem->endSubtree();
    graveyard::bury(elem, &freeRemoved);
}

void UIElement::freeRemoved(void* elem) { destroy(static_cast<UIElement*>(elem)); }

void UIElement::endSubtree() {
    if (gCapturedElem == this) gCapturedElem = nullptr;
    // A property's release may remove children (a scroller's container); those end on their own.
    detachProps();
    // This must come before retire, since the listeners look the element up by the handle it has
    // while alive.
    leaveListeners();
    for (UIElement* child = mFirstChild; child; child = child->mNext) child->endSubtree();
    delist();
    // From here on old handles no longer resolve to this element, which is how the walks in
    // processTouch, update and notifyListeners notice the removal.
    gUIElemsStorage.retire(this);
}

// The link between element and listener is kept on both sides, in mListeners and in the listener's
// mHeard, so each side is cleared here.
void UIElement::leaveListeners() {
    const PoolHandle self = gUIElemsStorage.handleOf(this);
    for (uint32_t i = 0; i < mListeners.size(); ++i) mListeners[i]->forget(self);
    mListeners.clear();
}

// Both index and generation must match, because a slot is used again and the index alone could
// mean a later element. One entry is enough to erase, as addListener refuses duplicates.
void UIElement::Listener::forget(PoolHandle elem) {
    for (auto it = mHeard.begin(); it != mHeard.end(); ++it) {
        if (it->index != elem.index || it->generation != elem.generation) continue;
        mHeard.erase(it);
        return;
    }
}

void UIElement::Listener::stopListening() {
    // Set first, so that addListener refuses this listener from now on.
    mStopped = true;
    std::vector<PoolHandle> heard;
    // removeListener calls forget, which erases from mHeard. Walking a swapped-out copy keeps that
    // from disturbing the loop.
    heard.swap(mHeard);
    for (const PoolHandle& handle : heard)
        if (UIElement* elem = gUIElemsStorage.resolve(handle)) elem->removeListener(this);
}

UIElement* UIElement::createChild(const char* name, UIElement* parent, int32_t layer, bool inScreenSpace) {
    UIElement* elem = create(name, inScreenSpace);
    if (!elem) return nullptr;
    // The layer is set while the element has no parent, so addChild sorts it into the right place
    // the first time.
    elem->setLayer(layer);
    if (parent) parent->addChild(elem);
    return elem;
}

// Adds at the end of the chain, so properties are updated, told of changes and offered touches in
// the order they were added.
void UIElement::appendProp(UIProp* prop) {
    if (!mProps) {
        mProps = prop;
        return;
    }
    UIProp* last = mProps;
    while (last->getNext()) last = last->getNext();
    last->setNext(prop);
}

void UIElement::detachProps() {
    UIProp* prop = mProps;
    // The chain is taken off the element first, so code run by detach finds an element without
    // properties. The next pointer is read before it is cleared.
    mProps = nullptr;
    while (prop) {
        UIProp* next = prop->getNext();
        prop->detach();
        prop->setNext(nullptr);
        // Its destructor may remove further elements.
        graveyard::bury(prop);
        prop = next;
    }
}

// Calls fn for the properties in chain order. The next pointer is read after the call, so if fn
// leads to detachProps the walk ends there, because that clears the pointer.
template <class Fn>
void UIElement::broadcast(Fn fn) {
    for (UIProp* prop = mProps; prop; prop = prop->getNext()) fn(prop);
}

// Tree ---------------------------------------------------------------------------------------------------------

void UIElement::unlink() {
    // At either end of the list the parent's first or last pointer takes the place of the missing
    // neighbour. Positions and layers are not recomputed here; callers that keep the element do
    // that.
    if (!mParent) return;
    (mPrev ? mPrev->mNext : mParent->mFirstChild) = mNext;
    (mNext ? mNext->mPrev : mParent->mLastChild) = mPrev;
    mPrev = mNext = nullptr;
    mParent = nullptr;
}

// The element itself counts, so addChild refuses both an element as its own child and one of its
// ancestors.
bool UIElement::isSelfOrAncestorOf(const UIElement* elem) const {
    for (; elem; elem = elem->mParent)
        if (elem == this) return true;
    return false;
}

void UIElement::addChild(UIElement* child) {
    ZEV_ASSERT(child);
    if (!child) return;
    // A removed element joins no tree and takes no children.
    if (!isAlive(this) || !isAlive(child)) return;
    if (child->mParent) child->mParent->removeChild(child);
    if (child->isSelfOrAncestorOf(this)) {
        ZEV_ASSERT(!"parent != child");
        return;
    }
    // Siblings are kept in ascending layer order, and a new one goes behind those of its own
    // layer: adding layer 1 to 0, 1, 1, 3 puts it just before the 3. processTouch starts from the
    // last child, so later siblings are offered a touch first.
    UIElement* after = mLastChild;
    while (after && after->mLayer > child->mLayer) after = after->mPrev;
    child->mParent = this;
    child->mPrev = after;
    child->mNext = after ? after->mNext : mFirstChild;
    (child->mNext ? child->mNext->mPrev : mLastChild) = child;
    (after ? after->mNext : mFirstChild) = child;
    // Place and layer are both counted from the ancestors, so the whole subtree needs new values
    // under its new parent.
    child->updateGlobalPosition(true);
    child->updateGlobalLayer();
}

void UIElement::removeChild(UIElement* child) {
    ZEV_ASSERT(child && child->mParent == this);
    if (!child || child->mParent != this) return;
    child->unlink();
    // The child lives on without a parent, so it is now placed against the screen and its layer
    // sum starts at itself.
    child->updateGlobalPosition(true);
    child->updateGlobalLayer();
}

void UIElement::removeChildren(bool destroyThem) {
    while (UIElement* child = mFirstChild) {
        if (destroyThem) {
            remove(child);
        } else {
            removeChild(child);
        }
    }
}

// Looks at direct children only. When several share a name, the first in layer order is returned.
UIElement* UIElement::getChild(const char* name) const {
    if (!name || !*name) return nullptr;
    for (UIElement* child = mFirstChild; child; child = child->mNext)
        if (simple_string_impl::strcmp(child->getCharName(), name) == 0) return child;
    return nullptr;
}

// Goes down one level for each name: "panel.ok" finds the child "panel" and then its child "ok".
// An empty part, as in "a..b", gives null because getChild refuses empty names.
UIElement* UIElement::getChildByPath(const char* path) const {
    if (!path || !*path) return nullptr;
    const UIElement* current = this;
    const char* part = path;
    while (current) {
        const char* dot = simple_string_impl::strchr(part, '.');
        const uint32_t length = dot ? static_cast<uint32_t>(dot - part) : simple_string_impl::strlen(part);
        // Leaves room for the terminator: a single part may have at most 31 characters.
        if (length >= 32) {
            ZEV_ASSERT(!"dotPos-parsePos < (sizeof(elemName)/sizeof(elemName[0]))");
            return nullptr;
        }
        const SimpleString<32> name(part, length);
        current = current->getChild(name.c_str());
        if (!dot) return const_cast<UIElement*>(current);
        part = dot + 1;
    }
    return nullptr;
}

void UIElement::addListener(Listener* listener) {
    // An ended listener or element takes no new ones.
    if (!listener || !listener->isListening() || !isAlive(this)) return;
    if (hasListener(listener)) {
        ZEV_ASSERT(!"index < 0");
        return;
    }
    ZEV_ASSERT(mListeners.canAdd());
    if (!mListeners.canAdd()) return;
    mListeners.add(listener);
    // A handle is kept instead of a pointer, so stopListening can tell whether the element still
    // exists.
    listener->mHeard.push_back(gUIElemsStorage.handleOf(this));
}

void UIElement::removeListener(Listener* listener) {
    for (uint32_t i = 0; i < mListeners.size(); ++i) {
        if (mListeners[i] != listener) continue;
        // The last listener fills the gap, so the order of the remaining listeners can change.
        mListeners[i] = mListeners[mListeners.size() - 1];
        mListeners.resize(mListeners.size() - 1);
        listener->forget(gUIElemsStorage.handleOf(this));
        return;
    }
}

bool UIElement::hasListener(const Listener* listener) const {
    for (uint32_t i = 0; i < mListeners.size(); ++i)
        if (mListeners[i] == listener) return true;
    return false;
}

// Geometry -----------------------------------------------------------------------------------------------------

Vec2 UIElement::anchorOffset(Vec2 size) const { return {anchorPart(mAnchorH, size.x), anchorPart(mAnchorV, size.y)}; }

// Returns the parent's top left corner and fills in its size. An element without a parent is
// placed against the whole screen from 0, 0.
Vec2 UIElement::parentOrigin(Vec2& parentSize) const {
    if (mParent) {
        parentSize = mParent->mSize;
        return mParent->mGlobalPosition;
    }
    parentSize = screenSize();
    return {0.0f, 0.0f};
}

// Works out the top left corner on screen from alignment, position and anchor. With a parent at x
// 100 and 400 wide, an element 80 wide with x 10, ahRight and a right anchor gets 400 - 10 = 390,
// then 100 + 390 - 80 = 410. Its right edge is at 490, 10 short of the parent's edge at 500.
void UIElement::updateGlobalPosition(bool subtree) {
    Vec2 parentSize;
    const Vec2 origin = parentOrigin(parentSize);
    Vec2 local = mPosition;
    if (mAlignH == ahCenter) local.x += parentSize.x * 0.5f;
    // Right and bottom positions count inwards from that edge, so a larger value moves the element
    // left or up.
    if (mAlignH == ahRight) local.x = parentSize.x - local.x;
    if (mAlignV == avCenter) local.y += parentSize.y * 0.5f;
    if (mAlignV == avBottom) local.y = parentSize.y - local.y;
    mGlobalPosition = origin + local - anchorOffset(mSize);
    broadcast([this](UIProp* prop) { prop->setPosition(mGlobalPosition); });
    if (!subtree) return;
    for (UIElement* child = mFirstChild; child; child = child->mNext) child->updateGlobalPosition(true);
}

// mPosition refers to the element's own anchor, so that offset is taken off before the requested
// one is added. Anchored at the centre with x 100 and width 80, the left edge is 60 and the right
// edge 140.
Vec2 UIElement::getPositionByAnchor(int32_t anchorH, int32_t anchorV) const {
    return mPosition - anchorOffset(mSize) + Vec2(anchorPart(uint8_t(anchorH), mSize.x), anchorPart(uint8_t(anchorV), mSize.y));
}

Vec2 UIElement::getGlobalPositionByAnchor(int32_t anchorH, int32_t anchorV) const {
    return mGlobalPosition + Vec2(anchorPart(uint8_t(anchorH), mSize.x), anchorPart(uint8_t(anchorV), mSize.y));
}

void UIElement::setPosition(Vec2 position, bool moveChildren) {
    if (position == mPosition) return;
    const Vec2 delta = position - mPosition;
    mPosition = position;
    // With moveChildren false only this element is placed here, and the setPosition calls below
    // place each child with its subtree.
    updateGlobalPosition(moveChildren);
    if (moveChildren) return;
    // The children are placed against the new corner, shifted back so that they keep their place on screen.
    for (UIElement* child = mFirstChild; child; child = child->mNext) child->setPosition(child->mPosition - delta, true);
}

// The position is that of the top left corner on screen. Only the distance from the current corner
// matters, so the parent's origin cancels out.
void UIElement::setGlobalPosition(Vec2 position, bool moveChildren) {
    Vec2 current = mGlobalPosition;
    Vec2 target = position;
    if (mParent) {
        current -= mParent->mGlobalPosition;
        target -= mParent->mGlobalPosition;
    }
    Vec2 delta = target - current;
    // mPosition runs the other way under this alignment: going from screen x 410 to 400 gives a
    // delta of -10 and raises mPosition.x from 10 to 20.
    if (mAlignH == ahRight) delta.x = -delta.x;
    if (mAlignV == avBottom) delta.y = -delta.y;
    setPosition(mPosition + delta, moveChildren);
}

// mPosition keeps its numbers and takes on a new meaning, so the element usually moves. If either
// value is out of range, neither is changed.
void UIElement::setAlign(int32_t alignH, int32_t alignV) {
    ZEV_ASSERT(alignH >= 0 && alignH < numAlignesH);
    ZEV_ASSERT(alignV >= 0 && alignV < numAlignesV);
    if (alignH < 0 || alignH >= numAlignesH || alignV < 0 || alignV >= numAlignesV) return;
    if (alignH == mAlignH && alignV == mAlignV) return;
    mAlignH = uint8_t(alignH);
    mAlignV = uint8_t(alignV);
    updateGlobalPosition(true);
}

void UIElement::setAnchor(int32_t anchorH, int32_t anchorV) {
    ZEV_ASSERT(anchorH >= 0 && anchorH < numAnchors);
    ZEV_ASSERT(anchorV >= 0 && anchorV < numAnchors);
    if (anchorH < 0 || anchorH >= numAnchors || anchorV < 0 || anchorV >= numAnchors) return;
    if (anchorH == mAnchorH && anchorV == mAnchorV) return;
    mAnchorH = uint8_t(anchorH);
    mAnchorV = uint8_t(anchorV);
    updateGlobalPosition(true);
}

// The children keep their sizes. They are placed again because centre, right and bottom alignment
// depend on the parent's size.
void UIElement::setSize(Vec2 size) {
    if (size == mSize) return;
    mSize = size;
    broadcast([size](UIProp* prop) { prop->setSize(size); });
    updateGlobalPosition(true);
}

// Resizes the element and scales its whole subtree with it. Going from 100 by 50 to 200 by 50
// gives the ratio 2, 1, so a child 20 wide with its left edge at 30 becomes 40 wide with its left
// edge at 60.
void UIElement::setScaledSize(Vec2 size, bool keepCentre) {
    if (size == mSize) return;
    // A side that was zero cannot be divided by, so the new length itself serves as the ratio.
    const Vec2 ratio(mSize.x > 0.0f ? size.x / mSize.x : size.x, mSize.y > 0.0f ? size.y / mSize.y : size.y);
    if (keepCentre) {
        // Half the growth goes to each side: a left edge at 10 and a width growing from 100 to 200
        // give -40, and the centre stays at 60.
        const Vec2 corner = getPositionLT() + (mSize - size) * 0.5f;
        setPosition(corner + anchorOffset(size), true);
    }
    mSize = size;
    broadcast([size](UIProp* prop) { prop->setSize(size); });
    updateGlobalPosition(true);
    broadcast([ratio](UIProp* prop) { prop->onResize(ratio); });
    for (UIElement* child = mFirstChild; child; child = child->mNext) {
        const Vec2 childSize = child->mSize * ratio;
        // The child's corner is scaled and its anchor offset for the new size is added.
        // setScaledSize then changes the size and goes on to the next level.
        child->setPosition(child->getPositionLT() * ratio + child->anchorOffset(childSize), true);
        child->setScaledSize(childSize, false);
    }
}

// Appearance ---------------------------------------------------------------------------------------------------

bool UIElement::isVisibleLock() { return gVisibleLock; }
void UIElement::setVisibleLock(bool locked) { gVisibleLock = locked; }

void UIElement::setVisible(bool visible) {
    // An element that already has the value returns at once, and its children are not visited.
    if (gVisibleLock || visible == mVisible) return;
    mVisible = visible;
    broadcast([visible](UIProp* prop) { prop->setVisible(visible); });
    for (UIElement* child = mFirstChild; child; child = child->mNext) child->setVisible(visible);
}

void UIElement::setAlpha(float alpha, bool recursive) {
    if (alpha == mAlpha) return;
    mAlpha = alpha;
    // The properties get the product of the two factors, 0.5 and 0.5 showing as 0.25. Storing them
    // apart lets either change without losing the other.
    const float shown = mAlpha * mAlphaRate;
    broadcast([shown](UIProp* prop) { prop->setAlpha(shown); });
    if (recursive)
        for (UIElement* child = mFirstChild; child; child = child->mNext) child->setAlpha(alpha, true);
}

void UIElement::setAlphaRate(float rate, bool recursive) {
    if (rate == mAlphaRate) return;
    mAlphaRate = rate;
    const float shown = mAlpha * mAlphaRate;
    broadcast([shown](UIProp* prop) { prop->setAlpha(shown); });
    if (recursive)
        for (UIElement* child = mFirstChild; child; child = child->mNext) child->setAlphaRate(rate, true);
}

// Layers add up along the ancestors: 2 inside 10 inside 0 gives 12.
int32_t UIElement::getGlobalLayer() const {
    int32_t layer = 0;
    for (const UIElement* elem = this; elem; elem = elem->mParent) layer += elem->mLayer;
    return layer;
}

// Takes the element out and adds it again, since the sibling list is sorted by layer. The new
// value is stored between the two steps because addChild sorts by it.
void UIElement::setLayer(int32_t layer) {
    if (layer == mLayer) return;
    UIElement* parent = mParent;
    if (parent) unlink();
    mLayer = layer;
    if (parent) {
        parent->addChild(this);
        return;  // addChild recomputed the layers
    }
    updateGlobalLayer();
}

void UIElement::updateGlobalLayer() {
    const int32_t layer = getGlobalLayer();
    broadcast([layer](UIProp* prop) { prop->setLayer(layer); });
    for (UIElement* child = mFirstChild; child; child = child->mNext) child->updateGlobalLayer();
}

void UIElement::setDisabled(bool disabled, bool recursive) {
    if (disabled == mDisabled) return;
    mDisabled = disabled;
    broadcast([disabled](UIProp* prop) { prop->setDisabled(disabled); });
    if (recursive)
        for (UIElement* child = mFirstChild; child; child = child->mNext) child->setDisabled(disabled, true);
}

// Not compared with the old value, so the whole subtree is written on each call.
void UIElement::setInputScale(Vec2 scale) {
    mInputScale = scale;
    for (UIElement* child = mFirstChild; child; child = child->mNext) child->setInputScale(scale);
}

bool UIElement::adjustColor(float hue, float saturation, float brightness, bool recursive) {
    constexpr float kEpsilon = 0.001f;
    // Differences below 0.001 in all three values count as no change, and the children are then
    // not visited either.
    if (std::fabs(hue - mHue) < kEpsilon && std::fabs(saturation - mSaturation) < kEpsilon &&
        std::fabs(brightness - mBrightness) < kEpsilon)
        return true;
    mColorAdjusted = true;
    mHue = hue;
    mSaturation = saturation;
    mBrightness = brightness;
    broadcast([=](UIProp* prop) { prop->adjustColor(hue, saturation, brightness); });
    if (recursive)
        for (UIElement* child = mFirstChild; child; child = child->mNext)
            child->adjustColor(hue, saturation, brightness, true);
    return true;
}

// Recurses through setHue instead of adjustColor, so each child keeps its own saturation and
// brightness. The children are visited even if this element's hue is unchanged. setSaturation and
// setBrightness follow the same pattern.
bool UIElement::setHue(float hue, bool recursive) {
    adjustColor(hue, mSaturation, mBrightness, false);
    if (recursive)
        for (UIElement* child = mFirstChild; child; child = child->mNext) child->setHue(hue, true);
    return true;
}

bool UIElement::setSaturation(float saturation, bool recursive) {
    adjustColor(mHue, saturation, mBrightness, false);
    if (recursive)
        for (UIElement* child = mFirstChild; child; child = child->mNext) child->setSaturation(saturation, true);
    return true;
}

bool UIElement::setBrightness(float brightness, bool recursive) {
    adjustColor(mHue, mSaturation, brightness, false);
    if (recursive)
        for (UIElement* child = mFirstChild; child; child = child->mNext) child->setBrightness(brightness, true);
    return true;
}

// Input --------------------------------------------------------------------------------------------------------

void UIElement::captureInputForElem(UIElement* elem) { gCapturedElem = elem; }
UIElement* UIElement::getCapturedInputElem() { return gCapturedElem; }
void UIElement::resetCapturedInputFromElem(UIElement* elem) {
    // Only the element holding the capture can give it up, so a late call for another element does
    // no harm to the current one.
    if (elem && gCapturedElem == elem) gCapturedElem = nullptr;
}

// Offers a touch to the children from last to first and then to the element's own properties,
// stopping at the first taker. Hidden elements and everything below them get nothing, while a
// disabled element still passes touches to its children.
bool UIElement::processTouch(UIElement* elem, const TouchEvent& touch) {
    if (!elem || !elem->mVisible) return false;
    bool skipOwn = false;
    bool enteredCaptured = false;
    if (gCapturedElem == elem && !gInsideCaptured) {
        gInsideCaptured = true;
        enteredCaptured = true;
    } else if (gCapturedElem && gCapturedElem != elem && !gInsideCaptured) {
        // Outside the captured element the walk still goes down, since the captured one may lie
        // below, but an element's own properties are passed over unless mIgnoreCaptureInput is
        // set.
        skipOwn = !elem->mIgnoreCaptureInput;
    }
    bool handled = false;
    // A handler may remove elements, and a removed element's slot goes to the next one created: the element and
    // the next child to visit are found again through their handles. The walk stops at the first taker.
    const PoolHandle self = gUIElemsStorage.handleOf(elem);
    bool alive = true;
    for (UIElement* child = elem->mLastChild; child && !handled;) {
        const PoolHandle prev = gUIElemsStorage.handleOf(child->mPrev);
        handled = processTouch(child, touch);
        alive = gUIElemsStorage.resolve(self) == elem;
        if (!alive) break;
        child = gUIElemsStorage.resolve(prev);
        // The next child was moved to another parent by the handler, so its siblings are no longer
        // those of this element.
        if (child && child->mParent != elem) break;
    }
    // mForceHandleInput lets the properties see the touch even if the element is disabled or a
    // child has taken it.
    if (!skipOwn && alive && (elem->mForceHandleInput || (!elem->mDisabled && !handled))) {
        for (UIProp* prop = elem->mProps; prop; prop = prop->getNext()) {
            if (prop->onTouch(touch)) {
                handled = true;
                break;
            }
            if (prop->getOwner() != elem) break;  // the element was removed by the property's handler
        }
    }
    // Only the call that set the flag clears it, after the whole captured subtree has been
    // visited.
    if (enteredCaptured) gInsideCaptured = false;
    return handled;
}

// Updates the children first and then the element's own properties. Unlike in processTouch, a
// disabled element stops its whole subtree.
void UIElement::update(UIElement* elem, float seconds) {
    if (!elem || !elem->mVisible || elem->mDisabled) return;
    const PoolHandle self = gUIElemsStorage.handleOf(elem);
    for (UIElement* child = elem->mFirstChild; child;) {
        const PoolHandle next = gUIElemsStorage.handleOf(child->mNext);
        update(child, seconds);
        // The element was removed during the child's update, so nothing of it may be touched any
        // more.
        if (gUIElemsStorage.resolve(self) != elem) return;
        child = gUIElemsStorage.resolve(next);
        if (child && child->mParent != elem) break;
    }
    for (UIProp* prop = elem->mProps; prop; prop = prop->getNext()) {
        prop->update(seconds);
        if (prop->getOwner() != elem) break;
    }
}

// Collects names upwards from elem and writes them in reverse, leaving out stop: for "ok" in
// "list" in "panel", stopping at "panel" gives "list.ok". Without a stop the path begins at the
// topmost ancestor.
void UIElement::getPath(const UIElement* elem, SimpleString<kMaxPath>& path, const UIElement* stop) {
    const UIElement* chain[kMaxPath];
    uint32_t count = 0;
    for (const UIElement* e = elem; e && e != stop && count < kMaxPath; e = e->mParent) chain[count++] = e;
    path.clear();
    for (uint32_t i = count; i-- > 0;) {
        path.append(chain[i]->getCharName());
        if (i > 0) path.append(".");
    }
}

// Carries an event from elem up through its ancestors until a listener takes it. Each listener
// gets the path of the source as seen from the element it listens on, a form that getChildByPath
// accepts there; on the source itself it gets the full path.
bool UIElement::notifyListeners(UIElement* elem, UIElement* source, uint32_t propType, uint32_t eventId,
                                int64_t param) {
    constexpr uint32_t kClickEvent = 1;
    // A listener may remove the tree and create elements in the freed slots: the source and the element walked
    // are found again through their handles, and the walk ends with either of them.
    const PoolHandle sourceHandle = gUIElemsStorage.handleOf(source);
    for (UIElement* current = elem; current; current = current->mParent) {
        if (current->mListeners.size() == 0) continue;
        SimpleString<kMaxPath> path;
        getPath(source, path, current == source ? nullptr : current);
        const PoolHandle currentHandle = gUIElemsStorage.handleOf(current);
        const auto stillThere = [&] {
            return gUIElemsStorage.resolve(currentHandle) == current && gUIElemsStorage.resolve(sourceHandle) == source;
        };
        // A copy is walked, because a listener may add or remove listeners and removeListener
        // reorders the list.
        SimpleArray<Listener*, 2> listeners = current->mListeners;
        for (uint32_t i = 0; i < listeners.size(); ++i) {
            Listener* listener = listeners[i];
            // A listener taken off meanwhile (a page closed by the one before it) hears nothing, and one that ended
            // in its own event handler hears nothing more; ended listeners stay in memory until the graveyard's sweep.
            if (!current->hasListener(listener)) continue;
            bool taken = listener->onCustomPropEvent(source, path.c_str(), propType, eventId, param);
            // A button click is reported twice, first as a general event and then as a click, and
            // the second answer replaces the first. A listener that stopped during the first call
            // is not given the second.
            if (propType == UIProp::tButton && eventId == kClickEvent && listener->isListening())
                taken = listener->onButtonClicked(source, path.c_str());
            // Checked before the loop goes on, since the next steps read both the source and the
            // current element.
            if (!stillThere()) return taken;
            if (taken) return true;
        }
    }
    return false;
}
