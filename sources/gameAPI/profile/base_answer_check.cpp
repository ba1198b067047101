#include "sources/gameAPI/profile/base_answer_check.h"

#include <array>
#include <cstdio>
#include <unordered_set>

#include "ZEVEngine/native/common/config.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/star_base_mode.h"

namespace {

using gameAPI::Building;
using game_logic::profile_data::ProfileData;

template <typename... Args>
std::string format(const char* text, Args... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), text, args...);
    return buffer;
}

// The headquarters' level; -1 without one.
int32_t headquartersLevel(const ProfileData& answer) {
    for (const auto& build : answer.star_base().builds())
        if (build.type() == Building::toProto(Building::btHeadquarters)) return static_cast<int32_t>(build.level());
    return -1;
}

// The type's limit at the level; -1 when the rules name none.
int32_t limitOf(Building::BuildingType type, int32_t hqLevel) {
    const plist::Elem limits = plist::Elem(config::get(ctBuildingLimits)).getElem(Building::getTypeName(type));
    const plist::Elem limit = limits.isValid() ? limits.getElemByIndex(hqLevel) : plist::Elem();
    return limit.isValid() ? limit.getInt(-1) : -1;
}

}  // namespace

namespace gameAPI::profile {

std::string checkBaseAnswerShape(const ProfileData& answer) {
    const auto& base = answer.star_base();
    std::unordered_set<uint32_t> uids;
    for (const auto& build : base.builds())
        if (!uids.insert(build.uid()).second) return format("two builds share the UID %u", build.uid());
    const int64_t objects = int64_t(base.builds_size()) + base.garbages_size() + base.decorations_size();
    if (objects > game_queues::kObjectsQueueDesc.capacity)
        return format("%lld objects, the scene has room for %u", static_cast<long long>(objects),
                      game_queues::kObjectsQueueDesc.capacity);
    return {};
}

std::string checkBaseAnswerRules(const ProfileData& answer) {
    if (!config::get(ctBuildings))
        return format("the building rules ('%s') did not load", config::getName(ctBuildings)->name);
    // Limits bind the player's own base; an epic base is built beyond them on purpose.
    const bool ownBase = static_cast<int32_t>(answer.mode()) - 1 == gameAPI::modeOwn;
    const bool epicBase = answer.player_id().rfind("EpicBase", 0) == 0;
    const int32_t hqLevel = headquartersLevel(answer);
    if (!ownBase || epicBase || hqLevel < 0) return {};
    std::array<int32_t, Building::numBuildingTypes> counts{};
    for (const auto& build : answer.star_base().builds()) {
        const int32_t wire = build.type();
        if (wire >= 1 && wire <= Building::numBuildingTypes) ++counts[size_t(Building::fromProto(wire))];
    }
    for (int32_t type = 0; type < Building::numBuildingTypes; ++type) {
        const auto buildingType = static_cast<Building::BuildingType>(type);
        const int32_t limit = limitOf(buildingType, hqLevel);
        if (limit >= 0 && counts[size_t(type)] > limit)
            return format("%d builds of type '%s', the limit at headquarters level %d is %d", counts[size_t(type)],
                          Building::getTypeName(buildingType), hqLevel, limit);
    }
    return {};
}

}  // namespace gameAPI::profile
