/*
 * Gives properties their common groundwork: sprites that match the element, events sent up the
 * tree and rectangles for testing touches. createSprite() copies the owner's look once, and later
 * changes come through the virtual setters. detach() leaves mOwner null, which createSprite() and
 * notify() take as the sign to stop.
 */
#include "ZEVEngine/native/ui/elems/props/UIProp.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Camera.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"

UIRect UIRect::intersect(const UIRect& other) const {
    const float l = std::max(left, other.left);
    const float t = std::max(top, other.top);
    const float r = std::min(left + width, other.left + other.width);
    const float b = std::min(top + height, other.top + other.height);
    // Rectangles that only share an edge count as apart. {0, 0, 100, 50} and {80, 20, 100, 100}
    // overlap in {80, 20, 20, 30}.
    if (r <= l || b <= t) return {l, t, 0.0f, 0.0f};
    return {l, t, r - l, b - t};
}

UIProp::UIProp(UIElement* owner) : mOwner(owner) { ZEV_ASSERT(owner); }

void UIProp::detach() {
    // Goes first, while an override can still reach the owner.
    releaseGraphics();
    revokeHandles();
    mOwner = nullptr;
}

Sprite* UIProp::createSprite(Material* material, int32_t layerOffset) {
    ZEV_ASSERT(material);
    if (!material || !mOwner) return nullptr;
    Sprite* sprite = Sprite::create(material, mOwner->getGlobalLayer() + layerOffset);
    if (!sprite) return nullptr;
    if (mOwner->isColorAdjusted()) {
        if (SSISpriteColorMatrix* matrix = sprite->getColorMatrixShaderInfo())
            matrix->adjustColor(mOwner->getHue(), mOwner->getSaturation(), mOwner->getBrightness());
    }
    const Vec2 corner = mOwner->getGlobalPositionLT();
    sprite->setPosition(corner.x, corner.y);
    sprite->setAlpha(mOwner->getAlpha());
    sprite->setVisible(mOwner->isVisible());
    if (mOwner->inScreenSpace()) sprite->addFlags(sfScreenSpace);
    return sprite;
}

bool UIProp::notify(uint32_t eventId, int64_t param) {
    UIElement* owner = mOwner;
    if (!owner) return false;
    UIElement::notifyListeners(owner, owner, getType(), eventId, param);
    // Read again after the call, since a listener may have removed the element and so detached
    // this property.
    return mOwner != nullptr;
}

UIRect UIProp::worldTouchRect() const {
    Vec2 camera{0.0f, 0.0f};
    Vec2 screen{0.0f, 0.0f};
    if (Render* render = render::getRender()) {
        render->getScreenSize(screen.x, screen.y);
        if (Camera2D* camera2D = render->getCamera2D()) {
            const auto position = camera2D->getPosition();
            camera = Vec2(position.x, position.y);
        }
    }
    const Vec2 scale = mOwner->getInputScale();
    // The camera stands at the centre of the view, so half the screen is taken off to get its
    // corner. With a screen of 800 by 600, the camera at (500, 300) and scale 1, an element at
    // (150, 50) is touched at (50, 50).
    const Vec2 corner = mOwner->getGlobalPositionLT() * scale - (camera - screen * 0.5f);
    const Vec2 size = mOwner->getSize() * scale;
    return {corner.x, corner.y, size.x, size.y};
}

UIRect UIProp::clipToScroller(UIRect rect) const {
    // The walk starts at the owner itself and ends at the first "_container", whose parent is the
    // scroller; scrollers further out do not clip.
    for (const UIElement* elem = mOwner; elem; elem = elem->getParent()) {
        if (simple_string_impl::strcmp(elem->getCharName(), "_container") != 0) continue;
        const UIElement* scroller = elem->getParent();
        if (!scroller) return rect;
        const Vec2 corner = scroller->getGlobalPositionLT();
        const Vec2 size = scroller->getSize();
        return rect.intersect({corner.x, corner.y, size.x, size.y});
    }
    return rect;
}
