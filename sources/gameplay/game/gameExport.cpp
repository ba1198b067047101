#include "sources/gameplay/game/gameExport.h"

#include "ZEVEngine/native/lua/luaZevEngineExport.h"
#include "sources/ads/VideoAdsScriptExport.h"
#include "sources/gameAPI/logic/Achievements/AchievementsScriptExport.h"
#include "sources/gameAPI/logic/CorporateWars/CorporateWarsScriptExport.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfoScriptExport.h"
#include "sources/gameAPI/logic/DailyRewards/DailyRewardsScriptExport.h"
#include "sources/gameAPI/logic/Drones/DroneBonusesHelperScriptExport.h"
#include "sources/gameAPI/logic/Duel/DuelScriptExport.h"
#include "sources/gameAPI/logic/Events/EventsScriptExport.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLogScriptExport.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLogsHelperScriptExport.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoostsScriptExport.h"
#include "sources/gameAPI/logic/Missions/MissionsScriptExport.h"
#include "sources/gameAPI/logic/OfferForAdvisor/OfferForAdvisor.h"
#include "sources/gameAPI/logic/OfferForAdvisor/OfferForAdvisorScriptExport.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfoScriptExport.h"
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeagueScriptExport.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewardsScriptExport.h"
#include "sources/gameAPI/logic/Quests/QuestsScriptExport.h"
#include "sources/gameAPI/logic/Ratings/PlayerRankScriptExport.h"
#include "sources/gameAPI/logic/Ratings/RatingsScriptExport.h"
#include "sources/gameAPI/logic/Recruiting/RecruitingScriptExport.h"
#include "sources/gameAPI/logic/Revenge/RevengeHelperScriptExport.h"
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffersScriptExport.h"
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditorScriptExport.h"
#include "sources/gameAPI/logic/Surfaces/SurfacesScriptExport.h"
#include "sources/gameAPI/logic/Tutorial/TutorialScriptExport.h"
#include "sources/gameAPI/logic/Unlocks/UnlocksHelperScriptExport.h"
#include "sources/gameAPI/logic/WarGames/WarGamesScriptExport.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisorScriptExport.h"
#include "sources/gameAPI/logic/heroes/HeroesHelperScriptExport.h"
#include "sources/gameAPI/logic/locked_boxes/LockedBoxScriptExport.h"
#include "sources/gameAPI/logic/locked_boxes/ModulesSupplyPacksShopScriptExport.h"
#include "sources/gameAPI/logic/module_inventory/InventoryScriptExport.h"
#include "sources/gameAPI/logic/modules/ModuleScriptExport.h"
#include "sources/gameAPI/logic/resources/ResourcesShopScriptExport.h"
#include "sources/gameAPI/logic/technology/TechsHelperScriptExport.h"
#include "sources/gameAPI/logic/units/UnitsHelperScriptExport.h"
#include "sources/gameAPI/protocol/ActionScriptExport.h"
#include "sources/gameAPI/protocol/news/NewsScriptExport.h"
#include "sources/gameAPI/services/services_script_export.h"
#include "sources/gameAPI/video_request_loader/VideoRequestLoaderScriptExport.h"
#include "sources/gameplay/UnitPathScriptExport.h"
#include "sources/gameplay/attack/AttackInfoScriptExport.h"
#include "sources/gameplay/attack/AttackListener.h"
#include "sources/gameplay/border/starbase_border.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "sources/gameplay/effects/EffectScriptExport.h"
#include "sources/gameplay/game/TextureModeScriptExport.h"
#include "sources/gameplay/game/game.h"
#include "sources/gameplay/game/game_script_export.h"
#include "sources/gameplay/input/input_manager.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"
#include "sources/gameplay/perf_manager/perf_managerScriptExport.h"
#include "sources/gameplay/techs_logic/TechScriptExport.h"
#include "sources/gameplay/towers_logic/TowerScriptExport.h"
#include "sources/gameplay/update_logic/UpdateLogicScriptExport.h"
#include "sources/tools/GameAccountScriptExport.h"
#include "sources/tools/SoundScriptExport.h"
#include "sources/tools/ToolsScriptExport.h"
#include "sources/tools/lua_support/base_exports/BuildingBasesScriptExport.h"
#include "sources/tools/lua_support/base_exports/DecorationScriptExport.h"
#include "sources/tools/lua_support/base_exports/GarbageScriptExport.h"
#include "sources/tools/lua_support/base_exports/ShieldScriptExport.h"
#include "sources/tools/lua_support/base_exports/StarBaseHelperScriptExport.h"
#include "sources/tools/lua_support/base_exports/StarBaseScriptExport.h"
#include "sources/tools/lua_support/building_classes/BuildingClassesScriptExport.h"
#include "sources/tools/lua_support/game_constants/gameConstants.h"
#include "sources/tools/lua_support/type_names/TypeNamesScriptExport.h"

namespace game_export {

void registerAll(const UpperRows& upper) {
    static bool registered = false;
    if (registered) return;
    registered = true;
    luaZevEngineExport::registerAll();

    // Tools.
    tools_export::exportTimeAndSpriteFunctions();
    tools_export::exportAnimationFunctions();
    tools_export::exportConfigConstants();
    tools_export::exportQueryFunctions();

    // Map objects and their logics.
    scene_object_export::exportPositionClass();
    update_logic_export::exportUnitClasses();
    tech_export::exportBaseClass();
    update_logic_export::exportEntityAndBuildingClasses();
    tower_export::exportClasses();
    tech_export::exportClasses();
    scene_object_export::exportObjectClass({
        {"createDronUpdateLogic", luaMethod<&update_logic_export::createDronUpdateLogic>},
        {"createUnitUpdateLogic", luaMethod<&update_logic_export::createUnitUpdateLogic>},
        {"createHeroUpdateLogic", luaMethod<&update_logic_export::createHeroUpdateLogic>},
        {"createBuildingUpdateLogic", luaMethod<&update_logic_export::createBuildingUpdateLogic>},
        {"createTimedEventsUpdater", luaMethod<&update_logic_export::createTimedEventsUpdater>},
        {"createGatlingUpdateLogic", luaMethod<&tower_export::createGatlingUpdateLogic>},
        {"createPlasmaUpdateLogic", luaMethod<&tower_export::createPlasmaUpdateLogic>},
        {"createTeslaUpdateLogic", luaMethod<&tower_export::createTeslaUpdateLogic>},
        {"createRocketLauncherUpdateLogic", luaMethod<&tower_export::createRocketLauncherUpdateLogic>},
        {"createMultiRocketUpdateLogic", luaMethod<&tower_export::createMultiRocketUpdateLogic>},
        {"createAntiAirUpdateLogic", luaMethod<&tower_export::createAntiAirUpdateLogic>},
        {"createKineticArmorUpdateLogic", luaMethod<&tech_export::createKineticArmorUpdateLogic>},
        {"createAirStrikeUpdateLogic", luaMethod<&tech_export::createAirStrikeUpdateLogic>},
        {"createEarthquakeUpdateLogic", luaMethod<&tech_export::createEarthquakeUpdateLogic>},
        {"createFuryUpdateLogic", luaMethod<&tech_export::createFuryUpdateLogic>},
        {"createEmpStrikeUpdateLogic", luaMethod<&tech_export::createEmpStrikeUpdateLogic>},
        {"createNanoHealUpdateLogic", luaMethod<&tech_export::createNanoHealUpdateLogic>},
        {"createTeleportUpdateLogic", luaMethod<&tech_export::createTeleportUpdateLogic>},
        {"createEnergyShieldUpdateLogic", luaMethod<&tech_export::createEnergyShieldUpdateLogic>},
        {"createDurtyBombUpdateLogic", luaMethod<&tech_export::createDurtyBombUpdateLogic>},
        {"createHackingUpdateLogic", luaMethod<&tech_export::createHackingUpdateLogic>},
    });
    scene_object_export::exportMapFunctions();

    // The star base's own interface: constants, then classes and functions.
    game_constants::registerAll();
    star_base_export::exportClasses();
    star_base_helper_export::exportClass();
    type_names_export::exportFunctions();
    building_export::exportClass();
    building_bases_export::exportClasses();
    building_classes_export::exportAll();
    garbage_export::exportClass();
    decoration_export::exportClass();
    shield_export::exportClass();

    // Advisors, army lookups, shops, corporation and tutorial.
    premium_advisor_export::exportConstants();
    premium_advisor_export::exportClass();
    units_helper_export::registerAll();
    heroes_helper_export::registerAll();
    techs_helper_export::registerAll();
    resources_shop_export::registerAll();
    corporation_export::exportInfoClass();
    corporation_export::exportShopClass();
    tutorial_export::exportHelperClass();
    tutorial_export::exportManagerClass();
    replay_listener::exportScriptFunctions();

    // Online features.
    match_logs_helper_export::exportClass();
    match_log_export::exportClass();
    revenge_helper_export::exportClass();
    player_rewards_export::exportClass();
    events_export::exportClass();
    achievements_export::exportClass();
    quests_export::registerAll();
    player_league_export::exportClass();
    attack_info_export::exportAll();
    special_offers_export::exportClass();
    player_info_export::exportClass();
    player_rank_export::exportRankClass();
    player_rank_export::exportRatingClass();
    duel_export::exportStateClass();
    duel_export::exportInfoClass();
    war_games_export::exportClass();
    war_games_export::exportAttackInfoClass();
    corporate_wars_export::exportClasses();
    inventory_export::registerAll();
    module_export::registerAll();
    locked_box_export::registerAll();
    supply_packs_export::registerAll();
    drone_bonuses_export::registerAll();
    missions_export::registerAll();
    daily_rewards_export::registerAll();
    unlocks_helper_export::registerAll();
    mini_boosts_export::registerAll();
    action_export::registerAll();
    video_request_loader_export::registerAll();
    star_base_editor_export::registerAll();
    ratings_export::registerAll();
    recruiting_export::registerAll();
    if (upper.popupQueueFunctions) upper.popupQueueFunctions();
    tutorial_export::exportModuleHelperClass();

    // Sound manager, paths, effects, game sounds and music.
    sound_export::exportSoundManagerClass();
    unit_path_export::exportAll();
    effect_export::exportAll();
    camerahlx::exportScriptInterface();
    starbase_border::exportScriptFunctions();
    sound_export::exportMusicManagerClass();

    // News, page and publisher.
    news_export::registerAll();
    if (upper.pageClassAndPublisher) upper.pageClassAndPublisher();

    // The game object's own state.
    game::setDownloadSizeCallbackEnabled(false);
    gameAPI::getOfferForAdvisor();

    // Game session.
    game::exportSessionScriptInterface();

    // Units outside the game's interface proper.
    surfaces_export::registerAll();
    game::exportSessionExtras();
    game_account_export::exportFunctions();
    services_export::registerAll();
    offer_for_advisor_export::exportAll();
    video_ads_export::registerAll();
    player_rewards_export::exportConstants();
    input_manager::exportScriptFunctions();
    perf_manager_export::exportFunctions();
    perf_manager_export::exportConstants();
    texture_mode_export::exportFunctions();
}

}  // namespace game_export
