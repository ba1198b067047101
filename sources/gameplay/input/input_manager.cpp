/*
 * Turns touches into selecting and dragging map objects, into drops and technology aims during an
 * attack, and decides which moves the camera receives. A touch-down stores its point, the drag
 * offset and the attack base; moves drag the object or renew the held cells; the release taps,
 * drops and then clears the state of the touch. Between these, the timed update repeats drops from
 * the stored hold time and cells. The refusal flags are shared with the drop functions. Script
 * calls can remove objects, so the selection and the base are tracked references that are read
 * again after such calls.
 */
#include "sources/gameplay/input/input_manager.h"

#include <cmath>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/math/math_common.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/border/starbase_border.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "sources/gameplay/input/input_notices.h"
#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/map/map.h"

namespace input_manager::notices {

bool gWrongNotified = false;
bool gEmptyNotified = false;
bool gTechEmptyNotified = false;
bool gTechAiming = false;

void once(bool& flag, const char* notice) {
    if (!flag) callLuaProc(nullptr, notice);
    flag = true;
}

}  // namespace input_manager::notices

namespace {

using namespace input_manager::notices;
using gameAPI::AttackInfo;
using gameAPI::StarBase;

// Capacity of the held-cell list; setHeldCells stops adding when it is reached.
constexpr int32_t kMaxHeldCells = 12;
constexpr double kDoubleTapMs = 200.0;
// A drag starts after the finger moved more than 39 points from the touch-down point.
constexpr float kDragThresholdSq = 1521.0f;
// A technology aim is cancelled by a move of more than 20 points.
constexpr float kAimToleranceSq = 400.0f;
// A finger has to rest for more than 0.3 seconds before drops repeat; after that each round takes
// 0.1 seconds off the hold time.
constexpr float kHoldDelay = 0.3f;
constexpr float kRepeatInterval = 0.1f;
// The unit type for which a hold shows a trajectory instead of repeating drops.
constexpr int32_t kRoboMine = 4;
constexpr int32_t kLastCell = map::kMapCells - 1;
constexpr float kPrebuilderLastCell = 74.0f;

// Kept as tracked references: any script call may end a map object, so each use reads them again.
lifetime::TrackedRef<GameLuaObject> gSelected;
// Object of the previous tap. It is emptied after an accepted double tap, so a third quick tap
// counts as a first one.
lifetime::TrackedRef<GameLuaObject> gLastTapped;
// The attack base the touch began on: the touch's drops, aim and preview are for it alone, and end with it.
lifetime::TrackedRef<StarBase> gTouchBattle;
// Set when the touch went down on a selected object that allows dragging; gDragConfirmed follows
// once the finger has moved far enough, and only then does the object move.
bool gDragging = false;
bool gDragConfirmed = false;
// The finger in an attack has dragged: its release drops nothing.
bool gBattleDrag = false;
// World distance from the touched point to the object's position, added to each move so that the
// object does not jump to the finger.
Vec2 gDragOffset(0.0f, 0.0f);
// Where the object stood when it was selected; selectObject puts it back there if it cannot be
// established at its new place.
Vec2 gSavedPosition(0.0f, 0.0f);
Vec2 gTouchDownPoint(0.0f, 0.0f);
float gHoldTime = 0.0f;
// Cells under the changed points of the latest record; a held finger's repeated drops are made
// around each of them.
SimpleArray<Vec2, kMaxHeldCells> gHeldCells;
bool gFingerDown = false;
bool gRobomineShown = false;
// While set, moves steer the held cells and are kept from the camera.
bool gRepeatSpawn = false;
// Outlives the touch, as gTechType does: endTouch leaves both alone, and they change only through
// init and their setters.
int32_t gSpawnType = input_manager::kNoSpawn;
int32_t gTechType = -1;
Vec2 gTechTouchPoint(0.0f, 0.0f);
uint64_t gLastTapTicks = 0;
bool gPrebuilderMode = false;
int32_t gBuilderScrollElem = -1;
Vec2 gBuilderCell(-1.0f, -1.0f);

Vec2 pointOf(const TouchEvent::Point& point) { return Vec2(point.x, point.y); }
Vec2 toWorld(const TouchEvent::Point& point) { return camerahlx::convertScreenToWorld(pointOf(point)); }
Vec2 toCell(const Vec2& world) { return map::posToCell(world); }

StarBase* attackBase() {
    StarBase* base = gameAPI::profile::getStarBase();
    return base && base->getMode() == gameAPI::modeAttack ? base : nullptr;
}

// The touch's attack base while it stands and is the current one; null otherwise.
StarBase* touchBattle() {
    StarBase* base = gTouchBattle.get();
    return base && base == attackBase() ? base : nullptr;
}

void setHeldCells(const TouchEvent& touch) {
    gHeldCells.clear();
    for (int32_t i = 0; i < touch.numChanged && i < TouchEvent::kMaxPoints; ++i) {
        if (!gHeldCells.canAdd()) {
            ZEV_ASSERT(gHeldCells.canAdd());
            break;
        }
        gHeldCells.add(toCell(toWorld(touch.changedPoints[i])));
    }
}

// An even cell: v + 0.5 limited from above, then from below, less its remainder modulo 2.
float evenCell(float v, float upper) {
    // For v = 7.3 the sum 7.8 has remainder 1.8 and gives 6, while 7.6 becomes 8.1 and gives 8,
    // provided both lie within the limits. The lower limit is applied last and therefore wins if
    // the two conflict.
    v = std::fmax(std::fmin(v + 0.5f, upper), static_cast<float>(map::kZoneFirst));
    return v - std::fmod(v, 2.0f);
}

Vec2 evenCell(const Vec2& cell, float upper) { return Vec2(evenCell(cell.x, upper), evenCell(cell.y, upper)); }

Vec2 clampToMap(const Vec2& cell) {
    // Limits without rounding, so a fractional cell inside the map stays fractional; dropCell
    // rounds before it calls this.
    auto limit = [](float v) { return std::fmax(0.0f, std::fmin(v, static_cast<float>(kLastCell))); };
    return Vec2(limit(cell.x), limit(cell.y));
}

// The touched cell taken to the nearest whole cell (halves away from zero) within the map.
Vec2 dropCell(const Vec2& cell) { return clampToMap(Vec2(std::round(cell.x), std::round(cell.y))); }

// A null base gives sInvalid, so callers may pass the result of a base lookup unchecked.
int32_t attackStatus(StarBase* base) { return base ? base->getAttackInfo().getStatus() : AttackInfo::sInvalid; }

// Calls the same script function as a normal release, but with the cell (-1, -1) where onUntouch
// passes the touched one.
void cancelAim() {
    gTechAiming = false;
    callLuaProc("TechnologyHelper", "untouch", Vec2(0.0f, 0.0f), Vec2(-1.0f, -1.0f));
}

// The map object under the world point whose centre is nearest to it; the first wins a tie. Each getInside is a
// script call that may remove objects, its own or one found before: the objects are held by tracked references
// and looked up again after each call and at the end.
GameLuaObject* objectAt(const Vec2& world) {
    struct Candidate {
        lifetime::TrackedRef<GameLuaObject> ref;
        float distance = -1.0f;  // -1: not under the point
    };
    int32_t count = 0;
    GameLuaObject* const* listed = map::getSceneObjects(count);
    std::vector<Candidate> candidates;
    candidates.reserve(static_cast<size_t>(count));
    // The whole list is copied into tracked references before the first script call, since such a
    // call may change the scene's objects.
    for (int32_t i = 0; i < count; ++i) candidates.push_back({lifetime::TrackedRef<GameLuaObject>(listed[i])});
    for (Candidate& candidate : candidates) {
        GameLuaObject* object = candidate.ref.get();
        // The object is read once before the question and once after it, because its position is
        // needed next and its own script may have ended it.
        if (!object || !object->getInside(world) || !(object = candidate.ref.get())) continue;
        const Vec2 d = map::cellToPos(object->getCenterPosition()) - world;
        candidate.distance = d.x * d.x + d.y * d.y;
    }
    GameLuaObject* found = nullptr;
    float best = 0.0f;
    // Choosing is a second pass so that objects ended by a later question drop out. Squared
    // distances of 9, 4 and 4 select the second object, as an equal distance does not replace it.
    for (const Candidate& candidate : candidates) {
        GameLuaObject* object = candidate.ref.get();
        if (!object || candidate.distance < 0.0f || (found && candidate.distance >= best)) continue;
        found = object;
        best = candidate.distance;
    }
    return found;
}

GameLuaObject* selected() { return gSelected.get(); }

// The selected object is under the point and lets itself be dragged, and is still there after asking.
bool canDragSelected(const Vec2& world) {
    GameLuaObject* object = selected();
    if (!object || !object->getInside(world)) return false;
    object = selected();
    // The closing look at the selection catches an object that its own canDrag handler has
    // removed; onTouchDown reads its position right after this.
    return object && object->askScript("canDrag") && selected();
}

void tap(const Vec2& world) {
    const double sinceLast = zev_time::getElapsedMs(gLastTapTicks, &gLastTapTicks);
    // The release of a confirmed drag is not a tap and leaves the selection as it is.
    if (gDragConfirmed) return;
    GameLuaObject* object = objectAt(world);
    if (!object) {
        input_manager::selectObject(nullptr);
        gLastTapped = {};
        return;
    }
    const lifetime::TrackedRef<GameLuaObject> tapped(object);
    // A handler that answers true uses up the tap. If it answers false, the tap goes on as a
    // single one, and the object has to be checked again because the handler ran a script.
    if (object == gLastTapped.get() && sinceLast <= kDoubleTapMs && object->askScript("doubleTapped")) {
        gLastTapped = {};
        return;
    }
    if (!tapped.get()) return;
    const bool selectable = object->askScript("singleTapped");
    // The handler may have removed the object.
    if (!tapped.get()) {
        gLastTapped = {};
        return;
    }
    gLastTapped = tapped;
    // Nothing is selected during a battle. Elsewhere a tap on the selected object unselects it.
    if (selectable && attackStatus(gameAPI::profile::getStarBase()) != AttackInfo::sBattle)
        input_manager::selectObject(object == selected() ? nullptr : object);
}

void drop(StarBase* base, const TouchEvent& touch, const Vec2& world) {
    if (!base || gSpawnType < 0) return;
    setHeldCells(touch);
    const Vec2 cell = dropCell(toCell(world));
    // The number alone tells what is dropped: 101 is the mercenaries, 1002 is hero 2 (1002 -
    // 1000), and the remaining values from 0 up go to spawnUnit.
    if (gSpawnType == input_manager::kMercenaries) {
        input_manager::spawnSpecialUnits(cell, input_manager::kArmyMercenaries);
    } else if (gSpawnType >= input_manager::kHeroBase) {
        ZEV_LOG_INFO("GET HERO TYPE = %d\n", gSpawnType - input_manager::kHeroBase);
        input_manager::spawnHero(gSpawnType - input_manager::kHeroBase, cell);
    } else {
        input_manager::spawnUnit(gSpawnType, cell, true);
    }
}

void endTouch() {
    gBattleDrag = false;
    gDragging = false;
    gDragConfirmed = false;
    gDragOffset = Vec2(0.0f, 0.0f);
    gFingerDown = false;
    gHoldTime = 0.0f;
    // Has to run before the next two resets: touchBattle needs the stored base, and the shown flag
    // tells whether there is a path to hide.
    if (gRobomineShown && touchBattle()) callLuaProc("RobomineTrajectory", "hide");
    gTouchBattle = {};
    gRobomineShown = false;
    gRepeatSpawn = false;
    gTechAiming = false;
    gPrebuilderMode = false;
    gBuilderScrollElem = -1;
    gBuilderCell = Vec2(-1.0f, -1.0f);
}

// Only the first held cell is previewed. A cell outside the map is moved to its edge first, and
// the path is hidden where a robomine could not be dropped.
void showRobomine(StarBase* base) {
    if (gHeldCells.size() == 0 || attackStatus(base) != AttackInfo::sBattle) return;
    Vec2 cell = gHeldCells[0];
    if (map::isCellOutOfSpace(cell)) map::clampCellToMap(cell);
    const int32_t places = units::getUnitPlacesCount(kRoboMine, 1);
    if (input_manager::isDropPermitted(cell, places) && !map::isCellOutOfSpace(cell))
        callLuaProc("RobomineTrajectory", "showAtCell", cell);
    else
        callLuaProc("RobomineTrajectory", "hide");
}

// Each held finger drops one unit per round, on a random cell next to it that is kept within the
// map.
void repeatDrops() {
    gRepeatSpawn = true;
    for (uint32_t i = 0; i < gHeldCells.size(); ++i) {
        const int32_t dx = math::getRandomInt(-1, 1);
        const int32_t dy = math::getRandomInt(-1, 1);
        const Vec2 cell = clampToMap(gHeldCells[i] + Vec2(static_cast<float>(dx), static_cast<float>(dy)));
        input_manager::spawnUnit(gSpawnType, cell, false);
    }
    // Takes off one interval instead of starting from zero: a hold time of 0.32 falls to 0.22, so
    // the next round is due after about 0.08 seconds and a late update is made up for.
    gHoldTime -= kRepeatInterval;
}

}  // namespace

namespace input_manager {

void init() {
    gSelected = {};
    gLastTapped = {};
    gSavedPosition = Vec2(0.0f, 0.0f);
    gTouchDownPoint = Vec2(0.0f, 0.0f);
    gHeldCells.clear();
    gSpawnType = kNoSpawn;
    gTechType = -1;
    gTechTouchPoint = Vec2(0.0f, 0.0f);
    gWrongNotified = false;
    gEmptyNotified = false;
    gTechEmptyNotified = false;
    gLastTapTicks = 0;
    // Clears the part of the state that belongs to a touch, which also hides a robomine path still
    // shown for a standing battle.
    endTouch();
}

void shutdown() { init(); }

// The handlers run before the camera gets the record, so their isDragging question is answered
// from the records before this one.
void onTouch(const TouchEvent& touch) {
    bool cameraTakes = true;
    if (touch.kind == TouchEvent::kBegan) onTouchDown(touch);
    if (touch.kind == TouchEvent::kMoved) cameraTakes = onTouchMove(touch);
    if (touch.kind == TouchEvent::kEnded) onUntouch(touch);
    if (cameraTakes) camerahlx::onTouch(touch);
}

void onTouchDown(const TouchEvent& touch) {
    if (touch.numChanged < 1) return;
    const Vec2 world = toWorld(touch.changedPoints[0]);
    gTouchDownPoint = pointOf(touch.changedPoints[0]);
    if (canDragSelected(world)) {
        gDragOffset = map::cellToPos(selected()->getPosition()) - world;
        gDragging = true;
    }
    // Set on each touch-down and null outside an attack, which makes touchBattle null and skips
    // the drop and aim parts for the whole touch.
    gTouchBattle = lifetime::TrackedRef<StarBase>(attackBase());
    if (!touchBattle()) return;
    setHeldCells(touch);
    gWrongNotified = false;
    // Only the first finger of a hold clears these two; further fingers do not bring the empty
    // notices back.
    if (!gFingerDown) {
        gEmptyNotified = false;
        gTechEmptyNotified = false;
    }
    gFingerDown = true;
    if (gTechType < 0) return;
    // A second touch-down during an aim cancels it; a new aim starts only with a single finger.
    if (gTechAiming) {
        cancelAim();
    } else if (gHeldCells.size() == 1 && touch.numAll == 1) {
        gTechTouchPoint = gTouchDownPoint;
        useTech(gTechType, world);
    }
}

bool onTouchMove(const TouchEvent& touch) {
    if (touch.numChanged < 1) return true;
    bool cameraTakes = true;
    const Vec2 world = toWorld(touch.changedPoints[0]);
    if (gPrebuilderMode) {
        gBuilderCell = evenCell(toCell(world + gDragOffset), kPrebuilderLastCell);
        cameraTakes = false;
        if (GameLuaObject* object = selected()) object->setPosition(gBuilderCell);
    }
    if (selected() && gDragging) {
        cameraTakes = false;
        if (!gDragConfirmed) {
            const Vec2 d = pointOf(touch.changedPoints[0]) - gTouchDownPoint;
            // Moving 30 across and 25 down gives 900 + 625 = 1525, just over the limit of 1521.
            // Once confirmed, the drag stays confirmed even if the finger returns.
            gDragConfirmed = d.x * d.x + d.y * d.y > kDragThresholdSq;
        }
        if (GameLuaObject* object = selected(); gDragConfirmed && object) {
            // Lowered by the object's size, so that the corner plus the size does not pass the
            // last cell of the zone.
            const float upper = static_cast<float>(map::kZoneEnd - 1 - object->getSize());
            object->setPosition(evenCell(toCell(world + gDragOffset), upper));
            starbase_border::hide();
        }
    }
    if (!touchBattle()) return cameraTakes;
    if (gSpawnType < 0) {
        if (gTechType < 0 || !gTechAiming) return cameraTakes;
        // Emptied before the tolerance check, so a cancelled aim leaves no cells behind. A move of
        // 12 by 17 points gives 433, over the limit of 400, and cancels.
        gHeldCells.clear();
        const Vec2 d = pointOf(touch.changedPoints[0]) - gTechTouchPoint;
        if (d.x * d.x + d.y * d.y > kAimToleranceSq) {
            cancelAim();
            return cameraTakes;
        }
        setHeldCells(touch);
        return false;
    }
    if (gRepeatSpawn) {
        setHeldCells(touch);
        return false;
    }
    // A finger that leaves its point before the drops repeat drags the camera: nothing is dropped for it.
    const Vec2 d = pointOf(touch.changedPoints[0]) - gTouchDownPoint;
    // Clearing gFingerDown stops the hold timer until the next touch-down, and gBattleDrag keeps
    // the release from dropping anything.
    if (camerahlx::isDragging() || d.x * d.x + d.y * d.y > kDragThresholdSq) {
        gFingerDown = false;
        gHoldTime = 0.0f;
        gBattleDrag = true;
    }
    return cameraTakes;
}

void onUntouch(const TouchEvent& touch) {
    // Asked before the tap, because the tap may change the selection.
    const bool proxy = selected() && selected()->askScript("isProxy");
    if (touch.numChanged >= 1 && !gPrebuilderMode && !camerahlx::isDragging() && !gBattleDrag && !proxy) {
        const Vec2 world = toWorld(touch.changedPoints[0]);
        tap(world);
        // The base is looked up after the tap, whose script handlers may have ended the battle. A
        // release after repeated drops still makes a drop of its own.
        drop(touchBattle(), touch, world);
        if (touchBattle() && gTechType >= 0 && gTechAiming) {
            setHeldCells(touch);
            callLuaProc("TechnologyHelper", "untouch", world, toCell(world));
        }
    }
    endTouch();
}

void update(float seconds) {
    StarBase* base = touchBattle();
    if (!base || !gFingerDown) return;
    gHoldTime += seconds;
    // Only unit types from 0 to 99 react to a hold; mercenaries and heroes are dropped on release
    // alone.
    if (gHoldTime <= kHoldDelay || gSpawnType < 0 || gSpawnType > 99) return;
    if (!hasUnitsLeft(gSpawnType)) return;
    if (gSpawnType != kRoboMine) {
        repeatDrops();
    } else if (!gRobomineShown) {
        // The first pass over the delay only raises the flags, and the path is drawn from the next
        // update on.
        gRepeatSpawn = true;
        gRobomineShown = true;
    } else {
        showRobomine(base);
    }
}

void selectObject(GameLuaObject* object) {
    // Tracked from the start, since the scripts run for the old object may also remove the new
    // one.
    const lifetime::TrackedRef<GameLuaObject> chosen(object);
    // The old object is read again after each script call: any of them may remove it.
    const lifetime::TrackedRef<GameLuaObject> oldRef = gSelected;
    if (GameLuaObject* old = oldRef.get()) {
        // The object goes back only if it can be dragged, stands elsewhere than when it was
        // selected, and cannot be established there. An object that allows no dragging is never
        // asked the rest.
        const bool moved = old->askScript("canDrag") && (old = oldRef.get()) && old->getPosition() != gSavedPosition &&
                           !old->askScript("canEstablishHere");
        if (moved && (old = oldRef.get())) {
            old->setPosition(gSavedPosition);
            starbase_border::show();
        }
        StarBase* base = gameAPI::profile::getStarBase();
        const int32_t mode = base ? base->getMode() : -1;
        const bool establish =
            mode == gameAPI::modeOwn || mode == gameAPI::modeDeveloper || mode == gameAPI::modeEditor;
        // Comes after the possible return, so the script establishes the object at its final
        // position. Without a base the mode is -1 and this is skipped.
        if (establish && (old = oldRef.get())) old->callScript("establishHere");
        if ((old = oldRef.get())) old->setSelected(false);
    }
    object = chosen.get();
    gSelected = object ? chosen : lifetime::TrackedRef<GameLuaObject>();
    if (!object) return;
    gSavedPosition = object->getPosition();
    object->setSelected(true);
}

GameLuaObject* getSelectedObject() { return selected(); }

// Called from GameLuaObject::removeSelf before the object's life ends, while the references can
// still be compared with it.
void onObjectRemoved(GameLuaObject* object) {
    if (object == gSelected.get()) gSelected = {};
    if (object == gLastTapped.get()) gLastTapped = {};
}

bool isPrebuilderMode() { return gPrebuilderMode; }
void setPrebuilderMode() { gPrebuilderMode = true; }
// Needs a chosen scroll element as well as the mode; the end of a touch clears both.
bool isBuilderMode() { return gPrebuilderMode && gBuilderScrollElem != -1; }
void selectScrollElem(int32_t elem) { gBuilderScrollElem = elem; }
Vec2 getBuilderCell() { return gBuilderCell; }

void setEditorPrebuilder(bool on, const Vec2& cell) {
    gPrebuilderMode = on;
    gBuilderCell = on ? cell : Vec2(-1.0f, -1.0f);
}

int32_t getSpawnType() { return gSpawnType; }
void setSpawnType(int32_t type) { gSpawnType = type; }
void setTechType(int32_t type) { gTechType = type; }

}  // namespace input_manager
