/*
 * Answers the attack requests with one fixed base and accepts whatever the client reports back.
 * Search and preview share attackBaseAnswer, which builds the whole profile afresh on each
 * request, while enter, finish and apply_actions go through acceptAndName, which prints the batch
 * and returns an empty success. Nothing is kept between requests, so an attack's outcome has no
 * effect on the next base sent.
 */
#include "tools/test_game_server/attack_answers.h"

#include <cstdio>
#include <tuple>
#include <vector>

#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/heroes.pb.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "sources/gameAPI/protocol/proto/user_actions.pb.h"
#include "sources/gameAPI/star_base_mode.h"
#include "tests/support/profile_builder/profile_builder.h"
#include "tools/test_game_server/star_base_answers.h"

namespace test_game_server {

namespace {

using gameAPI::Building;
namespace builder = support::profile_builder;

constexpr const char* kAttackPath = "proto_gs_api/star_base/attack/";
// Ties the army to its port: the port and the marine group both carry this uid. It lies outside
// the fixture's 1 to 9 and the walls' 20 to 31, so it clashes with no building.
constexpr uint32_t kStarPortUid = 70;
// Used both as the port's capacity and as the number of marines, so the one group fills the port
// exactly.
constexpr uint32_t kArmySize = 30;
constexpr uint32_t kStored = 8000;

// (type, uid, level, corner cell)
const std::vector<std::tuple<int32_t, uint32_t, uint32_t, int32_t, int32_t>> kFixture = {
    {Building::btHeadquarters, 1, 3, 38, 38},       {Building::btTitanStorage, 2, 2, 30, 40},
    {Building::btEnergyStorage, 3, 2, 48, 40},      {Building::btTitanMine, 4, 2, 38, 30},
    {Building::btEnergyGenerator, 5, 1, 38, 48},    {Building::btGattlingTower, 6, 2, 32, 32},
    {Building::btRocketLauncher, 7, 2, 48, 32},     {Building::btTeslaTower, 8, 1, 32, 49},
    {Building::btPlasmaTower, 9, 1, 49, 50},
};

// What the client sent, one line: the request's action and its user actions.
gs_protocol::Response acceptAndName(const support::RecordedRequest& request, const char* what) {
    std::printf("attack %s\n%s", what, describeBatch(request).c_str());
    // Standard output is buffered when it goes to a pipe or a file, so without the flush the line
    // would show up late.
    std::fflush(stdout);
    return support::GameServer::success("");
}

}  // namespace

gs_protocol::Response attackBaseAnswer(const support::RecordedRequest&) {
    builder::ProfileData answer = builder::answerForMode(gameAPI::modeAttack);
    // Drops any buildings the mode's answer starts with, so the base holds just the fixture and
    // the walls.
    answer.mutable_star_base()->clear_builds();
    for (const auto& [type, uid, level, x, y] : kFixture) {
        game_logic::builds::Build* build = builder::addBuild(answer, type, uid, level, x, y);
        // Storage and mine are filled alike, 8000 titan in uid 2 and in uid 4; the next test does
        // the same with energy for uids 3 and 5.
        if (type == Building::btTitanStorage || type == Building::btTitanMine)
            builder::addStored(build, game_logic::resources::TITAN, kStored);
        if (type == Building::btEnergyStorage || type == Building::btEnergyGenerator)
            builder::addStored(build, game_logic::resources::ENERGY, kStored);
    }
    // Two rows of six walls, two cells apart: x runs from 34 to 44, with y 27 for the first six
    // and 46 for the rest. For i = 7 that gives uid 27 at (36, 46).
    for (uint32_t i = 0; i < 12; ++i) builder::addBuild(answer, Building::btWall, 20 + i, 2, 34 + 2 * (i % 6), i < 6 ? 27 : 46);
    // The attacker's own unlocks travel with the base, as with the own base.
    builder::addAllUnlocks(answer.mutable_player_info());
    auto* data = answer.mutable_attack_mode_data();
    data->set_timer_enabled(true);
    auto* port = data->add_star_ports();
    port->set_uid(kStarPortUid);
    port->set_units_capacity(kArmySize);
    auto* unit = data->add_units();
    unit->set_type(static_cast<game_logic::units::UnitType>(units::toProto(units::utMarine)));
    unit->set_count(kArmySize);
    unit->set_level(1);
    unit->set_star_port_uid(kStarPortUid);
    auto* hero = data->add_heroes();
    hero->set_hero_type(static_cast<game_logic::heroes::HeroType>(1));
    hero->set_level(2);
    hero->set_enable_to_attack(true);
    std::printf("attack base sent\n");
    std::fflush(stdout);
    return support::GameServer::success(builder::serialise(answer));
}

void addAttackAnswers(support::GameServer& server) {
    const std::string path = kAttackPath;
    server.setAnswerer(path + "search", &attackBaseAnswer);
    server.setAnswerer(path + "preview", &attackBaseAnswer);
    server.setAnswerer(path + "enter", [](const support::RecordedRequest& request) {
        return acceptAndName(request, "started");
    });
    server.setAnswerer(path + "finish", [](const support::RecordedRequest& request) {
        return acceptAndName(request, "finished");
    });
    server.setAnswerer(path + "apply_actions", [](const support::RecordedRequest& request) {
        return acceptAndName(request, "actions");
    });
}

}  // namespace test_game_server
