/*
 * Gives Lua the daily missions in two classes: MissionsHelper hands out the Missions object of the
 * current star base, and Missions carries the readers and actions called on it. Field readers
 * share one template and the rest are thin forwards, so the rules for claims and skips stay in
 * Missions itself.
 */
#include "sources/gameAPI/logic/Missions/MissionsScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"

namespace {

using gameAPI::Missions;
using Entry = Missions::Entry;

// Null while no star base is loaded. The object belongs to the base and ends with it, so a script
// does better to fetch it again than to keep it.
Missions* getMissionsHelper() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getMissions() : nullptr;
}

// An entry's field; 0 (false) for an index not below the count.
template <auto Field>
auto entryValue(Missions* missions, uint32_t index) {
    using Value = std::remove_cvref_t<decltype(Entry().*Field)>;
    // The default has the field's own type, so isNew answers false and the counters 0. A state of
    // 0 equals msInactive, so a bad index reads like a waiting entry.
    const Entry* entry = missions->getEntry(index);
    return entry ? entry->*Field : Value();
}

void setMissionsSeen(Missions* missions) { missions->setMissionsSeen(); }
void claimReward(Missions* missions, uint32_t index) { missions->claimReward(index); }
void abortMission(Missions* missions, uint32_t index) { missions->abortMission(index); }
// Entries can still be read while this is false, as a load refused during the tutorial leaves the
// old ones in place.
bool isValid(Missions* missions) { return missions->isValid(); }
uint32_t missionsCount(Missions* missions) { return missions->missionsCount(); }

}  // namespace

namespace missions_export {

void registerAll() {
    luaExportClass<MissionsHelper>({
        {"getMissionsHelper", luaStaticMethod<MissionsHelper, &getMissionsHelper>},
    });
    // A further plain field of Entry needs just one more row here, as entryValue takes the member
    // as its template argument.
    luaExportClass<Missions>({
        {"getMissionCounter", luaMethod<&entryValue<&Entry::counter>>},
        {"getMissionOldCounter", luaMethod<&entryValue<&Entry::oldCounter>>},
        {"getMissionRequired", luaMethod<&entryValue<&Entry::required>>},
        {"isNewMission", luaMethod<&entryValue<&Entry::isNew>>},
        {"setMissionsSeen", luaMethod<&setMissionsSeen>},
        {"getMissionState", luaMethod<&entryValue<&Entry::state>>},
        {"getMissionReward", luaMethod<&entryValue<&Entry::reward>>},
        {"getMissionType", luaMethod<&entryValue<&Entry::type>>},
        {"claimReward", luaMethod<&claimReward>},
        {"abortMission", luaMethod<&abortMission>},
        {"getMissionUpdateCounter", luaMethod<&entryValue<&Entry::updateCounter>>},
        {"getMissionOptionalTarget", luaMethod<&entryValue<&Entry::optionalTarget>>},
        {"isValid", luaMethod<&isValid>},
        {"missionsCount", luaMethod<&missionsCount>},
    });
}

}  // namespace missions_export
