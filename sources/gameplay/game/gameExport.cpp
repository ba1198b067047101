#include "sources/gameplay/game/gameExport.h"

#include "ZEVEngine/native/lua/luaZevEngineExport.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfoScriptExport.h"
#include "sources/gameAPI/logic/OfferForAdvisor/OfferForAdvisorScriptExport.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfoScriptExport.h"
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeagueScriptExport.h"
#include "sources/gameAPI/logic/Ratings/PlayerRankScriptExport.h"
#include "sources/gameAPI/logic/Surfaces/SurfacesScriptExport.h"
#include "sources/gameAPI/logic/Tutorial/TutorialScriptExport.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisorScriptExport.h"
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
    premium_advisor_export::exportConstants();
    premium_advisor_export::exportClass();
    corporation_export::exportInfoClass();
    corporation_export::exportShopClass();
    tutorial_export::exportHelperClass();
    tutorial_export::exportManagerClass();
    player_league_export::exportClass();
    player_info_export::exportClass();
    player_rank_export::exportRankClass();
    player_rank_export::exportRatingClass();
    offer_for_advisor_export::exportAll();
    page_export::registerAll();
    surfaces_export::registerAll();
    game::exportSessionScriptInterface();
    root::exportScriptFunctions();
    services_export::registerAll();
    texture_mode_export::exportFunctions();
}

}  // namespace game_export
