/*
 * Keeps the developer's debug attack groups in a small fixed-capacity array, fills it from the
 * profile and queues an action when a group is edited or removed. Callers address a group by its
 * array index, while the protocol uses the group's id, so the editing methods translate one into
 * the other. Unit and technology types count from 0 here and from 1 in the records and actions.
 * Edits need developer mode; the getters do not ask for it.
 */
#include "sources/gameAPI/logic/dev_modes/DevAttackGroups.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::protocol::ActionParam;

constexpr int32_t kSetUnits = 23;
constexpr int32_t kRemoveGroup = 24;
constexpr int32_t kSetTechs = 25;

// Serves unit and technology types alike, as both fill arrays of kNumKinds entries: 0 to 9 pass.
bool validKind(int32_t kind) { return kind >= 0 && kind < gameAPI::DevAttackGroups::kNumKinds; }

}  // namespace

namespace gameAPI {

// Asserts when the answer is no, so use it to guard an edit and not as a quiet query.
bool DevAttackGroups::isDeveloper() const {
    if (mStarBase->isDeveloper()) return true;
    __zev_assert(__FILE__, __LINE__, "isDeveloper()");
    return false;
}

// The pointer leads into mGroups itself, so writes through it change the stored group. It should
// not be kept across a removal. Null means the id is absent and could not be added.
DevAttackGroups::Group* DevAttackGroups::findOrAdd(int32_t id, bool mayAdd) {
    for (Group& group : mGroups)
        if (group.id == id) return &group;
    if (!mayAdd || !mGroups.canAdd()) return nullptr;
    Group group;
    group.id = id;
    mGroups.add(group);
    return &mGroups[mGroups.size() - 1];
}

// Units come first and create the groups; technologies are then merged in by id, adding a group
// where only technologies were saved. Types are shifted down by one, so wire type 1 lands in slot
// 0 and wire type 0 becomes -1 and is skipped.
void DevAttackGroups::load(const game_logic::profile_data::ProfileData& info) {
    for (const auto& record : info.debug_units_attack_groups()) {
        if (!mGroups.canAdd()) break;
        Group group;
        group.id = static_cast<int32_t>(record.group_id());
        for (const auto& unit : record.units()) {
            const int32_t type = static_cast<int32_t>(unit.type()) - 1;
            if (!validKind(type)) continue;
            group.unitCount[type] = static_cast<int32_t>(unit.count());
            group.unitLevel[type] = static_cast<int32_t>(unit.level());
        }
        mGroups.add(group);
    }
    for (const auto& record : info.debug_technology_attack_groups()) {
        const auto id = static_cast<int32_t>(record.group_id());
        if (id < 0) continue;
        Group* group = findOrAdd(id, true);
        // Goes on instead of stopping: with all 8 places taken, a later record can still match a
        // group that is already there.
        if (!group) continue;
        for (const auto& tech : record.technologies()) {
            const int32_t type = static_cast<int32_t>(tech.type()) - 1;
            if (!validKind(type)) continue;
            group->techCount[type] = static_cast<int32_t>(tech.count());
            group->techLevel[type] = static_cast<int32_t>(tech.level());
        }
    }
}

int32_t DevAttackGroups::addGroup() {
    if (!isDeveloper() || !mGroups.canAdd()) return -1;
    // One above the largest id, without filling gaps: ids 2 and 5 give 6, and an empty list gives
    // 1. No action is queued here; the new id first travels with setupUnits or setupTechs.
    int32_t largest = 0;
    for (const Group& group : mGroups) largest = std::max(largest, group.id);
    Group group;
    group.id = largest + 1;
    mGroups.add(group);
    return getNumGroups() - 1;
}

bool DevAttackGroups::removeGroup(int32_t index) {
    if (!isDeveloper() || index < 0 || index >= getNumGroups()) return false;
    // The id is read before removeAt, since afterwards the index may name another group or none.
    // Indexes held by callers go stale for the same reason.
    const ActionParam param = ActionParam::makeInt("group_id", mGroups[static_cast<uint32_t>(index)].id);
    mGroups.removeAt(static_cast<uint32_t>(index));
    protocol::addDeveloperAction(kRemoveGroup, &param, 1);
    return true;
}

int32_t DevAttackGroups::getGroupId(int32_t index) const {
    if (index < 0 || index >= getNumGroups()) {
        __zev_assert(__FILE__, __LINE__, "group >= 0 && group < mDevAttackGroups.size()");
        return -1;
    }
    return mGroups[static_cast<uint32_t>(index)].id;
}

// The shared range check of the getters and setters. It returns null without asserting, unlike
// getGroupId.
const DevAttackGroups::Group* DevAttackGroups::groupAt(int32_t index, int32_t kind) const {
    if (index < 0 || index >= getNumGroups() || !validKind(kind)) return nullptr;
    return &mGroups[static_cast<uint32_t>(index)];
}

// A valid slot that was never set reads 0, so -1 stays distinct as the error answer. The three
// getters below work the same way.
int32_t DevAttackGroups::getUnitCount(int32_t index, int32_t unitType) const {
    const Group* group = groupAt(index, unitType);
    return group ? group->unitCount[unitType] : -1;
}

int32_t DevAttackGroups::getUnitLevel(int32_t index, int32_t unitType) const {
    const Group* group = groupAt(index, unitType);
    return group ? group->unitLevel[unitType] : -1;
}

int32_t DevAttackGroups::getTechCount(int32_t index, int32_t techType) const {
    const Group* group = groupAt(index, techType);
    return group ? group->techCount[techType] : -1;
}

int32_t DevAttackGroups::getTechLevel(int32_t index, int32_t techType) const {
    const Group* group = groupAt(index, techType);
    return group ? group->techLevel[techType] : -1;
}

bool DevAttackGroups::setupUnits(int32_t index, int32_t unitType, int32_t count, int32_t level) {
    // The order matters: groupAt has confirmed unitType before it is used to look up the highest
    // level. Level 0 is refused, though untouched slots hold it.
    if (!isDeveloper() || !groupAt(index, unitType) || level < 1 || level > units::getInfo_unitMaxLevel(unitType))
        return false;
    Group& group = mGroups[static_cast<uint32_t>(index)];
    group.unitCount[unitType] = count;
    group.unitLevel[unitType] = level;
    // Sends the slot's new level and count together, not a difference, with the type shifted up by
    // one to mirror load.
    const ActionParam params[] = {ActionParam::makeInt("group_id", group.id), ActionParam::makeInt("unit_type", unitType + 1),
                                  ActionParam::makeInt("unit_level", level), ActionParam::makeInt("count", count)};
    protocol::addDeveloperAction(kSetUnits, params, 4);
    return true;
}

// Same steps as setupUnits on the technology arrays, with the level bounded by
// techs::getTechMaxLevel.
bool DevAttackGroups::setupTechs(int32_t index, int32_t techType, int32_t count, int32_t level) {
    if (!isDeveloper() || !groupAt(index, techType) || level < 1 || level > techs::getTechMaxLevel(techType))
        return false;
    Group& group = mGroups[static_cast<uint32_t>(index)];
    group.techCount[techType] = count;
    group.techLevel[techType] = level;
    const ActionParam params[] = {ActionParam::makeInt("group_id", group.id),
                                  ActionParam::makeInt("technology_type", techType + 1),
                                  ActionParam::makeInt("technology_level", level), ActionParam::makeInt("count", count)};
    protocol::addDeveloperAction(kSetTechs, params, 4);
    return true;
}

}  // namespace gameAPI
