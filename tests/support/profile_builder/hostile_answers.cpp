/*
 * Each builder takes a fresh sampleOwnBase, changes it and packs the serialised result as a
 * successful answer, so the rest of the base stays as in the sample. notAStarBase is the exception
 * and sends bytes of its own.
 */
#include "tests/support/profile_builder/hostile_answers.h"

#include <limits>

#include "sources/gameAPI/logic/buildings/Building.h"
#include "tests/support/game_server/game_server.h"
#include "tests/support/profile_builder/profile_builder.h"

namespace support::hostile_answers {

namespace {

using gameAPI::Building;
using namespace support::profile_builder;

constexpr uint32_t kWalls = 150000;

gs_protocol::Response answer(const ProfileData& base) { return GameServer::success(serialise(base)); }

}  // namespace

gs_protocol::Response duplicateBuildUids() {
    ProfileData base = sampleOwnBase();
    // UID 50 already belongs to the sample's first tower, whose upgrade is running.
    addBuild(base, Building::btGattlingTower, 50, 1, 70, 70);
    return answer(base);
}

gs_protocol::Response buildsBeyondTheirLimit() {
    ProfileData base = sampleOwnBase();
    // UID 499 is unused in the sample, whose own headquarters (UID 1) stays in place beside this
    // one.
    addBuild(base, Building::btHeadquarters, 499, 1, 70, 70);
    return answer(base);
}

gs_protocol::Response objectsBeyondTheQueue() {
    ProfileData base = sampleOwnBase();
    // Corners run through an 80 by 80 grid and repeat after 6400 walls; UIDs run from 1000 to
    // 150999, clear of the sample's and below the last object UID set afterwards.
    for (uint32_t i = 0; i < kWalls; ++i)
        addBuild(base, Building::btWall, 1000 + i, 1, static_cast<int32_t>(i % 80), static_cast<int32_t>(i / 80 % 80));
    base.mutable_star_base()->set_last_object_uid(1000 + kWalls);
    return answer(base);
}

gs_protocol::Response levelBeyondItsTable() {
    ProfileData base = sampleOwnBase();
    addBuild(base, Building::btGattlingTower, 499, 0xFFFFFFFFu, 70, 70);
    return answer(base);
}

gs_protocol::Response buildOffTheMap() {
    ProfileData base = sampleOwnBase();
    addBuild(base, Building::btWall, 499, 1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return answer(base);
}

gs_protocol::Response garbageOffTheMap() {
    ProfileData base = sampleOwnBase();
    base.mutable_star_base()->mutable_garbages(0)->mutable_position()->set_x(std::numeric_limits<int32_t>::max());
    return answer(base);
}

gs_protocol::Response reinforcementsBeyondACount() {
    ProfileData base = sampleOwnBase();
    addBuild(base, Building::btCorporateHQ, 95, 1, 66, 40);
    // Each count fits a signed 32-bit integer, whose limit is 2147483647, but the sum of
    // 4000000000 does not.
    for (int i = 0; i < 2; ++i) {
        auto* unit = base.add_reinforcements();
        unit->set_type(game_logic::units::SPACE_MARINE);
        unit->set_level(99);
        unit->set_count(2000000000u);
    }
    return answer(base);
}

gs_protocol::Response notAStarBase() { return GameServer::success("\x07 not a profile"); }

}  // namespace support::hostile_answers
