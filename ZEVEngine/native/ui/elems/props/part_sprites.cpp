/*
 * Applies one change to a whole set of sprites and handles the private materials beneath them. The
 * array functions skip null entries, so a caller can pass a fixed set of parts even when some were
 * not made.
 */
#include "ZEVEngine/native/ui/elems/props/part_sprites.h"

#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"

namespace part_sprites {

Material* privateCopy(const char* name) {
    // A null name is not looked up, and without a shared material nothing is cloned.
    Material* shared = name ? Material::get(name) : nullptr;
    return shared ? Material::clone(shared, nullptr) : nullptr;
}

void cut(Sprite* sprite, float uMin, float vMin, float uMax, float vMax) {
    // The change is made in the material, so it reaches whatever else uses that material; hence
    // the private copies.
    if (Material* material = sprite ? sprite->getMaterial() : nullptr) material->setUV(uMin, vMin, uMax, vMax);
}

void remove(lifetime::TrackedRef<Sprite>& sprite) {
    if (Sprite* standing = sprite.get()) Sprite::remove(standing);
    // Reset even if the sprite had already gone, so the reference starts afresh.
    sprite = {};
}

void setVisible(Sprite* const* sprites, int32_t count, bool visible) {
    for (int32_t i = 0; i < count; ++i)
        if (sprites[i]) sprites[i]->setVisible(visible);
}

void setAlpha(Sprite* const* sprites, int32_t count, float alpha) {
    for (int32_t i = 0; i < count; ++i)
        if (sprites[i]) sprites[i]->setAlpha(alpha);
}

void setColor(Sprite* const* sprites, int32_t count, uint32_t argb, float alpha) {
    for (int32_t i = 0; i < count; ++i) {
        if (!sprites[i]) continue;
        sprites[i]->setColorARGB(argb);
        // The colour carries an alpha byte of its own, so the separate alpha is applied last.
        sprites[i]->setAlpha(alpha);
    }
}

void setFlag(Sprite* const* sprites, int32_t count, uint16_t bits, bool on) {
    for (int32_t i = 0; i < count; ++i)
        if (sprites[i]) sprites[i]->setFlag(bits, on);
}

void adjustColor(Sprite* const* sprites, int32_t count, float hue, float saturation, float brightness) {
    for (int32_t i = 0; i < count; ++i)
        if (SSISpriteColorMatrix* matrix = sprites[i] ? sprites[i]->getColorMatrixShaderInfo() : nullptr)
            matrix->adjustColor(hue, saturation, brightness);
}

}  // namespace part_sprites
