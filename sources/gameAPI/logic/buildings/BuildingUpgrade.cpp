// The life of a building's upgrade step: tests, start and payment, cancel with refund, finishing for crystals,
// speed-up, the instant upgrade and the completion.
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/processes/UpgradeProcess.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::protocol::ActionParam;

constexpr int32_t kUpgradeStart = 1;
constexpr int32_t kUpgradeCancel = 2;
constexpr int32_t kUpgradeFinishNow = 3;
constexpr int32_t kUpgradeForce = 5;
constexpr int32_t kUpgradeInstantly = 6;

void queueUidAction(int32_t action, int32_t uid) {
    const ActionParam param = ActionParam::makeInt("objUID", uid);
    gameAPI::protocol::addStarBaseAction(action, &param, 1);
}

}  // namespace

namespace gameAPI {

bool Building::isBoughtForCrystals() const { return mLevel == 0 && getInfo_needCrystalsForBuild(getBuildingType()); }

int32_t Building::getCrystalPriceForBuild() const {
    // The base already counts this building.
    const int32_t numSameBuildings = mStarBase->getBuildingsCount(getBuildingType());
    ZEV_ASSERT(numSameBuildings > 0);
    return getInfo_getNumCrystalsForBuildNew(getBuildingType(), numSameBuildings - 1);
}

bool Building::isHqLevelEnoughForUpgrade() const {
    if (getBuildingType() == btHeadquarters) return true;
    return getInfo_hqMinLevel(getBuildingType(), mLevel) <= mStarBase->getHeadquartersLevel();
}

bool Building::needsDroneForUpgrade() const {
    if (mLevel > 0) return true;
    if (getInfo_needCrystalsForBuild(getBuildingType())) return false;
    return getBuildingType() == btWall || getInfo_buildTime(getBuildingType(), 0) > 0;
}

bool Building::canUpgradeImpl(bool instantly) const {
    if (isUpgrading() || mLevel >= getMaxLevel()) return false;
    const BuildingType type = getBuildingType();
    int32_t price = 0;
    if (isBoughtForCrystals()) {
        price = getCrystalPriceForBuild();
    } else if (getInfo_upgradeCostResource(type, mLevel) == resources::rtAntimatter) {
        return mStarBase->hasAntimatter(getInfo_upgradeCost(type, mLevel)) && isHqLevelEnoughForUpgrade();
    } else if (!instantly) {
        return mStarBase->hasResource(getInfo_upgradeCostResource(type, mLevel),
                                      mStarBase->getBuildingUpgradeCost(type, mLevel)) &&
               isHqLevelEnoughForUpgrade();
    } else {
        price = getNumCrystalsForUpgradeInstantly();
    }
    return mStarBase->hasCrystals(price) && isHqLevelEnoughForUpgrade();
}

bool Building::canUpgrade(bool countExpiredDrones) const {
    if (!canUpgradeImpl(false)) return false;
    if (getBuildingType() == btHeadquarters && mLevel == 0) return true;
    return !needsDroneForUpgrade() || mStarBase->getDrones().hasFreeDrones(countExpiredDrones);
}

bool Building::canUpgradeInstantly() const { return canUpgradeImpl(true); }

bool Building::startUpgrade(bool countExpiredDrones) {
    if (hasEnded()) return false;
    const bool can = canUpgrade(countExpiredDrones);
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    return performUpgradeStart();
}

bool Building::performUpgradeStart() {
    if (hasEnded()) return false;
    if (needsDroneForUpgrade() && !mStarBase->getDrones().hasFreeDrones(true) && getBuildingType() != btDronPod) {
        ZEV_ASSERT(false);
        return false;
    }
    mUpgradeProcess = static_cast<UpgradeProcess*>(mStarBase->createProcess(Process::tUpgrade, this));
    if (!mUpgradeProcess) {
        ZEV_ASSERT(mUpgradeProcess);
        return false;
    }
    queueUidAction(kUpgradeStart, mUID);
    payForUpgrade();
    mStarBase->updateProcess(mUpgradeProcess, 0);
    return true;
}

void Building::payForUpgrade() {
    const BuildingType type = getBuildingType();
    const resources::ResourceType resource = getInfo_upgradeCostResource(type, mLevel);
    if (isBoughtForCrystals()) {
        mStarBase->addCrystals(-getCrystalPriceForBuild(), "building for crystals");
    } else if (resource == resources::rtAntimatter) {
        mStarBase->addAntimatter(-getInfo_upgradeCost(type, mLevel));
    } else {
        mStarBase->addResource(resource, -mStarBase->getBuildingUpgradeCost(type, mLevel));
    }
}

void Building::refundUpgrade() {
    const int32_t percent = resources::getCancelRestorePercent();
    const BuildingType type = getBuildingType();
    const resources::ResourceType resource = getInfo_upgradeCostResource(type, mLevel);
    if (isBoughtForCrystals()) {
        const int32_t crystals = getCrystalPriceForBuild() * percent / 100;
        if (crystals > 0) mStarBase->addCrystals(crystals, "building for crystals cancel");
    } else if (resource == resources::rtAntimatter) {
        const int32_t antimatter = percent * getInfo_upgradeCost(type, mLevel) / 100;
        if (antimatter > 0) mStarBase->addAntimatter(antimatter);
    } else {
        const int32_t amount = percent * mStarBase->getBuildingUpgradeCost(type, mLevel) / 100;
        if (amount > 0) mStarBase->addResource(resource, amount);
    }
}

bool Building::dropUpgrade() {
    mUpgradeProcess = nullptr;
    if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onUpgradeCancel(mUID);
    if (mLevel != 0) return true;
    end();
    return false;
}

bool Building::cancelUpgrade() {
    if (hasEnded()) return false;
    if (!mUpgradeProcess) {
        ZEV_ASSERT(mUpgradeProcess);
        return false;
    }
    if (!mUpgradeProcess->cancel()) return false;
    queueUidAction(kUpgradeCancel, mUID);
    refundUpgrade();
    dropUpgrade();
    return true;
}

bool Building::cancelUpgradeWithoutAction() {
    if (hasEnded()) return false;
    if (!mUpgradeProcess) {
        ZEV_ASSERT(mUpgradeProcess);
        return false;
    }
    if (!mUpgradeProcess->cancel()) return false;
    dropUpgrade();
    return true;
}

bool Building::canFinishProcess(const Process* process) const {
    if (!process || process->isFinished() || !process->canFinishNow()) return false;
    const int32_t price = process->getNumCrystalsForFinish();
    return price >= 0 && mStarBase->hasCrystals(price);
}

int32_t Building::getNumCrystalsForFinishProcess(const Process* process) const {
    if (!process || process->isFinished()) return -1;
    return process->getNumCrystalsForFinish();
}

bool Building::finishProcessForCrystals(Process* process) {
    if (hasEnded()) return false;
    const bool canFinish = canFinishProcess(process);
    if (!canFinish) {
        ZEV_ASSERT(canFinish);
        return false;
    }
    const int32_t price = process->getNumCrystalsForFinish();
    SimpleString<32> reason;
    reason.format("finish %s", Process::getTypeName(process));
    // The completion's callbacks may end this building: the finish happened and is paid once all the same.
    if (!process->finishNow()) return false;
    mStarBase->addCrystals(-price, reason.c_str());
    return true;
}

bool Building::forceProcess(Process* process, int32_t seconds) {
    if (hasEnded() || !process || process->isFinished()) return false;
    mStarBase->updateProcess(process, static_cast<float>(seconds));
    return true;
}

bool Building::canFinishUpgrade() const { return canFinishProcess(mUpgradeProcess); }

int32_t Building::getNumCrystalsForFinishUpgrade() const { return getNumCrystalsForFinishProcess(mUpgradeProcess); }

bool Building::finishUpgrade() {
    if (!finishProcessForCrystals(mUpgradeProcess)) return false;
    queueUidAction(kUpgradeFinishNow, mUID);
    return true;
}

bool Building::finishUpgradeWithoutAction() {
    // Only a running upgrade can be finished; anything else changes nothing.
    if (hasEnded() || !isUpgrading()) return false;
    return mUpgradeProcess->finishNow();
}

bool Building::forceUpgrade(int32_t seconds) {
    if (hasEnded() || !isUpgrading()) return false;
    forceProcess(mUpgradeProcess, seconds);
    const ActionParam params[] = {ActionParam::makeInt("objUID", mUID), ActionParam::makeInt("count_seconds", seconds)};
    protocol::addStarBaseAction(kUpgradeForce, params, 2);
    return true;
}

int32_t Building::getNumCrystalsForUpgradeInstantly() const {
    const BuildingType type = getBuildingType();
    const resources::ResourceType resource = getInfo_upgradeCostResource(type, mLevel);
    const int32_t cost = mStarBase->getBuildingUpgradeCost(type, mLevel);
    const int32_t time = mStarBase->getBuildingUpgradeTime(type, mLevel);
    const int32_t held = mStarBase->getResource(resource);
    const int32_t timePrice =
        time > resources::getFreeTimeForUpgrade() * 60 ? resources::getNumCrystalsForTime(time) : 0;
    const int32_t shortfallPrice = cost > held ? resources::getCrystalCost(resource, cost - held) : 0;
    return timePrice + shortfallPrice;
}

bool Building::upgradeInstantly(bool notify) {
    if (hasEnded()) return false;
    const bool can = canUpgradeInstantly();
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    const BuildingType type = getBuildingType();
    const resources::ResourceType resource = getInfo_upgradeCostResource(type, mLevel);
    const int32_t cost = mStarBase->getBuildingUpgradeCost(type, mLevel);
    const int32_t held = mStarBase->getResource(resource);
    const int32_t crystals = getNumCrystalsForUpgradeInstantly();
    const int32_t spent = cost > held ? held : cost;
    if (spent > 0) mStarBase->addResource(resource, -spent);
    mStarBase->addCrystals(-crystals, "building upgrade instantly");
    if (!completeLevel(getInfo_buildTime(type, mLevel), notify)) return false;
    const ActionParam params[] = {ActionParam::makeInt("objUID", mUID), ActionParam::makeInt("crystals", crystals)};
    protocol::addStarBaseAction(kUpgradeInstantly, params, 2);
    return true;
}

bool Building::completeLevel(int32_t buildTime, bool notify) {
    if (!setLevel(mLevel + 1)) return false;
    mStarBase->addExpForTime(buildTime);
    if (notify)
        if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onUpgradeComplete(mUID);
    // A building that the scripts ended on hearing it counts for nothing further.
    if (!hasEnded()) mStarBase->onBuildingLevelCompleted(getBuildingType(), mLevel);
    return true;
}

bool Building::onUpgradeProcessFinished(UpgradeProcess* process) {
    if (hasEnded()) return false;
    if (!process || process != mUpgradeProcess) {
        ZEV_ASSERT(process && mUpgradeProcess == process);
        return false;
    }
    mUpgradeProcess = nullptr;
    if (!completeLevel(getInfo_buildTime(getBuildingType(), mLevel), true)) return false;
    // Ended on hearing it: neither this nor a subclass adds its completion effects.
    if (hasEnded()) return false;
    if (getBuildingType() == btHelicopterPlatform)
        mStarBase->getMiniBoosts().buy(MiniBoost::makeKey(MiniBoost::mbpHelicopters, -1), true);
    return true;
}

int32_t Building::getUpgradeTime() const {
    if (!mUpgradeProcess) {
        ZEV_ASSERT(mUpgradeProcess);
        return -1;
    }
    return mStarBase->getBuildingUpgradeTime(getBuildingType(), mLevel);
}

int32_t Building::getUpgradeRemainedTime() const {
    if (!mUpgradeProcess) {
        ZEV_ASSERT(mUpgradeProcess);
        return -1;
    }
    return static_cast<int32_t>(mUpgradeProcess->getRemainedTime());
}

}  // namespace gameAPI
