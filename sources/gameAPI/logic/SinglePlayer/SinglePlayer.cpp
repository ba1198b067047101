/*
 * Copies the company missions of a profile answer into a fixed array and answers questions about
 * them by index. load() must run first for the list to hold anything, and the getters all check
 * their index through getMission(). The reference mission names are made from the index alone and
 * do not depend on what was loaded.
 */
#include "sources/gameAPI/logic/SinglePlayer/SinglePlayer.h"

#include <algorithm>
#include <cstdio>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace gameAPI {

namespace {

template <class Resources>
void fillResources(const Resources& list, int32_t (&amounts)[resources::numResourceTypes]) {
    for (const auto& resource : list) {
        const resources::ResourceType type = resources::fromProto(resource.type());
        // Types outside the table are skipped, counts above INT32_MAX are clamped, and a type
        // listed twice keeps its last count.
        if (type >= 0 && type < resources::numResourceTypes)
            amounts[type] = static_cast<int32_t>(std::min<uint32_t>(resource.count(), INT32_MAX));
    }
}

}  // namespace

bool SinglePlayer::load(const game_logic::profile_data::ProfileData& info) {
    if (!mStarBase) {
        __zev_assert(__FILE__, __LINE__, "info && mStarBase");
        return false;
    }
    for (const auto& source : info.company_missions()) {
        // Once the array is full the remaining missions are dropped, yet load() still answers
        // true.
        if (!mMissions.canAdd()) {
            ZEV_ASSERT(mMissions.canAdd());
            break;
        }
        Mission* mission = mMissions.add();
        *mission = Mission{};
        // Names longer than 31 bytes are cut.
        mission->name = SimpleString<32>(source.name().c_str(),
                                         static_cast<uint32_t>(std::min<size_t>(source.name().size(), 31)));
        mission->played = source.played();
        mission->numStars = static_cast<int32_t>(std::min<uint32_t>(source.num_stars(), INT32_MAX));
        fillResources(source.resources_2(), mission->resources2);
        fillResources(source.resources_3(), mission->resources3);
        if (source.has_number_6()) {
            mission->value6 = source.number_6();
            // With number 6 at 40, a number 7 of 1 gives 40 here and a 0 gives 0; number 7 without
            // number 6 is ignored.
            if (source.has_number_7()) mission->value6Flagged = source.number_7() != 0 ? source.number_6() : 0;
        }
    }
    return true;
}

const SinglePlayer::Mission* SinglePlayer::getMission(int32_t index) const {
    if (index < 0 || index >= getNumMissions()) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mMissions.size()");
        return nullptr;
    }
    return &mMissions[static_cast<uint32_t>(index)];
}

bool SinglePlayer::isMissionPlayed(int32_t index) const {
    const Mission* mission = getMission(index);
    return mission && mission->played;
}

int32_t SinglePlayer::getMissionNumStars(int32_t index) const {
    const Mission* mission = getMission(index);
    return mission ? mission->numStars : -1;
}

const char* SinglePlayer::getInfo_getReferenceMissionName(int32_t index) {
    if (index < 0 || index >= kReferenceMissions) {
        ZEV_ASSERT(index >= 0 && index < getInfo_getReferenceNumMissions());
        return "";
    }
    static char name[32];
    // Index 0 gives "singleplayer01". The buffer is shared, so the next call overwrites the name a
    // caller still holds.
    std::snprintf(name, sizeof(name), "singleplayer%02d", index + 1);
    return name;
}

}  // namespace gameAPI
