#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/touch_event.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/math/vec2.h"

class Material;
class Sprite;
class UIElement;

// A rectangle in screen units.
struct UIRect {
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool contains(float x, float y) const { return x >= left && x < left + width && y >= top && y < top + height; }
    bool contains(const TouchEvent::Point& p) const { return contains(p.x, p.y); }
    // The overlap of both; an empty rectangle when they do not meet.
    UIRect intersect(const UIRect& other) const;
};

// What an element shows and how it reacts: one property of each kind per element, in a chain in creation order.
// The element passes every change of its geometry and appearance on to its properties. Script handles of a
// property end when its element lets it go.
class UIProp : public lifetime::LiveObject {
public:
    enum Type : uint32_t {
        tImage = 1,
        tText = 2,
        tButton = 3,
        tBar = 4,
        tScaledBg = 5,
        tScroller = 6,
        tSlider = 7,
        tTextEdit = 8,
        tTouchWall = 10,
        tClipRect = 11,
    };

    explicit UIProp(UIElement* owner);
    virtual ~UIProp() = default;
    UIProp(const UIProp&) = delete;
    UIProp& operator=(const UIProp&) = delete;

    virtual uint32_t getType() const = 0;
    virtual void setPosition(Vec2 globalPosition) {}
    virtual void setSize(Vec2 size) {}
    virtual void onResize(Vec2 ratio) {}
    virtual void setVisible(bool visible) {}
    virtual void setLayer(int32_t globalLayer) {}
    virtual void setAlpha(float alpha) {}
    virtual void setDisabled(bool disabled) {}
    virtual void adjustColor(float hue, float saturation, float brightness) {}
    virtual bool onTouch(const TouchEvent& touch) { return false; }
    virtual void update(float seconds) {}
    virtual void releaseGraphics() = 0;

    UIElement* getOwner() const { return mOwner; }
    UIProp* getNext() const { return mNext; }
    void setNext(UIProp* next) { mNext = next; }
    // Releases the graphics, ends the script handles and forgets the owner; the element is going away.
    void detach();

    // The owner's rectangle as the player sees it (camera and input scale applied outside screen space).
    // Defined with UIElement, which it reads.
    inline UIRect touchRect() const;
    // The rectangle cut to the visible area of the nearest enclosing scroller.
    UIRect clipToScroller(UIRect rect) const;

private:
    UIRect worldTouchRect() const;

protected:
    // A sprite over the material at the owner's global layer + offset, placed, faded and shown like the owner.
    Sprite* createSprite(Material* material, int32_t layerOffset);
    // Sends an event up the tree; false when the owner was removed meanwhile (the property must stop).
    bool notify(uint32_t eventId, int64_t param);

    UIElement* mOwner;

private:
    UIProp* mNext = nullptr;
};
