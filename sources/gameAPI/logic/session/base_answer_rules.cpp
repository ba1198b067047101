#include "sources/gameAPI/logic/session/base_answer_rules.h"

#include <array>

#include "ZEVEngine/native/common/config.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/profile/answer_documents.h"
#include "sources/gameAPI/star_base_mode.h"

namespace {

using gameAPI::Building;
using game_logic::profile_data::ProfileData;

// The headquarters' level; -1 without one.
int32_t headquartersLevel(const ProfileData& answer) {
    for (const auto& build : answer.star_base().builds())
        if (build.type() == Building::toProto(Building::btHeadquarters)) return static_cast<int32_t>(build.level());
    return -1;
}

// The type's limit at the level; -1 when the rules name none.
int32_t limitOf(const gameAPI::profile::AnswerDocuments& documents, Building::BuildingType type, int32_t hqLevel) {
    const plist::Elem limits = plist::Elem(documents.get(ctBuildingLimits)).getElem(Building::getTypeName(type));
    const plist::Elem limit = limits.isValid() ? limits.getElemByIndex(hqLevel) : plist::Elem();
    return limit.isValid() ? limit.getInt(-1) : -1;
}

}  // namespace

namespace gameAPI::session {

std::string checkBaseAnswerRules(const ProfileData& answer, const profile::AnswerDocuments& documents) {
    if (!documents.get(ctBuildings))
        return std::string("the building rules ('") + config::getName(ctBuildings)->name + "') did not load";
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
        const int32_t limit = limitOf(documents, buildingType, hqLevel);
        if (limit >= 0 && counts[size_t(type)] > limit)
            return std::to_string(counts[size_t(type)]) + " builds of type '" + Building::getTypeName(buildingType) +
                   "', the limit at headquarters level " + std::to_string(hqLevel) + " is " + std::to_string(limit);
    }
    return {};
}

}  // namespace gameAPI::session
