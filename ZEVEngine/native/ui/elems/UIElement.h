#pragma once

#include <cstdint>
#include <vector>

#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/core/touch_event.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/tools/pool.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/simple_string.h"

class UIProp;

// Touch kinds the tree reads besides began, moved and ended.
namespace ui_touch {
constexpr int32_t kWheel = 3;
constexpr int32_t kHighlightOn = 6;
constexpr int32_t kHighlightOff = 7;
}  // namespace ui_touch

// A named rectangle of the interface tree under the root "screen". Its geometry is measured against the parent
// through an alignment and an anchor; its properties draw and take touches. Elements come from one pool of 4,096;
// each but the screen is listed in the registry of live objects ("UI element") until it is removed. Main thread only.
class UIElement : public lifetime::Registered {
public:
    static constexpr uint32_t kPoolSize = 4096;
    static constexpr uint32_t kMaxPath = 256;

    enum AlignH : uint8_t { ahLeft, ahCenter, ahRight, numAlignesH };
    enum AlignV : uint8_t { avTop, avCenter, avBottom, numAlignesV };
    enum Anchor : uint8_t { anLeftTop, anCenter, anRightBottom, numAnchors };

    // Receives the property events bubbling up the tree; true stops the bubbling. A listener knows the elements
    // it listens to, inside or outside any tree, so that it leaves all of them when it ends.
    class Listener {
    public:
        virtual bool onButtonClicked(UIElement* source, const char* path) = 0;
        virtual bool onCustomPropEvent(UIElement* source, const char* path, uint32_t propType, uint32_t eventId,
                                       int64_t param) = 0;

        // The listener is ending: it leaves every element it listens to and is added to none from then on.
        void stopListening();
        bool isListening() const { return !mStopped; }

    protected:
        Listener() = default;
        Listener(const Listener&) {}  // a copy listens to nothing yet
        Listener& operator=(const Listener&) { return *this; }
        ~Listener() { stopListening(); }

    private:
        friend class UIElement;
        void forget(PoolHandle elem);
        std::vector<PoolHandle> mHeard;  // the elements it listens to
        bool mStopped = false;
    };

    static void init();
    static void shutdown();
    static MemoryPool<UIElement>& pool();
    // The scripts' share of the pool: what they make comes from it (luaZevScriptMemory.h).
    static luaScriptMemory::PoolShare& scriptShare();
    static UIElement* getScreen();

    // Null (asserted) when the pool is exhausted.
    static UIElement* create(const char* name, bool inScreenSpace);
    // Ends the element and its subtree at once: they leave the tree, their listeners and their properties, and
    // their handles stop resolving; the slots go back to the pool at the next graveyard sweep. Null and elements
    // removed earlier in the frame are ignored; a pointer kept past the sweep is not an element to pass here (keep
    // a PoolHandle and pass what it resolves to).
    static void remove(UIElement* elem);
    static UIElement* createChild(const char* name, UIElement* parent, int32_t layer, bool inScreenSpace);

    const char* getCharName() const { return mName.c_str(); }
    UIElement* getParent() const { return mParent; }
    UIElement* getFirstChild() const { return mFirstChild; }
    UIElement* getLastChild() const { return mLastChild; }
    UIElement* getNext() const { return mNext; }
    UIElement* getPrev() const { return mPrev; }
    UIProp* getFirstProp() const { return mProps; }

    void addChild(UIElement* child);
    void removeChild(UIElement* child);
    void removeChildren(bool destroy);
    UIElement* getChild(const char* name) const;
    UIElement* getChildByPath(const char* path) const;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    bool hasListener(const Listener* listener) const;

    Vec2 getPosition() const { return mPosition; }
    Vec2 getPositionByAnchor(int32_t anchorH, int32_t anchorV) const;
    Vec2 getPositionLT() const { return getPositionByAnchor(anLeftTop, anLeftTop); }
    Vec2 getPositionCenter() const { return getPositionByAnchor(anCenter, anCenter); }
    void setPosition(Vec2 position, bool moveChildren);
    Vec2 getGlobalPositionByAnchor(int32_t anchorH, int32_t anchorV) const;
    Vec2 getGlobalPositionLT() const { return mGlobalPosition; }
    Vec2 getGlobalPositionCenter() const { return mGlobalPosition + mSize * 0.5f; }
    void setGlobalPosition(Vec2 position, bool moveChildren);
    int32_t getAlignH() const { return mAlignH; }
    int32_t getAlignV() const { return mAlignV; }
    void setAlign(int32_t alignH, int32_t alignV);
    int32_t getAnchorH() const { return mAnchorH; }
    int32_t getAnchorV() const { return mAnchorV; }
    void setAnchor(int32_t anchorH, int32_t anchorV);
    Vec2 getSize() const { return mSize; }
    void setSize(Vec2 size);
    void setScaledSize(Vec2 size, bool keepCentre);
    void adjustSizeToFit() {}

    bool isVisible() const { return mVisible; }
    void setVisible(bool visible);
    static bool isVisibleLock();
    static void setVisibleLock(bool locked);
    float getAlpha() const { return mAlpha; }
    float getAlphaRate() const { return mAlphaRate; }
    void setAlpha(float alpha, bool recursive);
    void setAlphaRate(float rate, bool recursive);
    int32_t getLayer() const { return mLayer; }
    int32_t getGlobalLayer() const;
    void setLayer(int32_t layer);
    bool isDisabled() const { return mDisabled; }
    void setDisabled(bool disabled, bool recursive);
    bool inScreenSpace() const { return mInScreenSpace; }
    void setTag(int32_t tag) { mTag = tag; }
    int32_t getTag() const { return mTag; }

    Vec2 getInputScale() const { return mInputScale; }
    void setInputScale(Vec2 scale);
    void setForceHandleInput(bool on) { mForceHandleInput = on; }
    bool isForceHandleInput() const { return mForceHandleInput; }
    static void captureInputForElem(UIElement* elem);
    static UIElement* getCapturedInputElem();
    static void resetCapturedInputFromElem(UIElement* elem);
    void setIgnoreCaptureInputElement(bool on) { mIgnoreCaptureInput = on; }

    bool adjustColor(float hue, float saturation, float brightness, bool recursive);
    bool isColorAdjusted() const { return mColorAdjusted; }
    float getHue() const { return mHue; }
    float getSaturation() const { return mSaturation; }
    float getBrightness() const { return mBrightness; }
    bool setHue(float hue, bool recursive);
    bool setSaturation(float saturation, bool recursive);
    bool setBrightness(float brightness, bool recursive);

    // The property of that class, made and appended to the chain when the element has none.
    template <class PropType>
    PropType* getOrAddProp();
    template <class PropType>
    bool hasProp() const;

    static bool processTouch(UIElement* elem, const TouchEvent& touch);
    static void update(UIElement* elem, float seconds);
    // Bubbles a property event from elem up to the root; true when a listener took it.
    static bool notifyListeners(UIElement* elem, UIElement* source, uint32_t propType, uint32_t eventId,
                                int64_t param);
    // The names from stop's child down to elem joined by "."; from the tree's root when stop is not met.
    static void getPath(const UIElement* elem, SimpleString<kMaxPath>& path, const UIElement* stop);

    virtual ~UIElement();

    // What the element holds on the script memory account when a script made it.
    luaScriptMemory::Charge& scriptMemory() { return mScriptMemory; }

private:
    UIElement(const char* name, bool inScreenSpace);

    static void destroy(UIElement* elem);
    static void freeRemoved(void* elem);
    // The first step of removal for the element and its subtree.
    void endSubtree();
    void leaveListeners();
    // True while the slot is in use, by whichever element holds it now: a slot retired by remove answers false
    // until the sweep, then its next occupant answers true. So it is asked only of a pointer taken this frame (a
    // resolved handle, the tree, a new element); code that keeps one longer keeps a PoolHandle instead.
    static bool isAlive(const UIElement* elem);
    void appendProp(UIProp* prop);
    void detachProps();
    void unlink();
    bool isSelfOrAncestorOf(const UIElement* elem) const;
    Vec2 anchorOffset(Vec2 size) const;
    Vec2 parentOrigin(Vec2& parentSize) const;
    void updateGlobalPosition(bool subtree);
    void updateGlobalLayer();
    template <class Fn>
    void broadcast(Fn fn);

    // What the touch walk reads comes first, within one cache line.
    UIElement* mParent = nullptr;
    UIElement* mFirstChild = nullptr;
    UIElement* mLastChild = nullptr;
    UIElement* mNext = nullptr;
    UIElement* mPrev = nullptr;
    UIProp* mProps = nullptr;
    Vec2 mGlobalPosition{0.0f, 0.0f};
    Vec2 mSize{0.0f, 0.0f};
    bool mVisible = true;
    bool mDisabled = false;
    bool mInScreenSpace = false;
    bool mForceHandleInput = false;
    bool mIgnoreCaptureInput = false;
    uint8_t mAlignH = ahLeft;
    uint8_t mAlignV = avTop;
    uint8_t mAnchorH = anLeftTop;
    uint8_t mAnchorV = anLeftTop;
    SimpleString<32> mName;
    luaScriptMemory::Charge mScriptMemory;
    Vec2 mPosition{0.0f, 0.0f};
    float mAlpha = 1.0f;
    float mAlphaRate = 1.0f;
    int32_t mLayer = 0;
    bool mColorAdjusted = false;
    Vec2 mInputScale{1.0f, 1.0f};
    float mHue = 0.0f;
    float mSaturation = -1.0f;
    float mBrightness = -1.0f;
    int32_t mTag = 0;
    SimpleArray<Listener*, 2> mListeners;
};

#include "ZEVEngine/native/ui/elems/props/UIProp.h"

template <class PropType>
PropType* UIElement::getOrAddProp() {
    for (UIProp* prop = mProps; prop; prop = prop->getNext()) {
        if (prop->getType() != PropType::kType) continue;
        auto* typed = dynamic_cast<PropType*>(prop);
        ZEV_ASSERT(typed != nullptr && "Different Prop classes have same UID!!!");
        return static_cast<PropType*>(prop);
    }
    auto* prop = new PropType(this);
    appendProp(prop);
    return prop;
}

template <class PropType>
bool UIElement::hasProp() const {
    for (UIProp* prop = mProps; prop; prop = prop->getNext())
        if (prop->getType() == PropType::kType) return true;
    return false;
}

inline UIRect UIProp::touchRect() const {
    if (!mOwner) return {};
    if (!mOwner->inScreenSpace()) return worldTouchRect();
    const Vec2 corner = mOwner->getGlobalPositionLT();
    const Vec2 size = mOwner->getSize();
    return {corner.x, corner.y, size.x, size.y};
}
