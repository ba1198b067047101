/*
 * Registers the teleport as a spawn zone on the map and takes places off its capacity as units
 * come through. Each step tells the script when the current spawn selection starts or stops
 * fitting. Running out of places forces the end, and both the ending effect and leaving the battle
 * take the zone off the map. setLevel has to come before start, which reports the capacity.
 */
#include "sources/gameplay/techs_logic/TeleportUpdateLogic.h"

#include "ZEVEngine/native/core/lifetime/steps.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameplay/input/input_manager.h"

namespace techs_logic {

namespace {

constexpr int32_t kMercenaries = 101;
constexpr int32_t kFirstHero = 1000;

}  // namespace

void TeleportUpdateLogic::leaveBattle() {
    removeZone();
    TechUpdateLogic::leaveBattle();
}

void TeleportUpdateLogic::setLevel(int32_t level) {
    TechUpdateLogic::setLevel(level);
    if (level < 0) return;
    const float capacity = static_cast<float>(techs::getTechCapacity(getTechType(), mLevel));
    // The module's percentage is added and the fraction cut off: 15 places with 10 percent give
    // 16.5, so 16.
    mCapacity = static_cast<int32_t>(capacity * (1.0f + modulePercent(gameAPI::Module::aCapacity) * 0.01f));
    mCapacityLeft = mCapacity;
}

void TeleportUpdateLogic::start() {
    mZoneRemoved = false;
    map::addTeleportZone(this);
    callLuaObjProc(mOwnerRef, "setCapacity", mCapacityLeft, mCapacity);
}

int32_t TeleportUpdateLogic::selectionPlaces() {
    const int32_t type = input_manager::getSpawnType();
    // A selection outside the three kinds needs 0 places, which fits while the capacity is not
    // negative.
    if (type >= 0 && type < 100) return units::getUnitPlacesCount(type, 1);
    if (type == kMercenaries) return input_manager::getSpecialUnitsPlaces(units::atMerc);
    if (type >= kFirstHero) return gameAPI::heroes::getHeroPlacesCount(type - kFirstHero, 1);
    return 0;
}

bool TeleportUpdateLogic::updateTech(float) {
    const bool active = mCapacityLeft >= selectionPlaces();
    // The script is called only on a change; the flag starts as true, so a zone with enough room
    // reports nothing at first.
    if (active == mReportedActive) return true;
    mReportedActive = active;
    callLuaObjProc(mOwnerRef, "setActive", active);
    return true;
}

void TeleportUpdateLogic::useCapacity(int32_t places) {
    // An ended teleport, by its time or with its object, takes no more units.
    if (hasExpired() || mForcing) return;
    lifetime::runWhileStands(
        {this},
        [this, places] {
            mCapacityLeft -= places;
            callLuaObjProc(mOwnerRef, "setCapacity", mCapacityLeft, mCapacity);
        },
        [this] {
            // May be below 0: 5 places taken from the last 3 leave -2.
            if (mCapacityLeft <= 0) forceEnd();
        });
}

void TeleportUpdateLogic::forceEnd() {
    // The script hears "forceEnd" once, also when it ends the teleport from that call.
    if (hasExpired() || mForcing) return;
    // Set before the script call, so a nested forceEnd or useCapacity returns at once.
    mForcing = true;
    lifetime::runWhileStands({this}, [this] { callLuaObjProc(mOwnerRef, "forceEnd"); },
                             [this] {
                                 TechUpdateLogic::forceEnd();
                                 mForcing = false;
                             });
}

void TeleportUpdateLogic::onEnd() { removeZone(); }

void TeleportUpdateLogic::removeZone() {
    if (mZoneRemoved) return;
    map::removeTeleportZone(this);
    mZoneRemoved = true;
}

bool TeleportUpdateLogic::isCanPlaceTeleportHere(const Vec2& cell, float radius) {
    return map::isCanPlaceTeleportHere(cell, radius);
}

}  // namespace techs_logic
