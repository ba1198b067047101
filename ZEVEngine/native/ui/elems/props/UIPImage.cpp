#include "ZEVEngine/native/ui/elems/props/UIPImage.h"

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"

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
    if (!mSprite) {
        mSprite = createSprite(material, 0);
        if (!mSprite) return;
        if (mAddEffect) mSprite->addFlags(sfAdditive);
        if (mNearestFiltering) mSprite->addFlags(sfNearestFilter);
        const Vec2 size = mOwner->getSize();
        mSprite->setSize(size.x, size.y);
    }
    mSprite->setMaterial(material, resize);
    const Vec2 corner = mOwner->getGlobalPositionLT();
    mSprite->setPosition(corner.x, corner.y);
    if (resize) mOwner->setSize(Vec2(mSprite->getWidth(), mSprite->getHeight()));
}

Material* UIPImage::getMaterial() const { return mSprite ? mSprite->getMaterial() : nullptr; }

void UIPImage::setSpriteFlag(bool& stored, bool on, uint16_t bits) {
    stored = on;
    if (mSprite) mSprite->setFlag(bits, on);
}

void UIPImage::setAddEffect(bool on) { setSpriteFlag(mAddEffect, on, sfAdditive); }
void UIPImage::setNearestFiltering(bool on) { setSpriteFlag(mNearestFiltering, on, sfNearestFilter); }
void UIPImage::setFlipX(bool on) { setSpriteFlag(mFlipX, on, sfFlipX); }
void UIPImage::setFlipY(bool on) { setSpriteFlag(mFlipY, on, sfFlipY); }

void UIPImage::setColor(uint32_t argb) {
    if (!mSprite || !mOwner) return;
    mSprite->setColorARGB(argb);
    mSprite->setAlpha(mOwner->getAlpha());
}

void UIPImage::setAngle(float angle) {
    mAngle = angle;
    if (mSprite) mSprite->setAngle(angle);
}

bool UIPImage::adjustSpriteColor(float hue, float saturation, float brightness) {
    SSISpriteColorMatrix* matrix = mSprite ? mSprite->getColorMatrixShaderInfo() : nullptr;
    if (!matrix) return false;
    matrix->adjustColor(hue, saturation, brightness);
    return true;
}

void UIPImage::setPosition(Vec2 globalPosition) {
    if (mSprite) mSprite->setPosition(globalPosition.x, globalPosition.y);
}

void UIPImage::setSize(Vec2 size) {
    if (mSprite) mSprite->setSize(size.x, size.y);
}

void UIPImage::onResize(Vec2) {
    if (mOwner) setSize(mOwner->getSize());
}

void UIPImage::setVisible(bool visible) {
    if (mSprite) mSprite->setVisible(visible);
}

void UIPImage::setLayer(int32_t globalLayer) {
    if (mSprite) mSprite->setLayer(globalLayer);
}

void UIPImage::setAlpha(float alpha) {
    if (mSprite) mSprite->setAlpha(alpha);
}

void UIPImage::adjustColor(float hue, float saturation, float brightness) {
    adjustSpriteColor(hue, saturation, brightness);
}

void UIPImage::releaseGraphics() {
    if (mSprite) Sprite::remove(mSprite);
    mSprite = nullptr;
}
