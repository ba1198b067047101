#include "sources/gameplay/game/gameExport.h"

#include "ZEVEngine/native/lua/luaZevEngineExport.h"
#include "sources/gameAPI/logic/attack/AttackInfoScriptExport.h"
#include "sources/gameplay/UnitPathScriptExport.h"
#include "sources/gameplay/game/TextureModeScriptExport.h"
#include "sources/gameplay/game/game_script_export.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"
#include "sources/pages/PageScriptExport.h"
#include "sources/root/root_script_export.h"

namespace game_export {

void registerAll() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    luaZevEngineExport::registerAll();
    scene_object_export::exportPositionClass();
    scene_object_export::exportObjectClass({});
    scene_object_export::exportMapFunctions();
    attack_info_export::exportAll();
    unit_path_export::exportAll();
    page_export::registerAll();
    game::exportSessionScriptInterface();
    root::exportScriptFunctions();
    texture_mode_export::exportFunctions();
}

}  // namespace game_export
