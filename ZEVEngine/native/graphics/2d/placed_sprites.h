#pragma once

#include <cstdint>

class AnimSprite;
class Sprite;

// Sprites made and placed in one call: over a named material, over a frame storage, or over a rendered text.
// The alignment flags tell which point of the sprite the position names: 2 right edge, else 16 centre (x);
// 8 far edge, else 32 centre (y); none: the top-left corner.
namespace placed_sprites {

enum AlignFlags : uint32_t {
    afRight = 2,
    afBottom = 8,
    afCenterX = 16,
    afCenterY = 32,
};

// The rendering values of a text sprite, as Material::createMaterialWithText takes them.
struct TextValues {
    int32_t maxWidth = 0;
    int32_t underline = 0;
    int32_t maxHeight = 0;
    uint32_t flags = 0;
};

// Null, logged, when the material is unknown or the pool is full; the assertion unless ignoreAssert is set.
Sprite* createSprite(const char* materialName, int32_t layer, float x, float y, uint16_t spriteFlags,
                     uint32_t alignFlags, bool ignoreAssert = false);
AnimSprite* createAnimSprite(int32_t frameStorage, int32_t layer, float x, float y, uint16_t spriteFlags,
                             uint32_t alignFlags, bool ignoreAssert = false);
// Null, logged, when the text cannot be rendered. The sprite holds the text's material; the caller holds none.
Sprite* createText(const char* text, const TextValues& values, int32_t layer, float x, float y, uint16_t spriteFlags,
                   const char* fontName, int32_t fontSize, uint32_t color, uint32_t alignFlags);
// The same for zero-terminated 32-bit code points.
Sprite* createText(const uint32_t* text, const TextValues& values, int32_t layer, float x, float y,
                   uint16_t spriteFlags, const char* fontName, int32_t fontSize, uint32_t color, uint32_t alignFlags);

}  // namespace placed_sprites
