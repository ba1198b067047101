/*
 * Builds the names of the campaign and tutorial missions from an index and a fixed count for each
 * group.
 */
#include "sources/gameAPI/logic/reference_missions/ReferenceMissions.h"

#include <cstdio>

#include "ZEVEngine/native/core/prerequisites.h"

namespace gameAPI::reference_missions {

namespace {

constexpr int32_t kNumSinglePlayerMissions = 50;
constexpr int32_t kNumTutorialMissions = 1;

// Indices start at 0 and names at 1, with two digits: index 0 gives "singleplayer01" and index 49
// gives "singleplayer50". The format must take exactly one int, and the result must fit 31
// characters or it is cut.
std::string missionName(const char* format, int32_t index, int32_t count) {
    if (index < 0 || index >= count) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < getInfo_getReferenceNumMissions()");
        return {};
    }
    char name[32];
    std::snprintf(name, sizeof(name), format, index + 1);
    return name;
}

}  // namespace

int32_t getNumSinglePlayerMissions() { return kNumSinglePlayerMissions; }

std::string getSinglePlayerMissionName(int32_t index) {
    return missionName("singleplayer%02d", index, kNumSinglePlayerMissions);
}

int32_t getNumTutorialMissions() { return kNumTutorialMissions; }

std::string getTutorialMissionName(int32_t index) { return missionName("tutorial%02d", index, kNumTutorialMissions); }

}  // namespace gameAPI::reference_missions
