/*
 * Turns action numbers into the text names the server knows, using one constant table for each
 * family of actions. A name's position in its table is its action number, so a lookup is an index
 * with a range check, done by nameAt for all the getters. Nothing here changes at run time. The
 * order of entries matters: inserting, removing or moving one gives other numbers a different name
 * without any compile error as long as the table still fits its declared size.
 */
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

// Numbered from 0, so add_building is 0 and building_set_position is 4. More names than the
// declared size would not compile; with fewer, the slots left at the end hold null.
const char* const gStarBaseActionNames[gameAPI::protocol::numStarBaseActions] = {
    "add_building", "building_upgrade_start", "building_upgrade_cancel", "building_upgrade_finish_now",
    "building_set_position", "building_upgrade_force", "building_upgrade_instantly", "mine_collect_resources",
    "enable_boost", "fill_generator", "star_ship_upgrade_start", "star_ship_upgrade_cancel",
    "star_ship_upgrade_finish_now", "star_port_production_add_unit", "star_port_production_remove_unit",
    "star_port_production_finish_now", "star_port_production_force", "unit_research_start",
    "unit_research_cancel", "unit_research_finish_now", "unit_research_instantly", "technology_production_add",
    "technology_production_remove", "technology_production_finish_now", "technology_production_force",
    "technology_research_start", "technology_research_cancel", "technology_research_finish_now",
    "technology_research_instantly", "garbage_remove_start", "garbage_remove_cancel", "garbage_mark_falled",
    "shield_purchase", "buy_crystals", "resource_buy_v2", "decoration_buy", "decoration_sell",
    "decoration_set_position", "decoration_set", "decoration_remove", "set_tutorial_info",
    "tutorial_add_necessary_resources", "remove_building", "set_tutorial_complete", "set_hq_level",
    "buy_adviser_by_crystals", "buy_or_extend_adviser_by_subscription", "financial_adviser_resource_exchange",
    "buy_premium_adviser", "extend_premium_adviser", "achievement_claim_reward", "set_localisation",
    "quest_set_progress", "quest_claim_reward", "quest_set_is_fail", "reward_on_watch_video",
    "reward_for_ad_crystals", "reward_for_ad_antimatter", "reward_for_ad_advisor_time", "apply_war_reward",
    "apply_tournament_reward", "apply_league_tournament_reward", "claim_reward",
    "remove_reinforcements_from_starport", "purchase_background", "set_background_id", "modules_buy_slot",
    "modules_remove_object", "modules_set_player_see", "modules_set_player_see_setup", "modules_enable",
    "module_disable", "modules_delete_object", "set_league_search", "on_new_league_see", "chat_ignore_user",
    "chat_blame_user", "mission_claim_reward", "mission_skip", "mission_player_see", "claim_daily_reward",
    "update_daily_rewards", "chips_buy", "mini_boost_buy", "start_watch_video", "finish_watch_video",
    "disable_watch_video", "garbage_remove_force", "close_rate_window", "set_unlock_state", "buy_corp_crystals",
    "hero_enable_to_attack", "hero_disable_to_attack", "hero_enable_to_defense", "hero_disable_to_defense",
    "ui_action", "remove_phantom_object", "special_offer_player_repeat_see",
};

// This family has its own numbering, even where names repeat: building_set_position is 3 here, 4
// in the star-base table and 0 in the editor table. A number must therefore go to the getter of
// its own family.
const char* const gDeveloperActionNames[gameAPI::protocol::numStarBaseDeveloperActions] = {
    "add_building", "incr_build_level", "decr_build_level", "building_set_position", "remove_building",
    "building_upgrade_finish_now", "add_star_ship", "remove_star_ship", "incr_star_ship_level",
    "decr_star_ship_level", "set_units_count", "star_ship_upgrade_finish_now", "star_port_production_finish_now",
    "incr_units_level", "decr_units_level", "unit_research_finish_now", "add_garbage", "remove_garbage",
    "garbage_set_position", "set_resource", "set_crystals", "set_antimatter", "set_resource_to_mine_build",
    "set_debug_units_count_for_attack", "remove_debug_units_group_for_attack",
    "set_debug_technologies_count_for_attack", "remove_debug_technologies_group_for_attack", "set_player_name",
    "add_decoration", "remove_decoration", "decoration_set_position", "adviser_enable_or_extend",
    "adviser_set_duration", "adviser_set_exp", "adviser_disable", "adviser_clear", "drop_epic_state",
};

// The numbers run from 0 to 5: decoration_set_position is 4, and asking for 6 gives null.
const char* const gEditorActionNames[gameAPI::protocol::numStarBaseEditorActions] = {
    "building_set_position", "building_remove_position", "remove_all_positions",
    "reset_positions",       "decoration_set_position",  "decoration_remove_position",
};

// Here building_hit is 5 and additional_units_spawn is 7; the joined text at the end is a single
// entry, number 9.
const char* const gAttackActionNames[gameAPI::protocol::numAttackActions] = {
    "unit_spawn",          "reinf_spawn",           "merc_spawn",
    "daily_reward_units_spawn", "technology_spawn", "building_hit",
    "attack_progress",     "additional_units_spawn", "hero_spawn",
    // Kept as the server knows it: the hero-damage action's name is this one joined text.
    "hero_damageadditional_units_spawn",
};

// Here set_country_code is 2.
const char* const gMiscellaneousActionNames[gameAPI::protocol::numMiscellaneousActions] = {
    "special_offer_set_player_see", "special_offer_use", "set_country_code", "collect_corporation_join_reward",
};

// Taking the table by reference lets the compiler deduce N from the array itself, so the range
// check cannot drift from the table's size.
template <int32_t N>
const char* nameAt(const char* const (&names)[N], int32_t action) {
    // The number is signed, so both ends are checked: -1 and N give null instead of reading
    // outside the table. An unfilled slot also reads as null.
    return action >= 0 && action < N ? names[action] : nullptr;
}

}  // namespace

namespace gameAPI::protocol {

// The getters return pointers to string literals, which live as long as the program and must not
// be freed. Callers have to expect null for a number outside the family.
const char* getStarBaseActionName(int32_t action) { return nameAt(gStarBaseActionNames, action); }
const char* getDeveloperActionName(int32_t action) { return nameAt(gDeveloperActionNames, action); }
const char* getEditorActionName(int32_t action) { return nameAt(gEditorActionNames, action); }
const char* getAttackActionName(int32_t action) { return nameAt(gAttackActionNames, action); }
const char* getMiscellaneousActionName(int32_t action) { return nameAt(gMiscellaneousActionNames, action); }

}  // namespace gameAPI::protocol
