#include "sources/gameplay/game/gameExport.h"

#include "ZEVEngine/native/lua/luaZevEngineExport.h"
#include "sources/gameplay/game/TextureModeScriptExport.h"
#include "sources/gameplay/game/game_script_export.h"
#include "sources/pages/PageScriptExport.h"
#include "sources/root/root_script_export.h"

namespace game_export {

void registerAll() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    luaZevEngineExport::registerAll();
    page_export::registerAll();
    game::exportSessionScriptInterface();
    root::exportScriptFunctions();
    texture_mode_export::exportFunctions();
}

}  // namespace game_export
