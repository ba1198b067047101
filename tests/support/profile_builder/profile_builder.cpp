/*
 * Puts together the profile answers that the tests feed to the game. answerForMode makes the
 * smallest one, a level 1 headquarters plus the data its mode calls for, and the add functions
 * append to an answer or message passed in. The sample and the largest base start from it and
 * replace its builds; busyOwnBase in turn extends the sample. UIDs tie the parts together, as
 * upgrades name their drones and findBuild looks builds up by them, so a new object needs a UID
 * not yet in use. serialise turns the finished answer into bytes.
 */
#include "tests/support/profile_builder/profile_builder.h"

#include <utility>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/plist.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/decorations.pb.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "sources/gameAPI/star_base_mode.h"

namespace support::profile_builder {

namespace {

using gameAPI::Building;

void fillPlayer(game_logic::player_info::PlayerInfo* info, const char* name) {
    info->set_player_name(name);
    info->set_exp(40);
    info->set_rank(12);
    info->set_trophies(850);
    info->set_is_tutorial(false);
    info->set_crystals(1200);
    info->set_antimatter(60);
    info->set_selected_country_code("DE");
}

// The building zone in protocol cells: a square's corner from the first, its far side before the end.
constexpr int32_t kZoneFirstCell = 4;
// The comparison with this end is strict: a square of side 2 has its last corner at 73, as 73 + 2
// is below 76 and 74 + 2 is not.
constexpr int32_t kZoneEndCell = 76;
// The sample bases' decorations are flags.
constexpr int32_t kFlagFootprint = 2;

// Whether the square of the side at the corner stays clear of every object of the base.
bool isClear(const game_logic::profile_data::StarBase& base, int32_t x, int32_t y, int32_t side) {
    // Two squares are apart when, on either axis, one ends where the other begins or earlier.
    // Touching is allowed: side 2 at x = 10 is clear of an object at x = 12.
    const auto apart = [&](const auto& position, int32_t other) {
        return x + side <= position.x() || position.x() + other <= x || y + side <= position.y() ||
               position.y() + other <= y;
    };
    for (const auto& build : base.builds()) {
        const auto type = static_cast<Building::BuildingType>(build.type() - 1);
        if (!apart(build.position(), Building::getFootprintSize(type))) return false;
    }
    for (const auto& garbage : base.garbages())
        if (!apart(garbage.position(), gameAPI::Garbage::kFootprint)) return false;
    for (const auto& decoration : base.decorations())
        if (!apart(decoration.position(), kFlagFootprint)) return false;
    return true;
}

// The first clear square of the side in the zone, row by row from the given corner on.
std::pair<int32_t, int32_t> nextClearCorner(const ProfileData& answer, int32_t side, std::pair<int32_t, int32_t> from) {
    // Only the first row starts at the given column, later rows at the zone's first cell: from
    // (20, 4) the search tries row 4 from x = 20 on, then row 5 from x = 4.
    for (int32_t y = from.second; y + side < kZoneEndCell; ++y) {
        for (int32_t x = y == from.second ? from.first : kZoneFirstCell; x + side < kZoneEndCell; ++x)
            if (isClear(answer.star_base(), x, y, side)) return {x, y};
    }
    return {-1, -1};
}

}  // namespace

// Protocol build types lie one above the game's, so type 0 travels as 1. Comparisons with
// build.type() have to go through this shift too.
int32_t wireType(int32_t buildingType) { return buildingType + 1; }

void addStored(game_logic::builds::Build* build, game_logic::resources::ResourcesType type, uint32_t count) {
    auto* resource = build->add_resources();
    resource->set_type(type);
    resource->set_count(count);
}

// Returns the first match, or null if there is none. The pointer refers into the answer, which
// keeps ownership, and must not outlive it or a clearing of its builds.
game_logic::builds::Build* findBuild(ProfileData& answer, uint32_t uid) {
    for (auto& build : *answer.mutable_star_base()->mutable_builds())
        if (build.uid() == uid) return &build;
    return nullptr;
}

ProfileData answerForMode(int32_t mode) {
    ProfileData answer;
    answer.set_player_id(mode == gameAPI::modeOwn ? "player-0001" : "player-0002");
    answer.set_mode(static_cast<game_logic::profile_data::ModeType>(mode + 1));
    fillPlayer(answer.mutable_player_info(), "Nomad");
    answer.mutable_star_base()->set_last_object_uid(100);
    addBuild(answer, Building::btHeadquarters, 1, 1, 38, 38);
    switch (mode) {
        case gameAPI::modeGuest:
            fillPlayer(answer.mutable_guest_mode_data()->mutable_visitor_info(), "Host");
            break;
        case gameAPI::modeReplay:
            answer.mutable_replay_mode_data()->set_attack_log(std::string("\x01\x02\x03", 3));
            answer.mutable_replay_mode_data()->set_match_type(game_logic::pvp_match::MatchType(1));
            // A replay also needs the attacker, so it goes on into the attack case and ends up
            // with both blocks of data.
            [[fallthrough]];
        case gameAPI::modeAttack: {
            auto* attack = answer.mutable_attack_mode_data();
            fillPlayer(attack->mutable_attacker_info(), "Raider");
            attack->set_hq_level(1);
            break;
        }
        case gameAPI::modeEditor:
            answer.add_star_base_presets();
            break;
        default:
            break;
    }
    return answer;
}

// Neither the UID nor the position is checked, which lets hostile_answers build duplicates and
// off-map objects with it. The returned pointer stays owned by the answer and is there for adding
// resources, boosts or upgrades.
game_logic::builds::Build* addBuild(ProfileData& answer, int32_t buildingType, uint32_t uid, uint32_t level,
                                    int32_t x, int32_t y) {
    auto* build = answer.mutable_star_base()->add_builds();
    build->set_uid(uid);
    build->mutable_position()->set_x(x);
    build->mutable_position()->set_y(y);
    build->set_type(static_cast<game_logic::builds::BuildType>(wireType(buildingType)));
    build->set_value_4(0);
    build->set_level(level);
    build->set_health_percent(100.0f);
    return build;
}

// Times are a span already passed and the whole length, so 600 of 3600 leaves 3000. A drone UID of
// 0 stands for no drone and leaves the field unset.
void addUpgrade(game_logic::builds::Build* build, uint32_t passed, uint32_t total, uint32_t droneUid) {
    auto* data = build->mutable_upgrade_process()->mutable_process_data();
    data->set_passed_time(passed);
    data->set_total_time(total);
    data->set_value_4(0);
    if (droneUid != 0) data->set_drone_id(droneUid);
}

game_logic::missions::MissionLevel* addMission(MissionList* list, int32_t level, int32_t type, uint32_t counter,
                                               uint32_t required, uint32_t reward) {
    auto* entry = list->Add();
    entry->set_level(static_cast<game_logic::missions::MissionLevelType>(level));
    entry->set_reward(reward);
    entry->mutable_mission()->set_mission_type(static_cast<game_logic::missions::MissionType>(type));
    entry->mutable_mission()->set_counter(counter);
    entry->mutable_mission()->set_required_count(required);
    return entry;
}

void addUnlock(game_logic::player_info::PlayerInfo* info, int32_t type, int32_t state) {
    auto* unlock = info->add_unlocks();
    unlock->set_type(static_cast<game_logic::unlocks::UnlockType>(type));
    unlock->set_state(static_cast<game_logic::unlocks::UnlockState>(state));
}

void addAllUnlocks(game_logic::player_info::PlayerInfo* info) {
    // MAIN .. HEROES: most open, ratings in their introduction, editor and heroes still locked.
    const int32_t states[] = {3, 3, 3, 3, 3, 2, 3, 3, 3, 3, 2, 1, 3, 1, 1, 1};
    // Types count from 1 and the array from 0, so type 6 reads states[5], which is 2. The array
    // has to keep one value per type up to the loop's bound.
    for (int32_t type = 1; type <= 16; ++type) addUnlock(info, type, states[type - 1]);
}

ProfileData sampleOwnBase() {
    ProfileData answer = answerForMode(gameAPI::modeOwn);
    auto* base = answer.mutable_star_base();
    // Drops the level 1 headquarters of answerForMode, which would otherwise share UID 1 with the
    // level 5 one added below.
    base->clear_builds();
    // Above the UIDs given out below, the highest of which is 403.
    base->set_last_object_uid(500);
    base->set_next_action_index(77);
    using B = Building;
    addBuild(answer, B::btHeadquarters, 1, 5, 38, 38);
    for (uint32_t i = 0; i < 3; ++i) addBuild(answer, B::btDronPod, 10 + i, 1, 19, 40 + 5 * i);
    const game_logic::resources::ResourcesType titan = game_logic::resources::TITAN;
    const game_logic::resources::ResourcesType energy = game_logic::resources::ENERGY;
    for (uint32_t i = 0; i < 2; ++i) {
        addStored(addBuild(answer, B::btTitanStorage, 20 + i, 4, 10 + 7 * i, 10), titan, 70000);
        addStored(addBuild(answer, B::btEnergyStorage, 22 + i, 4, 10 + 7 * i, 18), energy, 65000);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        addStored(addBuild(answer, B::btTitanMine, 30 + i, 4, 50 + 7 * i, 10), titan, 1200);
        addStored(addBuild(answer, B::btEnergyGenerator, 33 + i, 4, 50 + 7 * i, 18), energy, 900);
    }
    addBuild(answer, B::btStarPort, 40, 4, 26, 26);
    addBuild(answer, B::btCommandCenter, 41, 2, 36, 26);
    addBuild(answer, B::btAcademy, 42, 3, 44, 26);
    addBuild(answer, B::btMachineShop, 43, 1, 52, 26);
    for (uint32_t i = 0; i < 4; ++i) addBuild(answer, B::btGattlingTower, 50 + i, 4, 30 + 5 * i, 50);
    for (uint32_t i = 0; i < 2; ++i) addBuild(answer, B::btRocketLauncher, 54 + i, 3, 30 + 5 * i, 55);
    addBuild(answer, B::btAntiAircraftTower, 56, 2, 45, 55);
    addBuild(answer, B::btTeslaTower, 57, 1, 50, 55);
    // Two rows of walls, side by side (a wall takes two cells), clear of the towers.
    for (uint32_t i = 0; i < 50; ++i) addBuild(answer, B::btWall, 100 + i, 3, 24 + 2 * (i % 25), 46 + 16 * (i / 25));
    addBuild(answer, B::btHeroPad, 60, 1, 60, 40);
    // Running upgrades: a tower and a storage, each with a pod's drone.
    addUpgrade(findBuild(answer, 50), 600, 3600, 10);
    // 10 and 11 are the UIDs of the first two drone pods, which leaves the third without a job.
    // findBuild must succeed here, so these UIDs have to match the builds added above.
    addUpgrade(findBuild(answer, 20), 120, 7200, 11);
    auto* boost = findBuild(answer, 30)->mutable_boost();
    boost->set_value_1(1);
    boost->set_time(86400);
    boost->set_passed_time(3600);
    boost->set_coef(2.0f);
    for (uint32_t i = 0; i < 6; ++i) {
        auto* garbage = base->add_garbages();
        garbage->set_id(300 + i);
        garbage->mutable_position()->set_x(5 + 10 * i);
        garbage->mutable_position()->set_y(73);
        garbage->set_type(game_logic::garbage::GarbageType(1 + i % 3));
        garbage->set_sprite(i);
        garbage->set_decal(0);
        garbage->set_fallen(false);
        garbage->set_crystals_count(i % 2);
    }
    // isClear counts each decoration as kFlagFootprint cells wide, so a larger kind placed here
    // would make it report occupied squares as clear.
    for (uint32_t i = 0; i < 4; ++i) {
        auto* decoration = base->add_decorations();
        decoration->set_id(400 + i);
        decoration->mutable_position()->set_x(70);
        decoration->mutable_position()->set_y(5 + 3 * i);
        decoration->set_type(game_logic::decorations::DecorationType(1 + i));
    }
    auto* shield = answer.add_shields();
    shield->set_type(game_logic::shield::ShieldType(1));
    shield->set_active(true);
    shield->set_passed_time(3600);
    shield->set_time(86400);
    auto* miniBoost = answer.add_mini_boosts();
    miniBoost->set_mini_boost_type(game_logic::mini_boosts::MiniBoostType(3));
    miniBoost->set_level(1);
    miniBoost->set_value(10);
    miniBoost->set_end_timestamp(2000000000u);
    addAllUnlocks(answer.mutable_player_info());
    auto* event = answer.add_events();
    event->set_type("attack");
    event->set_time(1700000000u);
    event->set_action("open_logs");
    answer.mutable_settings()->set_language(game_logic::settings::lEnglish);
    return answer;
}

ProfileData busyOwnBase(uint32_t serverStart) {
    ProfileData answer = sampleOwnBase();
    using B = Building;
    constexpr uint32_t kDay = 86400;
    // Thirty more mines of each kind on the clear squares, every other one boosted for part of the day.
    std::pair<int32_t, int32_t> corner{kZoneFirstCell, kZoneFirstCell};
    for (uint32_t i = 0; i < 60; ++i) {
        const int32_t type = i % 2 ? B::btEnergyGenerator : B::btTitanMine;
        // From the second round on, the search resumes at a corner that the mine just added now
        // covers, so it moves on without going over the earlier squares again.
        corner = nextClearCorner(answer, Building::getFootprintSize(static_cast<B::BuildingType>(type)), corner);
        auto* mine = addBuild(answer, type, 600 + i, 1 + i % 9, corner.first, corner.second);
        // Remainders 0 and 1 get a boost, 2 and 3 none. As the kinds alternate with i, this gives
        // each kind 15 boosted mines out of its 30.
        if (i % 4 > 1) continue;
        auto* boost = mine->mutable_boost();
        boost->set_value_1(1);
        boost->set_time(kDay);
        boost->set_passed_time(kDay - 1800 * (i + 1));
        boost->set_coef(2.0f);
    }
    // Upgrades without drones until the base runs 128 processes, ending one after another through the day.
    uint32_t processes = 0;
    // A mine counts as a process of its own, on top of its upgrade if it has one. Here that makes
    // 66 mines and 2 upgrades, 68 in all.
    for (const auto& build : answer.star_base().builds())
        processes += (build.has_upgrade_process() ? 1 : 0) + (build.type() == wireType(B::btTitanMine) ||
                                                              build.type() == wireType(B::btEnergyGenerator));
    uint32_t n = 0;
    for (auto& build : *answer.mutable_star_base()->mutable_builds()) {
        if (processes >= 128) break;
        if (build.has_upgrade_process() || build.type() == wireType(B::btDronPod)) continue;
        // Upgrade n takes 1400 * n seconds. With 60 to add, the last one takes 84000, still within
        // a day of 86400.
        addUpgrade(&build, 0, 1400 * ++n, 0);
        ++processes;
    }
    // Removes the sample's own mini boost, so that the answer ends up with exactly 32.
    answer.clear_mini_boosts();
    for (uint32_t i = 0; i < 32; ++i) {
        auto* boost = answer.add_mini_boosts();
        boost->set_mini_boost_type(game_logic::mini_boosts::MiniBoostType(1 + i % 23));
        boost->set_level(0);
        boost->set_value(10);
        boost->set_end_timestamp(serverStart + 2700 * (i + 1));
    }
    for (uint32_t i = 0; i < 32; ++i) {
        auto* drone = answer.add_additional_drones();
        drone->set_uid(900 + i);
        // Each drone ends 600 seconds before the mini boost of the same index: the first at 2100
        // after the start, the last at 85800.
        drone->set_end_time(serverStart + 2700 * (i + 1) - 600);
    }
    return answer;
}

ProfileData largestBase() {
    ProfileData answer = answerForMode(gameAPI::modeOwn);
    auto* base = answer.mutable_star_base();
    base->clear_builds();
    plist::Elem limits(config::get(ctBuildingLimits));
    plist::Elem levels(config::get(ctBuildings));
    // The index of the last headquarters entry, used below to pick each type's limit at that
    // level.
    const int32_t maxHq = levels.getElem("headquarters").getNumElems() - 1;
    uint32_t uid = 1;
    int32_t cell = 0;
    for (int32_t type = 0; type < Building::numBuildingTypes; ++type) {
        const char* name = Building::getTypeName(static_cast<Building::BuildingType>(type));
        const int32_t count = limits.getElem(name).getElemByIndex(maxHq).getInt(0);
        const int32_t maxLevel = levels.getElem(name).getNumElems() - 1;
        for (int32_t i = 0; i < count; ++i, ++cell) {
            // Corners lie on a grid of 40 columns, two cells apart, and cell counts on across the
            // types: cell 41 gives (4, 4). Footprints play no part.
            auto* build = addBuild(answer, type, uid++, static_cast<uint32_t>(maxLevel), 2 + (cell % 40) * 2,
                                   2 + (cell / 40) * 2);
            if (type == Building::btTitanStorage || type == Building::btHeadquarters)
                addStored(build, game_logic::resources::TITAN, 100000);
        }
    }
    base->set_last_object_uid(uid + 1000);
    addAllUnlocks(answer.mutable_player_info());
    return answer;
}

std::string serialise(const ProfileData& answer) { return answer.SerializeAsString(); }

}  // namespace support::profile_builder
