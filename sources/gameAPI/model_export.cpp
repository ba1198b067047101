/*
 * Registers the model's script exports by calling each export module's own register function,
 * grouped into four runs. The functions keep no state and return nothing, so their whole effect
 * lies in which calls they make and in what order. Some modules are registered in several steps,
 * and the steps of one module may sit in different runs. Adding an export means including its
 * header above and placing its call in the run, and at the position, where its row belongs.
 */
#include "sources/gameAPI/model_export.h"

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
#include "sources/gameAPI/services/services_script_export.h"
#include "sources/gameAPI/video_request_loader/VideoRequestLoaderScriptExport.h"

namespace model_export {

// The calls run strictly from top to bottom, so moving a line moves its rows within the run.
// Nothing remembers that the run was made: a second call makes all its registrations again.
void registerAdvisorsAndShops() {
    premium_advisor_export::exportConstants();
    premium_advisor_export::exportClass();
    units_helper_export::registerAll();
    heroes_helper_export::registerAll();
    techs_helper_export::registerAll();
    resources_shop_export::registerAll();
    // Corporation and tutorial each export two classes through separate calls; a new class in one
    // of these modules needs its own line here, since neither has a registerAll in this run.
    corporation_export::exportInfoClass();
    corporation_export::exportShopClass();
    tutorial_export::exportHelperClass();
    tutorial_export::exportManagerClass();
}

// Mixes modules with a single exportClass and modules that gather their rows behind registerAll,
// such as quests; for the latter, the order inside the module is decided there and not here.
void registerMatchLogsAndRewards() {
    match_logs_helper_export::exportClass();
    match_log_export::exportClass();
    revenge_helper_export::exportClass();
    // Only the class of the player rewards is exported here; the constants of the same module
    // follow in registerExtras, so a caller that needs both has to make both runs.
    player_rewards_export::exportClass();
    events_export::exportClass();
    achievements_export::exportClass();
    quests_export::registerAll();
    player_league_export::exportClass();
}

// The longest run. Modules with two classes, such as ranks, duels and war games, keep their calls
// next to each other, so their rows stay adjacent.
void registerOffersToRecruiting() {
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
}

// Rows added here stay out of the other three runs, so a caller that makes only those does not get
// them.
void registerExtras() {
    surfaces_export::registerAll();
    services_export::registerAll();
    offer_for_advisor_export::exportAll();
    video_ads_export::registerAll();
    // The second half of the player rewards export, whose class comes from
    // registerMatchLogsAndRewards.
    player_rewards_export::exportConstants();
}

}  // namespace model_export
