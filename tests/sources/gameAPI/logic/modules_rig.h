/*
 * Supplies the input of the module tests in two forms: the text of a configuration document whose
 * numbers follow from tier and level, and protobuf records filled from short literals.
 * playerModules turns each ModuleFixture into a record through fillModule, and addBox can then
 * append boxes to the same message. Types and tiers are given in the game's numbering from 0 and
 * shifted by one for the record, while attributes are given in the record's own numbering. The
 * functions keep no state, so a test can combine them freely.
 */
#pragma once

// Module records and a "modules" document for the module, locked-box, inventory and tower tests.

#include <initializer_list>
#include <string>

#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/protocol/proto/modules.pb.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {

using gameAPI::Module;

// Level n of tier t has attack 10 * t + n, health 20, personal bonus 5 * t + n; sale prices 100 * t + n.
// Rare chests hold three items guaranteeing simple, rare and legendary; the legendary chest holds one item
// without any tier; simple chests are missing.
inline std::string modulesDocumentBody(int32_t maxLevel = 9) {
    std::string stats = "<key>module_stat</key><array>";
    // Rows exist for levels 0 to 9 whatever maxLevel says, so a larger maximum changes one number
    // and adds no values.
    for (int level = 0; level <= Module::POTENTIAL_MAX_LEVEL; ++level) {
        stats += "<dict>";
        // The stat keys count tiers from 1, while the prices below count from 0. A rare module,
        // tier 1, at level 4 thus has attack 24 from tier2_attack and sale price 104. No range
        // value is written, which a test uses as a missing value.
        for (int tier = 1; tier <= 3; ++tier) {
            const std::string prefix = "<key>tier" + std::to_string(tier) + "_";
            stats += prefix + "attack</key><integer>" + std::to_string(10 * tier + level) + "</integer>";
            stats += prefix + "health</key><integer>20</integer>";
            stats += prefix + "personal_bonus</key><integer>" + std::to_string(5 * tier + level) + "</integer>";
        }
        stats += "</dict>";
    }
    stats += "</array>";
    std::string prices = "<key>module_sale_price</key><dict>";
    for (int tier = 0; tier < 3; ++tier) {
        // Prices are grouped by tier name, and the position in each array is the level.
        prices += "<key>" + std::string(Module::getTierName(tier)) + "</key><array>";
        for (int level = 0; level <= Module::POTENTIAL_MAX_LEVEL; ++level)
            prices += "<integer>" + std::to_string(100 * tier + level) + "</integer>";
        prices += "</array>";
    }
    prices += "</dict>";
    return stats + prices + "<key>module_max_level</key><integer>" + std::to_string(maxLevel) +
           "</integer>"
           "<key>buy_slot_price_crystals</key><integer>30</integer>"
           "<key>unlock_simple_box_crystals_price</key><integer>10</integer>"
           "<key>unlock_rare_box_crystals_price</key><integer>50</integer>"
           "<key>unlock_legendary_box_crystals_price</key><integer>0</integer>"
           "<key>locked_box_sale_price</key><dict><key>rare</key><integer>7</integer></dict>"
           "<key>chests_content</key><dict>"
           "<key>rare</key><array><dict><key>simple</key><integer>1</integer></dict>"
           "<dict><key>simple</key><integer>0</integer><key>rare</key><integer>1</integer></dict>"
           "<dict><key>legendary</key><integer>2</integer></dict></array>"
           "<key>legendary</key><array><dict><key>simple</key><integer>0</integer></dict></array>"
           "</dict>";
}

// One module in a literal. The trailing members have defaults, so a test can stop after the level.
struct ModuleFixture {
    uint32_t uid;
    int32_t type;
    int32_t tier;
    uint32_t level;
    // In the record's numbering, one above the Module constant: 1 is aDamage and 7 is aBonus. The
    // list doesn't own its elements, so a fixture is meant to be used up in the call it is written
    // in.
    std::initializer_list<int32_t> attributes = {Module::aDamage + 1};
    bool active = false;
    bool temporary = false;
    // Ends up as is_require_user_action in the record.
    bool blocked = false;
};

// Expects a fresh record, because attributes are appended to those already there. Type 34 is
// stored as 35, and tier 0 as 1. The seen marks and the personal bonus aren't touched; a test sets
// them afterwards.
inline void fillModule(game_logic::modules::Module* record, const ModuleFixture& fixture) {
    record->set_uid(fixture.uid);
    record->set_module_type(static_cast<game_logic::modules::ModuleType>(fixture.type + 1));
    record->set_tier_type(static_cast<game_logic::modules::TierType>(fixture.tier + 1));
    record->set_level(fixture.level);
    for (int32_t attribute : fixture.attributes)
        record->add_attributes(static_cast<game_logic::modules::ModuleAttribute>(attribute));
    record->set_is_active(fixture.active);
    record->set_is_in_temporary_slot(fixture.temporary);
    record->set_is_require_user_action(fixture.blocked);
}

inline void addBox(game_logic::modules::PlayerModules& modules, uint32_t uid, int32_t tier, bool blocked = false) {
    auto* box = modules.add_locked_boxes();
    box->set_uid(uid);
    box->set_tier_type(static_cast<game_logic::modules::TierType>(tier + 1));
    // One guaranteed tier is enough to keep a loaded box from taking its tiers from the document's
    // chest contents.
    box->add_guarantee_item_tiers(game_logic::modules::simple);
    box->set_is_require_user_action(blocked);
}

inline game_logic::modules::PlayerModules playerModules(uint32_t slots, std::initializer_list<ModuleFixture> list) {
    game_logic::modules::PlayerModules modules;
    modules.set_marker(1);
    modules.set_num_slots(slots);
    // The records keep the order of the list, which decides the place of modules equal in tier and
    // level.
    for (const ModuleFixture& fixture : list) fillModule(modules.add_modules(), fixture);
    return modules;
}

}  // namespace star_base_test
