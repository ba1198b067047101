#pragma once

#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/lua/luaZevExport.h"

ZEV_LUA_CLASS(Texture, "Texture");

namespace engine_export {

// The scripts' materials, textures and atlases.
void exportMaterials();

}  // namespace engine_export
