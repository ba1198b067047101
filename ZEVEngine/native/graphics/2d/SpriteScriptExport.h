#pragma once

#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/lua/luaZevExport.h"

ZEV_LUA_CLASS(Material, "Material");
ZEV_LUA_CLASS(Sprite, "Sprite");
ZEV_POOLED_CLASS(Sprite, Sprite::pool);
ZEV_LUA_DERIVED_CLASS(AnimSprite, Sprite, "AnimSprite");
ZEV_POOLED_CLASS(AnimSprite, AnimSprite::pool);

// The script classes Sprite and AnimSprite (their shared methods written once); they join the rest of the 2D
// script interface.
namespace sprite_export {

void exportClass();
void exportAnimClass();
// Bytes a sprite over a material of its own (a rendered text) takes: the sprite, the material and its image.
uint64_t ownMaterialSpriteBytes(const Sprite* sprite);

}  // namespace sprite_export
