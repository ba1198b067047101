/*
 * Implements the star base's developer-mode edits: adding and removing objects, setting resource
 * amounts, and sending the result. A typical method checks the mode, changes the local state and
 * queues a developer action describing the change. Creation makes the object first, because the
 * action carries its uid; removal queues first, because the uid is read from an object about to
 * end. dev_saveChanges then flushes what has been queued.
 */
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/logic/map_coords.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::protocol::ActionParam;

// Codes for addDeveloperAction alone. The same numbers can occur in other queues with another
// meaning, as 36 does for selling a decoration.
constexpr int32_t kAddBuilding = 0;
constexpr int32_t kRemoveBuilding = 4;
constexpr int32_t kAddGarbage = 16;
constexpr int32_t kRemoveGarbage = 17;
constexpr int32_t kSetResource = 19;
constexpr int32_t kSetCrystals = 20;
constexpr int32_t kSetAntimatter = 21;
constexpr int32_t kAddDecoration = 28;
constexpr int32_t kRemoveDecoration = 29;
constexpr int32_t kDropEpicState = 36;

// Folds the mode check and the null check into one assertion, whose text is the condition as the
// caller would write it. Methods without an object argument pass true.
bool developerOnly(bool developer, bool objectPresent, const char* assertion) {
    if (developer && objectPresent) return true;
    __zev_assert(__FILE__, __LINE__, assertion);
    return false;
}

void queueRemoval(int32_t action, int32_t uid) {
    const ActionParam param = ActionParam::makeInt("objUID", uid);
    gameAPI::protocol::addDeveloperAction(action, &param, 1);
}

void queueCount(int32_t action, int32_t count) {
    const ActionParam param = ActionParam::makeInt("count", count);
    gameAPI::protocol::addDeveloperAction(action, &param, 1);
}

}  // namespace

namespace gameAPI {

Building* StarBase::dev_buildingCreate(Building::BuildingType type, const Vec2& cell) {
    if (!developerOnly(isDeveloper(), true, "isDeveloper()")) return nullptr;
    // When no building can be made, null is returned and nothing is queued, so no action refers to
    // an object that does not exist.
    Building* building = Building::createNew(type, this, cell);
    if (!building) return nullptr;
    const ActionParam params[] = {ActionParam::makeInt("objUID", building->getUID()),
                                  ActionParam::makeInt("type", Building::toProto(type)),
                                  ActionParam::makeInt("x", mapCoordToProto(cell.x)),
                                  ActionParam::makeInt("y", mapCoordToProto(cell.y))};
    protocol::addDeveloperAction(kAddBuilding, params, 4);
    return building;
}

bool StarBase::dev_buildingRemove(Building* building) {
    if (!developerOnly(isDeveloper(), building != nullptr, "isDeveloper() && building")) return false;
    // The headquarters is refused even in developer mode, before anything is queued.
    if (building->getBuildingType() == Building::btHeadquarters) {
        __zev_assert(__FILE__, __LINE__, "!\"Nobody can create or remove headquaters!\"");
        return false;
    }
    queueRemoval(kRemoveBuilding, building->getUID());
    // Ends the building after the action has taken its uid; the pointer should not be used by the
    // caller from here on.
    lifetime::end(building);
    return true;
}

// A full list gives null without an assertion, unlike a call outside developer mode.
Garbage* StarBase::dev_garbageCreate(int32_t garbageType, const Vec2& position) {
    if (!developerOnly(isDeveloper(), true, "isDeveloper()")) return nullptr;
    if (!mGarbages.canAdd()) return nullptr;
    Garbage* garbage = Garbage::create(garbageType, this, position);
    if (!garbage) return nullptr;
    // The crystal count is read back from the new garbage, so the action reports what the created
    // object really holds.
    const ActionParam params[] = {ActionParam::makeInt("objUID", garbage->getUID()),
                                  ActionParam::makeInt("garbage_type", Garbage::typeToProto(garbageType)),
                                  ActionParam::makeInt("x", mapCoordToProto(position.x)),
                                  ActionParam::makeInt("y", mapCoordToProto(position.y)),
                                  ActionParam::makeBool("player_see", false),
                                  ActionParam::makeInt("crystals_count", garbage->getNumCrystals())};
    protocol::addDeveloperAction(kAddGarbage, params, 6);
    return garbage;
}

bool StarBase::dev_garbageRemove(Garbage* garbage) {
    if (!developerOnly(isDeveloper(), garbage != nullptr, "isDeveloper() && garbage")) return false;
    queueRemoval(kRemoveGarbage, garbage->getUID());
    lifetime::end(garbage);
    return true;
}

// Goes through Decoration::buy, so the headquarters limit and the crystal price apply here as
// well.
Decoration* StarBase::dev_decorationCreate(int32_t decorationType, const Vec2& cell) {
    if (!developerOnly(isDeveloper(), true, "isDeveloper()")) return nullptr;
    if (!mDecorations.canAdd()) return nullptr;
    Decoration* decoration = Decoration::buy(decorationType, this, cell);
    if (!decoration) return nullptr;
    const ActionParam params[] = {ActionParam::makeInt("objUID", decoration->getUID()),
                                  ActionParam::makeInt("decoration_type", Decoration::typeToProto(decorationType)),
                                  ActionParam::makeInt("x", mapCoordToProto(cell.x)),
                                  ActionParam::makeInt("y", mapCoordToProto(cell.y))};
    protocol::addDeveloperAction(kAddDecoration, params, 4);
    return decoration;
}

// Ends the decoration directly instead of calling sell(): it works out no refund and queues
// kRemoveDecoration in place of the sale action.
bool StarBase::dev_decorationRemove(Decoration* decoration) {
    if (!developerOnly(isDeveloper(), decoration != nullptr, "isDeveloper() && decoration")) return false;
    queueRemoval(kRemoveDecoration, decoration->getUID());
    lifetime::end(decoration);
    return true;
}

// Sets an amount by applying the difference to the current one. With 300 in store, a count of 500
// stores 200 and a count of 100 spends 200. Antimatter is kept in the player info and is set there
// directly.
bool StarBase::dev_setResource(resources::ResourceType type, int32_t count) {
    if (!developerOnly(isDeveloper(), true, "isDeveloper()")) return false;
    if (type < 0 || type >= resources::numResourceTypes) {
        __zev_assert(__FILE__, __LINE__, "resourceType < numResourceTypes");
        return false;
    }
    if (count < 0) return false;
    const int32_t current = type == resources::rtAntimatter ? getAntimatter() : getResource(type);
    const int32_t difference = count - current;
    bool changed = false;
    if (difference != 0 && type == resources::rtAntimatter) {
        mPlayerInfo->setAntimatter(count);
        changed = true;
    } else if (difference != 0) {
        changed = difference > 0 ? storeResource(type, difference) : spendResource(type, -difference);
    }
    // Carries the target count and not the difference, and is queued even when the two were equal.
    // A false result therefore means the local amount did not change, not that nothing was queued.
    const ActionParam params[] = {ActionParam::makeInt("resource_type", resources::toProto(type)),
                                  ActionParam::makeInt("count", count)};
    protocol::addDeveloperAction(kSetResource, params, 2);
    return changed;
}

// The count is the new total, not an addition. Negative counts are refused without an assertion.
bool StarBase::dev_setCrystals(int32_t count) {
    if (!developerOnly(isDeveloper(), true, "isDeveloper()") || count < 0) return false;
    mPlayerInfo->setCrystals(count);
    queueCount(kSetCrystals, count);
    return true;
}

// Writes the same value as dev_setResource with rtAntimatter, but under its own action code, and
// returns true even if the amount was already the same.
bool StarBase::dev_setAntimatter(int32_t count) {
    if (!developerOnly(isDeveloper(), true, "isDeveloper()") || count < 0) return false;
    mPlayerInfo->setAntimatter(count);
    queueCount(kSetAntimatter, count);
    return true;
}

// The answer is that of flushActions, so false can come from the flush as well as from the mode
// check.
bool StarBase::dev_saveChanges() {
    if (!developerOnly(isDeveloper(), true, "isDeveloper()")) return false;
    return protocol::flushActions(false);
}

// Needs an epic base that has at least one attack counted. It just queues the request, with no
// parameters; mIsEpicBase and mTotalEpicAttacks keep their values here.
bool StarBase::dev_dropEpicState() {
    if (!developerOnly(isDeveloper(), true, "isDeveloper()")) return false;
    if (!mIsEpicBase || mTotalEpicAttacks < 1) return false;
    protocol::addDeveloperAction(kDropEpicState, nullptr, 0);
    return true;
}

}  // namespace gameAPI
