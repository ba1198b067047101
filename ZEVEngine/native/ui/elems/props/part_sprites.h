#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"

class Material;

// Sprites over private copies of materials, whose texture edges a property may cut without touching the shared
// material.
namespace part_sprites {

// A copy of the named material, or null for a null or unknown name. The caller owns the copy's reference.
Material* privateCopy(const char* name);
// Sets the copy's texture rectangle.
void cut(Sprite* sprite, float uMin, float vMin, float uMax, float vMax);
// Removes the sprite if it still stands, and lets go of it.
void remove(lifetime::TrackedRef<Sprite>& sprite);
void setVisible(Sprite* const* sprites, int32_t count, bool visible);
void setAlpha(Sprite* const* sprites, int32_t count, float alpha);
void setColor(Sprite* const* sprites, int32_t count, uint32_t argb, float alpha);
void setFlag(Sprite* const* sprites, int32_t count, uint16_t bits, bool on);
void adjustColor(Sprite* const* sprites, int32_t count, float hue, float saturation, float brightness);

}  // namespace part_sprites
