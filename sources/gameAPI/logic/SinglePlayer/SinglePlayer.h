#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "sources/gameAPI/logic/resources/resources.h"

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {

class StarBase;

// The company missions the server lists for a base: each with its played flag, stars and resources.
class SinglePlayer {
public:
    static constexpr uint32_t kMaxMissions = 64;
    static constexpr int32_t kReferenceMissions = 50;

    struct Mission {
        SimpleString<32> name;
        bool played = false;
        int32_t numStars = 0;
        int32_t resources2[resources::numResourceTypes] = {};
        int32_t resources3[resources::numResourceTypes] = {};
        uint32_t value6 = 0;
        uint32_t value6Flagged = 0;
    };

    explicit SinglePlayer(StarBase* starBase) : mStarBase(starBase) {}

    // Appends the answer's missions, at most kMaxMissions in all.
    bool load(const game_logic::profile_data::ProfileData& info);
    int32_t getNumMissions() const { return static_cast<int32_t>(mMissions.size()); }
    // Null (with an assertion) for an index out of range.
    const Mission* getMission(int32_t index) const;
    bool isMissionPlayed(int32_t index) const;
    // -1 for an index out of range.
    int32_t getMissionNumStars(int32_t index) const;

    static int32_t getInfo_getReferenceNumMissions() { return kReferenceMissions; }
    // "singleplayer01" to "singleplayer50"; empty (with an assertion) out of range.
    static const char* getInfo_getReferenceMissionName(int32_t index);

private:
    StarBase* mStarBase;
    SimpleArray<Mission, kMaxMissions> mMissions;
};

}  // namespace gameAPI
