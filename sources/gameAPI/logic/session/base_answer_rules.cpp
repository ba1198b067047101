/*
 * Checks a profile answer against the building rules, the building limits and the map, and returns
 * the first problem as text, or an empty string when there is none. The order matters: the two
 * documents are proved to have content before the later checks read them. Level and map checks
 * apply to each answer, while the building limits apply to the player's own base.
 */
#include "sources/gameAPI/logic/session/base_answer_rules.h"

#include <array>

#include "ZEVEngine/native/common/config.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/logic/map_coords.h"
#include "sources/gameAPI/profile/answer_documents.h"
#include "sources/gameAPI/star_base_mode.h"

namespace {

using gameAPI::Building;
using gameAPI::Decoration;
using gameAPI::Garbage;
using game_logic::profile_data::ProfileData;
using gameAPI::profile::AnswerDocuments;

// A document the base cannot be built without; an empty one names no rule and counts as missing.
std::string missingRules(const AnswerDocuments& documents, ConfigType document, const char* what) {
    plist::Element* root = documents.get(document);
    // The pointer is tested before it is wrapped, so a document that was not delivered and one
    // without content give the same message.
    if (root && plist::Elem(root).getNumElems() > 0) return {};
    return std::string(what) + " ('" + config::getName(document)->name + "') did not load";
}

// A build whose level has no row in its type's table.
std::string levelBeyondTable(const ProfileData& answer, const AnswerDocuments& documents) {
    const plist::Elem rules(documents.get(ctBuildings));
    for (const auto& build : answer.star_base().builds()) {
        const Building::BuildingType type = Building::fromProto(build.type());
        const char* name = Building::getTypeName(type);
        const uint32_t levels = static_cast<uint32_t>(rules.getElem(name).getNumElems());
        // Levels count from 0 and each needs its own row: with 5 rows, level 4 passes and level 5
        // is reported. A type whose table has no rows fails at any level.
        if (build.level() >= levels)
            return "build " + std::to_string(build.uid()) + " of type '" + name + "' has level " +
                   std::to_string(build.level()) + ", its table has " + std::to_string(levels) + " levels";
    }
    return {};
}

// The reason an object's footprint does not lie inside the map, "" when it does.
std::string offTheMap(const char* kind, uint32_t id, const game_logic::common::Position& at, int32_t side) {
    if (protoPosOnMap(at.x(), at.y(), side)) return {};
    return std::string(kind) + " " + std::to_string(id) + " at (" + std::to_string(at.x()) + ", " +
           std::to_string(at.y()) + ") is off the map";
}

// The first reason found is kept and the later objects are skipped, so the message names one
// object, in the order builds, garbage, phantom objects, decorations.
std::string objectOffTheMap(const ProfileData& answer) {
    const auto& base = answer.star_base();
    std::string reason;
    for (const auto& build : base.builds())
        if (reason.empty())
            reason = offTheMap("build", build.uid(), build.position(),
                               Building::getFootprintSize(Building::fromProto(build.type())));
    for (const auto& garbage : base.garbages())
        if (reason.empty()) reason = offTheMap("garbage", garbage.id(), garbage.position(), Garbage::kFootprint);
    // Phantom objects are measured with the garbage footprint; a change to that constant moves
    // both checks.
    for (const auto& phantom : base.phantom_objects())
        if (reason.empty()) reason = offTheMap("phantom object", phantom.id(), phantom.position(), Garbage::kFootprint);
    for (const auto& decoration : base.decorations())
        if (reason.empty())
            reason = offTheMap("decoration", decoration.id(), decoration.position(),
                               Decoration::getSize(Decoration::typeFromProto(decoration.type())));
    return reason;
}

// The headquarters' level; -1 without one.
int32_t headquartersLevel(const ProfileData& answer) {
    // The first headquarters in the list decides; a second one would not be looked at.
    for (const auto& build : answer.star_base().builds())
        if (build.type() == Building::toProto(Building::btHeadquarters)) return static_cast<int32_t>(build.level());
    return -1;
}

// The type's limit at the level; -1 when the rules name none.
int32_t limitOf(const AnswerDocuments& documents, Building::BuildingType type, int32_t hqLevel) {
    // The headquarters level is used directly as the row index, so level 3 reads element 3 of the
    // type's list. It must not be negative, which the caller ensures. A missing list or row gives
    // -1, meaning no limit.
    const plist::Elem limits = plist::Elem(documents.get(ctBuildingLimits)).getElem(Building::getTypeName(type));
    const plist::Elem limit = limits.isValid() ? limits.getElemByIndex(hqLevel) : plist::Elem();
    return limit.isValid() ? limit.getInt(-1) : -1;
}

}  // namespace

namespace gameAPI::session {

// Callers should treat an empty result as acceptance and anything else as a message describing the
// refusal.
std::string checkBaseAnswerRules(const ProfileData& answer, const profile::AnswerDocuments& documents) {
    std::string reason = missingRules(documents, ctBuildings, "the building rules");
    if (reason.empty()) reason = missingRules(documents, ctBuildingLimits, "the building limits");
    if (reason.empty()) reason = levelBeyondTable(answer, documents);
    if (reason.empty()) reason = objectOffTheMap(answer);
    if (!reason.empty()) return reason;
    // Limits bind the player's own base; an epic base is built beyond them on purpose.
    const bool ownBase = static_cast<int32_t>(answer.mode()) - 1 == gameAPI::modeOwn;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test: "EpicBase7" matches, "MyEpicBase" does not.
    const bool epicBase = answer.player_id().rfind("EpicBase", 0) == 0;
    const int32_t hqLevel = headquartersLevel(answer);
    // Without a headquarters there is no level to look a limit up by, so such a base passes.
    if (!ownBase || epicBase || hqLevel < 0) return {};
    std::array<int32_t, Building::numBuildingTypes> counts{};
    for (const auto& build : answer.star_base().builds()) {
        const int32_t wire = build.type();
        // Wire types start at 1. The range is tested before the conversion so that an unknown type
        // cannot index outside the array; such a build is left out of the counts.
        if (wire >= 1 && wire <= Building::numBuildingTypes) ++counts[size_t(Building::fromProto(wire))];
    }
    for (int32_t type = 0; type < Building::numBuildingTypes; ++type) {
        const auto buildingType = static_cast<Building::BuildingType>(type);
        const int32_t limit = limitOf(documents, buildingType, hqLevel);
        // A limit of 0 forbids the type, while a negative one leaves it unlimited. With a limit of
        // 2, two builds pass and a third is reported. If several types exceed their limits, the
        // one lowest in the enum is named.
        if (limit >= 0 && counts[size_t(type)] > limit)
            return std::to_string(counts[size_t(type)]) + " builds of type '" + Building::getTypeName(buildingType) +
                   "', the limit at headquarters level " + std::to_string(hqLevel) + " is " + std::to_string(limit);
    }
    return {};
}

}  // namespace gameAPI::session
