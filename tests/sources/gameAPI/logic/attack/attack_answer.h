#pragma once

// The attack answer of the attack tests: a star port of 20 (uid 70) holding two marines, and a titan mine.

#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "sources/gameAPI/star_base_mode.h"
#include "tests/support/profile_builder/profile_builder.h"

namespace attack_test {

inline support::profile_builder::ProfileData attackAnswer() {
    auto answer = support::profile_builder::answerForMode(gameAPI::modeAttack);
    auto* data = answer.mutable_attack_mode_data();
    auto* port = data->add_star_ports();
    port->set_uid(70);
    port->set_units_capacity(20);
    auto* unit = data->add_units();
    unit->set_type(static_cast<game_logic::units::UnitType>(units::toProto(units::utMarine)));
    unit->set_count(2);
    unit->set_level(1);
    unit->set_star_port_uid(70);
    support::profile_builder::addBuild(answer, gameAPI::Building::btTitanMine, 20, 1, 10, 10);
    return answer;
}

}  // namespace attack_test
