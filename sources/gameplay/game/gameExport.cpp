#include "sources/gameplay/game/gameExport.h"

#include "ZEVEngine/native/lua/luaZevEngineExport.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLogScriptExport.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLogsHelperScriptExport.h"
#include "sources/gameAPI/logic/Revenge/RevengeHelperScriptExport.h"
#include "sources/gameAPI/logic/Surfaces/SurfacesScriptExport.h"
#include "sources/gameAPI/logic/attack/AttackInfoScriptExport.h"
#include "sources/gameAPI/services/services_script_export.h"
#include "sources/gameplay/UnitPathScriptExport.h"
#include "sources/gameplay/border/starbase_border.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "sources/gameplay/effects/EffectScriptExport.h"
#include "sources/gameplay/game/TextureModeScriptExport.h"
#include "sources/gameplay/game/game_script_export.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"
#include "sources/gameplay/placement_rects/WallsHelperScriptExport.h"
#include "sources/pages/PageScriptExport.h"
#include "sources/root/root_script_export.h"
#include "sources/tools/lua_support/base_exports/BuildingBasesScriptExport.h"
#include "sources/tools/lua_support/base_exports/DecorationScriptExport.h"
#include "sources/tools/lua_support/base_exports/GarbageScriptExport.h"
#include "sources/tools/lua_support/base_exports/ShieldScriptExport.h"
#include "sources/tools/lua_support/base_exports/StarBaseHelperScriptExport.h"
#include "sources/tools/lua_support/base_exports/StarBaseScriptExport.h"

namespace game_export {

void registerAll() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    luaZevEngineExport::registerAll();
    scene_object_export::exportPositionClass();
    scene_object_export::exportObjectClass({});
    scene_object_export::exportMapFunctions();
    match_logs_helper_export::exportClass();
    match_log_export::exportClass();
    revenge_helper_export::exportClass();
    attack_info_export::exportAll();
    unit_path_export::exportAll();
    effect_export::exportAll();
    camerahlx::exportScriptInterface();
    starbase_border::exportScriptFunctions();
    star_base_export::exportClasses();
    star_base_helper_export::exportClass();
    building_export::exportClass();
    building_bases_export::exportClasses();
    walls_helper_export::exportClass();
    garbage_export::exportClass();
    decoration_export::exportClass();
    shield_export::exportClass();
    page_export::registerAll();
    surfaces_export::registerAll();
    game::exportSessionScriptInterface();
    root::exportScriptFunctions();
    services_export::registerAll();
    texture_mode_export::exportFunctions();
}

}  // namespace game_export
