#pragma once

#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/lua/luaZevExport.h"

ZEV_LUA_CLASS(Material, "Material");
ZEV_LUA_CLASS(Sprite, "Sprite");
ZEV_LUA_POOLED_CLASS(Sprite, Sprite::pool);

// The script class Sprite; its methods join it with the rest of the 2D script interface.
namespace sprite_export {

void exportClass();

}  // namespace sprite_export
