/*
 * Shows a material on a single sprite that follows the owner element. The sprite is made by the
 * first successful setMaterial or setMaterialObject call, and until then the position, size, layer
 * and alpha slots do nothing. Later materials reuse the same sprite.
 */
#include "ZEVEngine/native/ui/elems/props/UIPImage.h"

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"

// An unknown name is logged with the element's path and leaves the present image in place.
void UIPImage::setMaterial(const char* name, bool resize) {
    if (!mOwner) return;
    Material* material = name ? Material::get(name) : nullptr;
    if (!material) {
        SimpleString<UIElement::kMaxPath> path;
        UIElement::getPath(mOwner, path, nullptr);
        ZEV_LOG_ERROR("Fail to set image of UI element with path '%s', material with name '%s' not found!\n",
                      path.c_str(), name ? name : "null");
        return;
    }
    setMaterialObject(material, resize);
}

void UIPImage::setMaterialObject(Material* material, bool resize) {
    if (!mOwner || !material) return;
    if (mSprite.isLost()) return;  // a sprite ended by someone else is not made again
    Sprite* sprite = mSprite.get();
    if (!sprite) {
        sprite = createSprite(material, 0);
        if (!sprite) return;
        mSprite = lifetime::TrackedRef<Sprite>(sprite);
        // These two settings may be chosen before there is a sprite, so the stored values are
        // applied when it is made.
        if (mAddEffect) sprite->addFlags(sfAdditive);
        if (mNearestFiltering) sprite->addFlags(sfNearestFilter);
        // A new sprite starts at the owner's size, which stays in force when resize is false.
        const Vec2 size = mOwner->getSize();
        sprite->setSize(size.x, size.y);
    }
    sprite->setMaterial(material, resize);
    const Vec2 corner = mOwner->getGlobalPositionLT();
    sprite->setPosition(corner.x, corner.y);
    // With resize the material sets the sprite's size, and the owner then follows it.
    if (resize) mOwner->setSize(Vec2(sprite->getWidth(), sprite->getHeight()));
}

Material* UIPImage::getMaterial() const {
    const Sprite* sprite = mSprite.get();
    return sprite ? sprite->getMaterial() : nullptr;
}

// Stores the choice even without a sprite; an existing sprite gets the flag at once.
void UIPImage::setSpriteFlag(bool& stored, bool on, uint16_t bits) {
    stored = on;
    if (Sprite* sprite = mSprite.get()) sprite->setFlag(bits, on);
}

void UIPImage::setAddEffect(bool on) { setSpriteFlag(mAddEffect, on, sfAdditive); }
void UIPImage::setNearestFiltering(bool on) { setSpriteFlag(mNearestFiltering, on, sfNearestFilter); }
void UIPImage::setFlipX(bool on) { setSpriteFlag(mFlipX, on, sfFlipX); }
void UIPImage::setFlipY(bool on) { setSpriteFlag(mFlipY, on, sfFlipY); }

// The colour isn't stored, so a call before the sprite exists has no effect. The owner's alpha is
// set afterwards and replaces the one in argb.
void UIPImage::setColor(uint32_t argb) {
    Sprite* sprite = mSprite.get();
    if (!sprite || !mOwner) return;
    sprite->setColorARGB(argb);
    sprite->setAlpha(mOwner->getAlpha());
}

void UIPImage::setAngle(float angle) {
    mAngle = angle;
    if (Sprite* sprite = mSprite.get()) sprite->setAngle(angle);
}

// Returns false when there is no sprite or it gives no colour matrix, so a caller can tell that
// nothing changed.
bool UIPImage::adjustSpriteColor(float hue, float saturation, float brightness) {
    Sprite* sprite = mSprite.get();
    SSISpriteColorMatrix* matrix = sprite ? sprite->getColorMatrixShaderInfo() : nullptr;
    if (!matrix) return false;
    matrix->adjustColor(hue, saturation, brightness);
    return true;
}

void UIPImage::setPosition(Vec2 globalPosition) {
    if (Sprite* sprite = mSprite.get()) sprite->setPosition(globalPosition.x, globalPosition.y);
}

void UIPImage::setSize(Vec2 size) {
    if (Sprite* sprite = mSprite.get()) sprite->setSize(size.x, size.y);
}

// The ratio isn't needed, as the owner's current size is copied whole.
void UIPImage::onResize(Vec2) {
    if (mOwner) setSize(mOwner->getSize());
}

void UIPImage::setVisible(bool visible) {
    if (Sprite* sprite = mSprite.get()) sprite->setVisible(visible);
}

void UIPImage::setLayer(int32_t globalLayer) {
    if (Sprite* sprite = mSprite.get()) sprite->setLayer(globalLayer);
}

void UIPImage::setAlpha(float alpha) {
    if (Sprite* sprite = mSprite.get()) sprite->setAlpha(alpha);
}

void UIPImage::adjustColor(float hue, float saturation, float brightness) {
    adjustSpriteColor(hue, saturation, brightness);
}

void UIPImage::releaseGraphics() {
    if (Sprite* sprite = mSprite.get()) Sprite::remove(sprite);
    // An empty reference no longer counts as lost, so a later setMaterial can make a new sprite.
    mSprite = {};
}
