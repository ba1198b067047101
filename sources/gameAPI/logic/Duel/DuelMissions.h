#pragma once

#include <cstdint>

namespace gameAPI {
class StarBase;
}

// Progress that duels and the duel tournament report to the base's daily missions.
namespace duel_missions {

void report(gameAPI::StarBase& base, int32_t missionType, int32_t value);

}  // namespace duel_missions
