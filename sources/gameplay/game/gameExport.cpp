#include "sources/gameplay/game/gameExport.h"

#include "ZEVEngine/native/lua/luaZevEngineExport.h"
#include "sources/gameAPI/logic/Drones/DroneBonusesHelperScriptExport.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoostsScriptExport.h"
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditorScriptExport.h"
#include "sources/gameAPI/logic/Surfaces/SurfacesScriptExport.h"
#include "sources/gameAPI/logic/Unlocks/UnlocksHelperScriptExport.h"
#include "sources/gameAPI/logic/attack/AttackInfoScriptExport.h"
#include "sources/gameAPI/logic/heroes/HeroesHelperScriptExport.h"
#include "sources/gameAPI/logic/locked_boxes/LockedBoxScriptExport.h"
#include "sources/gameAPI/logic/locked_boxes/ModulesSupplyPacksShopScriptExport.h"
#include "sources/gameAPI/logic/module_inventory/InventoryScriptExport.h"
#include "sources/gameAPI/logic/modules/ModuleScriptExport.h"
#include "sources/gameAPI/logic/resources/ResourcesShopScriptExport.h"
#include "sources/gameAPI/logic/technology/TechsHelperScriptExport.h"
#include "sources/gameAPI/logic/units/UnitsHelperScriptExport.h"
#include "sources/gameAPI/protocol/ActionScriptExport.h"
#include "sources/gameAPI/services/services_script_export.h"
#include "sources/gameAPI/video_request_loader/VideoRequestLoaderScriptExport.h"
#include "sources/gameplay/UnitPathScriptExport.h"
#include "sources/gameplay/border/starbase_border.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "sources/gameplay/effects/EffectScriptExport.h"
#include "sources/gameplay/game/TextureModeScriptExport.h"
#include "sources/gameplay/game/game_script_export.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"
#include "sources/gameplay/placement_rects/WallsHelperScriptExport.h"
#include "sources/pages/PageScriptExport.h"
#include "sources/pages/popupQueueScriptExport.h"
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
    units_helper_export::registerAll();
    heroes_helper_export::registerAll();
    techs_helper_export::registerAll();
    resources_shop_export::registerAll();
    attack_info_export::exportAll();
    inventory_export::registerAll();
    module_export::registerAll();
    locked_box_export::registerAll();
    supply_packs_export::registerAll();
    drone_bonuses_export::registerAll();
    unlocks_helper_export::registerAll();
    mini_boosts_export::registerAll();
    action_export::registerAll();
    video_request_loader_export::registerAll();
    star_base_editor_export::registerAll();
    popup_queue_export::registerAll();
    unit_path_export::exportAll();
    effect_export::exportAll();
    camerahlx::exportScriptInterface();
    starbase_border::exportScriptFunctions();
    walls_helper_export::exportClass();
    page_export::registerAll();
    surfaces_export::registerAll();
    game::exportSessionScriptInterface();
    root::exportScriptFunctions();
    services_export::registerAll();
    texture_mode_export::exportFunctions();
}

}  // namespace game_export
