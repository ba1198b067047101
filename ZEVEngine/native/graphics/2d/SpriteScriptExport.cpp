#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"

namespace sprite_export {

void exportClass() { luaExportClass<Sprite>({}); }

}  // namespace sprite_export
