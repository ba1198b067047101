/*
 * Makes a sprite and puts it in its place in one step. Each public function obtains its sprite
 * from a named material, a frame storage or a rendered text, and then passes it to one common
 * helper that aligns it, positions it and sets its flags. Both text variants meet in
 * createTextImpl, which takes the text untyped along with a flag for its width. Any failure on the
 * way returns null before the placing.
 */
#include "ZEVEngine/native/graphics/2d/placed_sprites.h"

#include <string>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/tools/utf8.h"

namespace placed_sprites {

namespace {

// Needs the final size, so it runs after creation. With x 100 and a width of 40, afRight puts the
// left edge at 60 and afCenterX at 80. If both flags of an axis are set, the edge wins over the
// centre.
void place(Sprite* sprite, float x, float y, uint16_t spriteFlags, uint32_t alignFlags) {
    if (alignFlags & afRight) {
        x -= sprite->getWidth();
    } else if (alignFlags & afCenterX) {
        x -= sprite->getWidth() / 2;
    }
    if (alignFlags & afBottom) {
        y -= sprite->getHeight();
    } else if (alignFlags & afCenterY) {
        y -= sprite->getHeight() / 2;
    }
    sprite->setPosition(x, y);
    sprite->setFlags(spriteFlags);
}

// A null text gives an empty string. Each code point takes at most the four bytes of the buffer,
// and utf8_encode returns how many it used.
std::string utf8Of(const uint32_t* text) {
    std::string result;
    for (; text && *text; ++text) {
        char bytes[4];
        result.append(bytes, utf8_encode(*text, bytes));
    }
    return result;
}

// `logText` is the text as UTF-8, for the failure line.
Sprite* createTextImpl(const void* text, bool wide, const std::string& logText, const TextValues& values,
                       int32_t layer, float x, float y, uint16_t spriteFlags, const char* fontName, int32_t fontSize,
                       uint32_t color, uint32_t alignFlags) {
    Material* material = Material::createMaterialWithText(text, wide, values.maxWidth, fontName, fontSize, color,
                                                          values.underline, values.maxHeight, values.flags);
    if (!material) {
        ZEV_LOG_ERROR("could not render text '%s' with fontName '%s'\n", logText.c_str(), fontName ? fontName : "");
        return nullptr;
    }
    Sprite* sprite = Sprite::create(material, layer);
    // Released before the null check, so the reference is given up on the failure path as well.
    material->release();  // the sprite holds its own reference
    if (!sprite) {
        ZEV_ASSERT(sprite);
        return nullptr;
    }
    place(sprite, x, y, spriteFlags, alignFlags);
    return sprite;
}

}  // namespace

Sprite* createSprite(const char* materialName, int32_t layer, float x, float y, uint16_t spriteFlags,
                     uint32_t alignFlags, bool ignoreAssert) {
    Material* mat = Material::get(materialName);
    if (!mat) {
        ZEV_LOG_INFO("could not get material %s from atlas\n", materialName ? materialName : "");
        ZEV_ASSERT(mat || ignoreAssert);
        return nullptr;
    }
    Sprite* sprite = Sprite::create(mat, layer);
    if (!sprite) {
        ZEV_ASSERT(sprite || ignoreAssert);
        return nullptr;
    }
    place(sprite, x, y, spriteFlags, alignFlags);
    return sprite;
}

AnimSprite* createAnimSprite(int32_t frameStorage, int32_t layer, float x, float y, uint16_t spriteFlags,
                             uint32_t alignFlags, bool ignoreAssert) {
    AnimSprite* sprite = AnimSprite::create(frameStorage, layer);
    if (!sprite) {
        ZEV_ASSERT(sprite || ignoreAssert);
        return nullptr;
    }
    place(sprite, x, y, spriteFlags, alignFlags);
    return sprite;
}

Sprite* createText(const char* text, const TextValues& values, int32_t layer, float x, float y, uint16_t spriteFlags,
                   const char* fontName, int32_t fontSize, uint32_t color, uint32_t alignFlags) {
    // The log text falls back to "" because a std::string must not be built from null.
    return createTextImpl(text, false, text ? text : "", values, layer, x, y, spriteFlags, fontName, fontSize, color,
                          alignFlags);
}

Sprite* createText(const uint32_t* text, const TextValues& values, int32_t layer, float x, float y,
                   uint16_t spriteFlags, const char* fontName, int32_t fontSize, uint32_t color, uint32_t alignFlags) {
    // The UTF-8 copy is made on every call, though only the failure line reads it.
    return createTextImpl(text, true, utf8Of(text), values, layer, x, y, spriteFlags, fontName, fontSize, color,
                          alignFlags);
}

}  // namespace placed_sprites
