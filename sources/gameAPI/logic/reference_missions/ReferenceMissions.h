#pragma once

#include <cstdint>
#include <string>

// The reference missions of the single-player campaign ("singleplayer01" .. "singleplayer50") and of
// the tutorial ("tutorial01").
namespace gameAPI::reference_missions {

int32_t getNumSinglePlayerMissions();
// Empty, with an assertion, outside 0 .. getNumSinglePlayerMissions() - 1.
std::string getSinglePlayerMissionName(int32_t index);
int32_t getNumTutorialMissions();
std::string getTutorialMissionName(int32_t index);

}  // namespace gameAPI::reference_missions
