/*
 * Binds two argument-free TextureMode queries to script names; each call reads the loader's
 * current flag, not a stored copy.
 */
#include "sources/gameplay/game/TextureModeScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameplay/game/TextureMode.h"

namespace texture_mode_export {

void exportFunctions() {
    luaExportFunctions({
        {"TextureMode_need2xUI", luaFunction<&TextureMode::need2xUI>},
        {"TextureMode_canUse05x", luaFunction<&TextureMode::canUse05x>},
    });
}

}  // namespace texture_mode_export
