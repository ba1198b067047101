/*
 * Registers the engine's Lua exports first, then those of the game's model.
 */
#include "tests/support/lua/model_interface.h"

#include "ZEVEngine/native/lua/luaZevEngineExport.h"
#include "sources/gameAPI/model_export.h"

namespace support {

void registerModelInterface() {
    luaZevEngineExport::registerAll();
    model_export::registerAll();
}

}  // namespace support
