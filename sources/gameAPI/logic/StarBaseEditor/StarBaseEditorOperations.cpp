/*
 * Carries out the layout editing of a base: standing stored objects on the map, taking them off,
 * refilling the base and publishing the result. Three things are kept in step here: the objects on
 * the map, the saved positions held by mEditor, and the editor actions queued for the server.
 * Standing an object handles all three in one call, while taking one off is split between a call
 * for the saved position and a call for the map object. Removal, reset and publishing flush the
 * queued actions; a single placement only queues its own. Publishing needs a layout that the
 * editor reports as complete.
 */
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorBuildInfo.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorScene.h"
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditor.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/logic/map_coords.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/decorations.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::protocol::ActionParam;

// Action codes for addEditorAction. Buildings and decorations have separate set and remove codes,
// while 2 and 3 concern the whole base and are sent without parameters.
constexpr int32_t kBuildingSetPosition = 0;
constexpr int32_t kBuildingRemovePosition = 1;
constexpr int32_t kRemoveAllPositions = 2;
constexpr int32_t kResetPositions = 3;
constexpr int32_t kDecorationSetPosition = 4;
constexpr int32_t kDecorationRemovePosition = 5;
// Compared with the type as the stored record holds it, before Building::fromProto converts it, so
// it is not interchangeable with Building::btHeadquarters.
constexpr int32_t kHeadquartersWireType = 1;
const char* const kPublishPath = "/proto_gs_api/star_base/editor/publish";

// Without a position the parameter count is 1, so the zeros standing in for x and y are not passed
// on and the action carries the UID alone.
void queueEditorAction(int32_t action, int32_t uid, const Vec2* position) {
    const ActionParam params[] = {ActionParam::makeInt("objUID", uid),
                                  ActionParam::makeInt("x", position ? mapCoordToProto(position->x) : 0),
                                  ActionParam::makeInt("y", position ? mapCoordToProto(position->y) : 0)};
    gameAPI::protocol::addEditorAction(action, params, position ? 3 : 1);
}

// Makes the decoration's map object; false (and the decoration deleted) when it cannot stand.
bool standDecoration(gameAPI::Decoration* decoration) {
    if (editor_scene::standMapObject(decoration->getMapObject())) return true;
    // The pointer is dead after this, so a caller that gets false has to drop it at once.
    lifetime::end(decoration);
    return false;
}

}  // namespace

namespace gameAPI {

// Gate for operations that use mEditor; the argument is only the name written to the warning.
// editorGetGroupSize and editorGetGroupBuilding test mMode themselves and so stay quiet in other
// modes.
bool StarBase::isEditor(const char* operation) const {
    if (mMode == modeEditor) return true;
    __zev_assert(__FILE__, __LINE__, "mMode == modeEditor");
    ZEV_LOG_WARNING("%s outside editor mode\n", operation);
    return false;
}

// Asks for the object itself, not for its saved position: the two can differ between editorRemove
// and the call that ends the object.
bool StarBase::hasStandingObject(bool isDecoration, int32_t uid) const {
    return isDecoration ? getDecorationByUID(uid) != nullptr : getBuildingByUID(uid) != nullptr;
}

// Every failure returns before a position is saved or an action queued, so a refused placement
// leaves both as they were.
bool StarBase::editorBuild(bool isDecoration, int32_t uid) {
    if (!isEditor("editorBuild")) return false;
    const Vec2 target = editor_scene::targetCell();
    // At most one of the two pointers is set, and from here on a non-null build is what marks a
    // building.
    const auto* build = isDecoration ? nullptr : mEditor->findStoredBuild(uid);
    const auto* decoration = isDecoration ? mEditor->findStoredDecoration(uid) : nullptr;
    if (!build && !decoration) {
        ZEV_ASSERT(false);
        return false;
    }
    if (hasStandingObject(isDecoration, uid)) {
        ZEV_LOG_ERROR("editorBuild: object %d already stands on the base\n", uid);
        return false;
    }
    // The record's type is converted to the game's own type first, because the size look-ups take
    // that one.
    const int32_t side = build ? Building::getFootprintSize(Building::fromProto(static_cast<int32_t>(build->type())))
                               : Decoration::getSize(Decoration::typeFromProto(static_cast<int32_t>(decoration->type())));
    Vec2 spot;
    const auto canStand = [side](const Vec2& p) { return editor_scene::canStand(p, side); };
    // The target is cut to whole cells and tried first, then cells an even distance away: from x =
    // 10 the next ring adds 8 and 12. False means that no cell tried on the map had room.
    if (!StarBaseEditor::findFreeSpot(target, kMapSize, canStand, spot)) {
        ZEV_ASSERT(false);
        return false;
    }
    if (build) {
        Building* building = Building::createFromProto(build, this);
        if (!building) return false;
        building->placeAt(spot);
        if (!editor_scene::standBuilding(building)) return false;
    } else {
        Decoration* placed = Decoration::createFromProto(decoration, this);
        if (!placed) return false;
        placed->setMapPosition(spot);
        if (!standDecoration(placed)) return false;
    }
    // Reached only with the object standing, so map, saved position and queued action name the
    // same spot.
    mEditor->setSavedPosition(isDecoration, uid, spot);
    queueEditorAction(isDecoration ? kDecorationSetPosition : kBuildingSetPosition, uid, &spot);
    return true;
}

// Drops the saved position and tells the server. The map object stays; editorBuildingRemove or
// editorDecorationRemove ends it.
bool StarBase::editorRemove(bool isDecoration, int32_t uid) {
    if (!isEditor("editorRemove")) return false;
    mEditor->removeSavedPosition(isDecoration, uid);
    queueEditorAction(isDecoration ? kDecorationRemovePosition : kBuildingRemovePosition, uid, nullptr);
    protocol::flushActions(true);
    return true;
}

// One action covers the whole base, so no removal is queued per object. The map objects are not
// ended here.
bool StarBase::editorRemoveAll() {
    if (!isEditor("editorRemoveAll")) return false;
    mEditor->clearSavedPositions();
    // Headquarters cannot be taken off the base, so its position goes back in right after the
    // clearing.
    const BuildingList& headquarters = mBuildings[Building::btHeadquarters];
    ZEV_ASSERT(!headquarters.empty());
    if (!headquarters.empty())
        mEditor->setSavedPosition(false, headquarters.front()->getUID(), headquarters.front()->getPosition());
    protocol::addEditorAction(kRemoveAllPositions, nullptr, 0);
    protocol::flushActions(true);
    return true;
}

// Touches the saved positions only: unlike editorReset it stands no objects and queues no action.
bool StarBase::editorResetPositions() {
    if (!isEditor("editorResetPositions")) return false;
    mEditor->resetPositionsToStored();
    return true;
}

// Stands the stored objects that are missing from the map, buildings first, then decorations. One
// that cannot be created or stood is skipped and the rest go on, so true does not mean that all of
// them stand.
bool StarBase::editorReset() {
    if (!isEditor("editorReset")) return false;
    for (int32_t i = 0; i < mEditor->getStoredCount(false); ++i) {
        const game_logic::builds::Build* build = mEditor->getStoredBuild(i);
        const auto uid = static_cast<int32_t>(build->uid());
        // Headquarters is not recreated, matching editorBuildingRemove, which refuses to remove
        // it.
        if (static_cast<int32_t>(build->type()) == kHeadquartersWireType) continue;
        // An object still standing keeps its place: a second one would share its UID.
        if (hasStandingObject(false, uid)) continue;
        Building* building = Building::createFromProto(build, this);
        if (!building || !editor_scene::standBuilding(building)) continue;
        // Saving appends to the list, so this test keeps an object that already has a position
        // from getting a second entry.
        if (!mEditor->hasSavedPosition(false, uid)) mEditor->setSavedPosition(false, uid, building->getPosition());
    }
    for (int32_t i = 0; i < mEditor->getStoredCount(true); ++i) {
        const game_logic::decorations::Decoration* record = mEditor->getStoredDecoration(i);
        const auto uid = static_cast<int32_t>(record->id());
        if (hasStandingObject(true, uid)) continue;
        Decoration* decoration = Decoration::createFromProto(record, this);
        if (!decoration || !standDecoration(decoration)) continue;
        if (!mEditor->hasSavedPosition(true, uid)) mEditor->setSavedPosition(true, uid, decoration->getPosition());
    }
    protocol::addEditorAction(kResetPositions, nullptr, 0);
    protocol::flushActions(true);
    return true;
}

// Outside editor mode the answer is the zero vector. Asking for an object without a saved position
// asserts, so callers should know that it is placed.
Vec2 StarBase::editorGetPosition(bool isDecoration, int32_t uid) const {
    Vec2 position(0.0f);
    if (!isEditor("editorGetPosition")) return position;
    if (!mEditor->getSavedPosition(isDecoration, uid, position)) ZEV_ASSERT(false);
    return position;
}

bool StarBase::editorIsAllBuildingsInstalled() const {
    return isEditor("editorIsAllBuildingsInstalled") && mEditor->isComplete();
}

// True means that the request was created; the server's answer is not waited for.
bool StarBase::editorPublish() {
    if (!isEditor("editorPublish") || !mEditor->isComplete()) return false;
    // Actions still queued are flushed before the request is made, so that the latest moves go
    // ahead of the publishing.
    protocol::flushActions(false);
    const GSRequest* handle = protocol::makeRequest(kPublishPath, KeyValues(), profile::getGameAPIQueue());
    if (handle) return true;
    __zev_assert(__FILE__, __LINE__, "handle != 0");
    ZEV_LOG_ERROR("editorPublish() request \"%s\" failed.\n", kPublishPath);
    return false;
}

int32_t StarBase::editorGetGroupSize(int32_t group) const {
    return mMode == modeEditor ? mEditor->getGroupSize(group) : 0;
}

// Null has two meanings: no entry at that index, which asserts, or an object that already has a
// saved position. A caller listing what is left to place walks the whole group and skips the
// nulls.
const StarBaseEditor::BuildInfo* StarBase::editorGetGroupBuilding(int32_t group, int32_t index) const {
    if (mMode != modeEditor) return nullptr;
    const StarBaseEditor::BuildInfo* entry = mEditor->getGroupEntry(group, index);
    if (!entry) {
        __zev_assert(__FILE__, __LINE__, "bi != __null");
        return nullptr;
    }
    return mEditor->hasSavedPosition(entry->isDecor, entry->uid) ? nullptr : entry;
}

// Ends the map object only; the saved position and the server's copy are the business of
// editorRemove. The caller's pointer is dead after true.
bool StarBase::editorBuildingRemove(Building* building) {
    if (!isEditor("editorBuildingRemove") || !building) return false;
    if (building->getBuildingType() == Building::btHeadquarters) {
        __zev_assert(__FILE__, __LINE__, "!\"Nobody can create or remove headquaters!\"");
        return false;
    }
    lifetime::end(building);
    return true;
}

bool StarBase::editorDecorationRemove(Decoration* decoration) {
    if (!isEditor("editorDecorationRemove") || !decoration) return false;
    lifetime::end(decoration);
    return true;
}

}  // namespace gameAPI
