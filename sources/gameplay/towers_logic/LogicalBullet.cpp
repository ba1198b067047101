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
    ZEV_ASSERT(mUnit);
    if (!mUnit) ZEV_LOG_ERROR("created bullet with target unit == NULL!\n");
}

LogicalBullet::LogicalBullet(BuildingUpdateLogic* building, float timeLeft, float damage, int32_t towerType)
    : mTimeLeft(timeLeft), mDamage(damage), mBuilding(building), mTowerType(towerType) {
    ZEV_ASSERT(mBuilding);
    if (!mBuilding) ZEV_LOG_ERROR("created bullet with target building == NULL!\n");
}

bool LogicalBullet::update(float dt) {
    mTimeLeft -= dt;
    if (mTimeLeft > 0.0f) return true;
    if (!mUnit && !mBuilding) return false;
    const Hit hit{mUnit ? mUnit->getCenter() : mBuilding->getCenter(), mUnit != nullptr};
    if (mUnit && mUnit->isAlive() && mUnit->isEnemy()) {
        const gameAPI::AttackInfo* attack = battle_state::attackInfo();
        if (attack && attack->getStatus() == gameAPI::AttackInfo::sBattle) {
            reportDamage(mTowerType, mDamage);
            if (mUnit) mUnit->receiveDamage(mDamage);
        }
    } else if (mBuilding && !mBuilding->isStateDestroyed()) {
        reportDamage(mTowerType, mDamage);
        if (mBuilding) mBuilding->receiveDamage(mDamage);
    }
    onHit(hit);
    return false;
}

void LogicalBullet::forget(const UnitUpdateLogic* unit) {
    if (mUnit == unit) mUnit = nullptr;
}

void LogicalBullet::forget(const BuildingUpdateLogic* building) {
    if (mBuilding == building) mBuilding = nullptr;
}

}  // namespace towers_logic
