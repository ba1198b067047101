/*
 * Holds the state of the base's layout editor: object entries sorted into groups, copies of the
 * stored records, and the positions saved so far. load fills all three, taking positions only from
 * a preset. Saved positions are kept apart for buildings and decorations, each as a dense list
 * with an index from uid to slot, and the two must change together. The layout is complete when
 * every stored object has a saved position.
 */
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditor.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/logic/map_coords.h"

namespace gameAPI {

// Expects the zero-based building type, not the number used in the stored records. Types without a
// group of their own fall through to Buildings.
int32_t StarBaseEditor::getBuildGroup(int32_t buildingType) {
    switch (buildingType) {
        case Building::btWall:
            return Walls;
        case Building::btTitanMine:
        case Building::btEnergyGenerator:
        case Building::btTitanStorage:
        case Building::btEnergyStorage:
        case Building::btTitanMine_am:
        case Building::btEnergyGenerator_am:
            return Resources;
        default:
            break;
    }
    if ((buildingType >= 16 && buildingType <= 21) || (buildingType >= 26 && buildingType <= 31)) return Towers;
    if (buildingType < 0 || buildingType >= Building::numBuildingTypes) {
        ZEV_ASSERT(false);
        // This value stands for no group and must not be used as an index into mGroups; load skips
        // such records.
        return numBuildGroups;
    }
    return Buildings;
}

void StarBaseEditor::leaveBase() {
    endLife();
    // The entries are ended but not erased, so pointers given out by getGroupEntry still point at
    // the same memory.
    for (std::vector<BuildInfo>& group : mGroups)
        for (BuildInfo& info : group) info.endLife();
}

void StarBaseEditor::addEntry(int32_t group, const BuildInfo& info) {
    // Past the limit an entry is left out of the group without a report, while load still keeps
    // its record in mBuilds or mDecorations.
    if (mGroups[group].size() < static_cast<size_t>(kMaxEntries)) mGroups[group].push_back(info);
}

// Entries are appended to the groups while the stored records are replaced, so this is a step for
// a newly made editor.
void StarBaseEditor::load(const Builds& builds, const DecorationRecords& decorations,
                          const game_logic::profile_data::StarBasePreset* preset) {
    for (const auto& build : builds) {
        // Stored types count from 1 and the model's from 0, so a stored 1 becomes type 0.
        const int32_t group = getBuildGroup(static_cast<int32_t>(build.type()) - 1);
        if (group == numBuildGroups) continue;
        BuildInfo info;
        info.uid = static_cast<int32_t>(build.uid());
        info.type = static_cast<int32_t>(build.type()) - 1;
        info.level = static_cast<int32_t>(build.level());
        info.upgrade = build.has_upgrade_process();
        addEntry(group, info);
    }
    for (const auto& decoration : decorations) {
        BuildInfo info;
        // Decorations have no level or upgrade here and keep the defaults of 1 and false.
        info.isDecor = true;
        info.uid = static_cast<int32_t>(decoration.id());
        info.type = static_cast<int32_t>(decoration.type()) - 1;
        addEntry(Decorations, info);
    }
    // Without a preset no position is saved, so every object starts out unplaced even though its
    // record has a position.
    if (preset) {
        for (const auto& build : preset->builds())
            setSavedPosition(false, static_cast<int32_t>(build.uid()),
                             protoPosToMap(build.position().x(), build.position().y()));
        for (const auto& decoration : preset->decorations())
            setSavedPosition(true, static_cast<int32_t>(decoration.id()),
                             protoPosToMap(decoration.position().x(), decoration.position().y()));
    }
    // Copies are kept, so the editor does not depend on the profile message after loading.
    mBuilds.assign(builds.begin(), builds.end());
    mDecorations.assign(decorations.begin(), decorations.end());
}

int32_t StarBaseEditor::getGroupSize(int32_t group) const {
    if (group < 0 || group >= numBuildGroups) {
        __zev_assert(__FILE__, __LINE__, "bg != BuildGroup::numBuildGroups");
        return 0;
    }
    return static_cast<int32_t>(mGroups[group].size());
}

const StarBaseEditor::BuildInfo* StarBaseEditor::getGroupEntry(int32_t group, int32_t index) const {
    // A bad group has size 0, so this one test refuses a wrong group as well as a wrong index.
    if (index < 0 || index >= getGroupSize(group)) {
        __zev_assert(__FILE__, __LINE__, "index < mNumElems");
        return nullptr;
    }
    return &mGroups[group][static_cast<size_t>(index)];
}

bool StarBaseEditor::isComplete() const {
    // Only the counts are compared, which relies on setSavedPosition keeping one entry per uid.
    return mBuildingPositions.entries.size() == mBuilds.size() &&
           mDecorationPositions.entries.size() == mDecorations.size();
}

int32_t StarBaseEditor::getStoredCount(bool isDecoration) const {
    return static_cast<int32_t>(isDecoration ? mDecorations.size() : mBuilds.size());
}

const game_logic::builds::Build* StarBaseEditor::getStoredBuild(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < mBuilds.size() ? &mBuilds[static_cast<size_t>(index)] : nullptr;
}

const game_logic::decorations::Decoration* StarBaseEditor::getStoredDecoration(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < mDecorations.size() ? &mDecorations[static_cast<size_t>(index)]
                                                                           : nullptr;
}

const game_logic::builds::Build* StarBaseEditor::findStoredBuild(int32_t uid) const {
    for (const auto& build : mBuilds)
        if (static_cast<int32_t>(build.uid()) == uid) return &build;
    return nullptr;
}

const game_logic::decorations::Decoration* StarBaseEditor::findStoredDecoration(int32_t uid) const {
    for (const auto& decoration : mDecorations)
        if (static_cast<int32_t>(decoration.id()) == uid) return &decoration;
    return nullptr;
}

void StarBaseEditor::clearSavedPositions() {
    for (bool isDecoration : {false, true}) {
        saved(isDecoration).entries.clear();
        saved(isDecoration).index.clear();
    }
}

bool StarBaseEditor::hasSavedPosition(bool isDecoration, int32_t uid) const {
    return saved(isDecoration).index.count(uid) != 0;
}

bool StarBaseEditor::getSavedPosition(bool isDecoration, int32_t uid, Vec2& position) const {
    const SavedPositions& positions = saved(isDecoration);
    const auto it = positions.index.find(uid);
    // On failure the caller's position is left as it was.
    if (it == positions.index.end()) return false;
    const SavedPosition& entry = positions.entries[it->second];
    position = Vec2(static_cast<float>(entry.x), static_cast<float>(entry.y));
    return true;
}

bool StarBaseEditor::setSavedPosition(bool isDecoration, int32_t uid, const Vec2& position) {
    SavedPositions& positions = saved(isDecoration);
    if (!positions.entries.canAdd()) {
        __zev_assert(__FILE__, __LINE__, "canAdd()");
        return false;
    }
    // One entry per object: a second save moves it.
    removeSavedPosition(isDecoration, uid);
    // The index takes the slot that add is about to fill, so it has to be set first: with 5
    // entries the new one lands in slot 5.
    positions.index[uid] = positions.entries.size();
    // Positions are cut to whole cells, so a fraction in the argument is not kept.
    positions.entries.add(SavedPosition{uid, static_cast<int32_t>(position.x), static_cast<int32_t>(position.y)});
    return true;
}

void StarBaseEditor::removeSavedPosition(bool isDecoration, int32_t uid) {
    SavedPositions& positions = saved(isDecoration);
    const auto it = positions.index.find(uid);
    if (it == positions.index.end()) return;
    // The slot is copied out because erasing the element makes the iterator invalid.
    const uint32_t slot = it->second;
    positions.index.erase(it);
    const uint32_t last = positions.entries.size() - 1;
    if (slot != last) {
        // The last entry fills the gap, so nothing has to shift. With uids 7, 8 and 9 in slots 0
        // to 2, removing 7 puts 9 into slot 0 and points its index there. The order of entries is
        // therefore not stable.
        positions.entries[slot] = positions.entries[last];
        positions.index[positions.entries[slot].uid] = slot;
    }
    positions.entries.removeAt(last);
}

// Only objects that have a saved position go back to the place in their record; unplaced ones stay
// unplaced. Going through setSavedPosition is fine inside these loops, because they walk the
// records and not the saved entries.
void StarBaseEditor::resetPositionsToStored() {
    for (const auto& build : mBuilds) {
        const auto uid = static_cast<int32_t>(build.uid());
        if (hasSavedPosition(false, uid)) setSavedPosition(false, uid, protoPosToMap(build.position().x(), build.position().y()));
    }
    for (const auto& decoration : mDecorations) {
        const auto uid = static_cast<int32_t>(decoration.id());
        if (hasSavedPosition(true, uid))
            setSavedPosition(true, uid, protoPosToMap(decoration.position().x(), decoration.position().y()));
    }
}

}  // namespace gameAPI
