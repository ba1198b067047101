/*
 * Counts a shot's flight down and settles it in the step where the time reaches 0 or less. Each
 * constructor sets one target, so a bullet goes for either a unit or a building. A target that has
 * ended finishes the bullet without damage or onHit; one still listed gets onHit even when it
 * takes no damage, such as a dead unit.
 */
#include "sources/gameplay/towers_logic/LogicalBullet.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameplay/towers_logic/Target.h"
#include "sources/gameplay/towers_logic/battle_state.h"
#include "sources/gameplay/update_logic/BuildingUpdateLogic.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

namespace towers_logic {

LogicalBullet::LogicalBullet(UnitUpdateLogic* unit, float timeLeft, float damage, int32_t towerType)
    : mTimeLeft(timeLeft), mDamage(damage), mUnit(unit), mTowerType(towerType) {
    ZEV_ASSERT(unit);
    if (!unit) ZEV_LOG_ERROR("created bullet with target unit == NULL!\n");
}

LogicalBullet::LogicalBullet(BuildingUpdateLogic* building, float timeLeft, float damage, int32_t towerType)
    : mTimeLeft(timeLeft), mDamage(damage), mBuilding(building), mTowerType(towerType) {
    ZEV_ASSERT(building);
    if (!building) ZEV_LOG_ERROR("created bullet with target building == NULL!\n");
}

bool LogicalBullet::update(float dt) {
    mTimeLeft -= dt;
    if (mTimeLeft > 0.0f) return true;
    UnitUpdateLogic* unit = mUnit.get();
    BuildingUpdateLogic* building = mBuilding.get();
    if (!unit && !building) return false;
    // Recorded before the damage, since the target may be gone by the time onHit needs its place.
    const Hit hit{unit ? unit->getCenter() : building->getCenter(), unit != nullptr};
    if (unit && unit->isAlive() && unit->isEnemy()) {
        const gameAPI::AttackInfo* attack = battle_state::attackInfo();
        if (attack && attack->getStatus() == gameAPI::AttackInfo::sBattle) {
            reportDamage(mTowerType, mDamage);
            // Fetched again because reportDamage may have ended the unit; the building below is
            // treated alike.
            if ((unit = mUnit.get())) unit->receiveDamage(mDamage);
        }
    } else if (building && !building->isStateDestroyed()) {
        reportDamage(mTowerType, mDamage);
        if ((building = mBuilding.get())) building->receiveDamage(mDamage);
    }
    onHit(hit);
    return false;
}

}  // namespace towers_logic
