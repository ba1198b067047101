// The life of a building's upgrade step: tests, start and payment, cancel with refund, finishing for crystals,
// speed-up, the instant upgrade and the completion.
#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/processes/UpgradeProcess.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::protocol::ActionParam;

// Action codes for addStarBaseAction. The mine actions go through the same call with codes 7 to 9,
// so a new code must not collide with those either.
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

// Level 0 is a building whose first construction is not complete. From level 1 on, upgrades are
// priced in the type's upgrade resource even if the building itself was bought for crystals.
bool Building::isBoughtForCrystals() const { return mLevel == 0 && getInfo_needCrystalsForBuild(getBuildingType()); }

int32_t Building::getCrystalPriceForBuild() const {
    // The base already counts this building.
    const int32_t numSameBuildings = mStarBase->getBuildingsCount(getBuildingType());
    ZEV_ASSERT(numSameBuildings > 0);
    // The price depends on how many buildings of the type stood before this one: for the third,
    // the count is 3 and 2 is passed.
    return getInfo_getNumCrystalsForBuildNew(getBuildingType(), numSameBuildings - 1);
}

bool Building::isHqLevelEnoughForUpgrade() const {
    if (getBuildingType() == btHeadquarters) return true;
    // The requirement is looked up by the level being left, not the one being reached, in the same
    // way as the upgrade cost and the build time.
    return getInfo_hqMinLevel(getBuildingType(), mLevel) <= mStarBase->getHeadquartersLevel();
}

// Raising an existing building takes a drone in every case. A first construction takes none when
// it is bought for crystals or has no build time, except for a wall, which needs a drone even with
// a build time of 0.
bool Building::needsDroneForUpgrade() const {
    if (mLevel > 0) return true;
    if (getInfo_needCrystalsForBuild(getBuildingType())) return false;
    return getBuildingType() == btWall || getInfo_buildTime(getBuildingType(), 0) > 0;
}

// Picks the currency and tests that it is affordable. A crystal purchase and an instant upgrade
// leave their price for the check at the end, while antimatter and plain resources are tested in
// their own branches. The headquarters level is required on each path.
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

// Adds the need for a free drone to the price and level tests. The first construction of the
// headquarters is let through without one. The instant variant has no drone test, since it raises
// the level directly and creates no process.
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

// Works in three steps: create the process, send and pay, then give the process a first update.
// The result comes from the flag set in the second step, so a building that ends during the update
// still reports a successful start.
bool Building::performUpgradeStart() {
    // Once sent and paid the start stands on the server, whatever the payment's callbacks end.
    payments::Operation payment(*mStarBase, "building upgrade start");
    bool started = false;
    mStarBase->runWhileObjectStands(
        *this,
        [this] {
            // Expired drones are counted here whatever the caller passed to canUpgrade.
            if (needsDroneForUpgrade() && !mStarBase->getDrones().hasFreeDrones(true) &&
                getBuildingType() != btDronPod) {
                ZEV_ASSERT(false);
                return false;
            }
            mUpgradeProcess = static_cast<UpgradeProcess*>(mStarBase->createProcess(Process::tUpgrade, this));
            if (!mUpgradeProcess) ZEV_ASSERT(mUpgradeProcess);
            return mUpgradeProcess != nullptr;
        },
        [this, &payment, &started] {
            queueUidAction(kUpgradeStart, mUID);
            payment.complete();
            // Payment has to come before the update in the last step: the price is looked up by
            // mLevel, and an upgrade that completes raises mLevel.
            payForUpgrade();
            started = true;
        },
        [this] { mStarBase->updateProcess(mUpgradeProcess, 0); });
    return started;
}

// Follows the same choice of currency as canUpgradeImpl(false), so what was tested is what is
// taken. A change to one of them, or to refundUpgrade, has to be made in the others too.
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

// Gives back a percentage of the price for the current level, rounded down: at 50 percent a cost
// of 75 returns 3750 / 100 = 37. It has to run before dropUpgrade, because that ends a building of
// level 0, and the crystal price is worked out from a count that includes this building.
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

// Clears the process and tells the listener, then ends a building that was still at level 0, since
// without its construction there is nothing left to keep. The result tells whether the building
// remains.
bool Building::dropUpgrade() {
    mUpgradeProcess = nullptr;
    if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onUpgradeCancel(mUID);
    if (mLevel != 0) return true;
    end();
    return false;
}

bool Building::cancelUpgrade() { return cancelUpgradeSteps(true); }

bool Building::cancelUpgradeWithoutAction() { return cancelUpgradeSteps(false); }

// Cancels the process first, then sends and refunds, then drops the upgrade. Without the action
// there is neither a message nor a refund, but the process is cancelled and a level 0 building
// still ends.
bool Building::cancelUpgradeSteps(bool withAction) {
    // A building ended as its drone is released keeps its upgrade and price on the server: nothing is sent or
    // refunded. Once sent, the refund is made, whatever its callbacks end.
    payments::Operation payment(*mStarBase, "building upgrade cancel");
    bool cancelled = false;
    mStarBase->runWhileObjectStands(
        *this,
        [this] {
            if (!mUpgradeProcess) {
                ZEV_ASSERT(mUpgradeProcess);
                return false;
            }
            return mUpgradeProcess->cancel();
        },
        [this, withAction, &payment, &cancelled] {
            if (withAction) {
                queueUidAction(kUpgradeCancel, mUID);
                payment.complete();
                refundUpgrade();
            }
            cancelled = true;
        },
        [this] { dropUpgrade(); });
    return cancelled;
}

// A negative price means that the process cannot be bought out, so it is refused before the
// crystals are compared. A price of 0 passes the sign test.
bool Building::canFinishProcess(const Process* process) const {
    if (!process || process->isFinished() || !process->canFinishNow()) return false;
    const int32_t price = process->getNumCrystalsForFinish();
    return price >= 0 && mStarBase->hasCrystals(price);
}

int32_t Building::getNumCrystalsForFinishProcess(const Process* process) const {
    if (!process || process->isFinished()) return -1;
    return process->getNumCrystalsForFinish();
}

// Finishes a process and then takes its price, in that order, so a finish that fails costs
// nothing. The result is true only when the process was finished and the payment step went through
// as well.
bool Building::finishProcessForCrystals(Process* process) {
    int32_t price = 0;
    SimpleString<32> reason;
    bool finished = false;
    mStarBase->runWhileObjectStands(
        *this,
        [&] {
            const bool canFinish = canFinishProcess(process);
            if (!canFinish) ZEV_ASSERT(canFinish);
            return canFinish;
        },
        [&] {
            // Price and reason are taken before finishNow, because the completion can change or
            // drop the process they are read from.
            price = process->getNumCrystalsForFinish();
            reason.format("finish %s", Process::getTypeName(process));
            finished = process->finishNow();
        });
    // The completion's callbacks may end this building: the finish happened and is paid all the same.
    return finished && mStarBase->runWhileStands([&] { mStarBase->addCrystals(-price, reason.c_str()); });
}

// True means that the time was given to the process, not that the process has finished.
bool Building::forceProcess(Process* process, int32_t seconds) {
    if (hasEnded() || !process || process->isFinished()) return false;
    mStarBase->updateProcess(process, static_cast<float>(seconds));
    return true;
}

bool Building::canFinishUpgrade() const { return canFinishProcess(mUpgradeProcess); }

int32_t Building::getNumCrystalsForFinishUpgrade() const { return getNumCrystalsForFinishProcess(mUpgradeProcess); }

bool Building::finishUpgrade() {
    // Finished and paid, the finish goes to the server even for a building its completion ended.
    payments::Operation payment(*mStarBase, "building upgrade finish");
    // The uid is copied so that the action does not depend on the building, which may have ended
    // by the time it is queued.
    const int32_t uid = mUID;
    // The process pointer is passed by value, so it does not matter that onUpgradeProcessFinished
    // clears mUpgradeProcess while the finish is running. The action is queued only after the
    // crystals have been paid.
    return finishProcessForCrystals(mUpgradeProcess) && mStarBase->runWhileStands([uid, &payment] {
               queueUidAction(kUpgradeFinishNow, uid);
               payment.complete();
           });
}

bool Building::finishUpgradeWithoutAction() {
    // Only a running upgrade can be finished; anything else changes nothing.
    if (hasEnded() || !isUpgrading()) return false;
    return mUpgradeProcess->finishNow();
}

// The flag is set inside the guarded step and read after it, which keeps the fact that time was
// given apart from whether the building outlived it.
bool Building::forceUpgrade(int32_t seconds) {
    bool forced = false;
    mStarBase->runWhileObjectStands(*this, [&] { forced = isUpgrading() && forceProcess(mUpgradeProcess, seconds); });
    // The time was given even when the completion it led to ended the building: the server hears of it.
    const ActionParam params[] = {ActionParam::makeInt("objUID", mUID), ActionParam::makeInt("count_seconds", seconds)};
    return forced && mStarBase->runWhileStands([&params] { protocol::addStarBaseAction(kUpgradeForce, params, 2); });
}

// Adds the price of the time to the price of the missing resources. With a cost of 1000 and 400
// held, only 600 are converted to crystals; the 400 are taken as they are by upgradeInstantly.
int32_t Building::getNumCrystalsForUpgradeInstantly() const {
    const BuildingType type = getBuildingType();
    const resources::ResourceType resource = getInfo_upgradeCostResource(type, mLevel);
    const int32_t cost = mStarBase->getBuildingUpgradeCost(type, mLevel);
    const int32_t time = mStarBase->getBuildingUpgradeTime(type, mLevel);
    const int32_t held = mStarBase->getResource(resource);
    // The free limit is in minutes and the time in seconds. With a limit of 5, a time of 300 is
    // free, but 301 is charged for all 301 seconds, not for the one above the limit.
    const int32_t timePrice =
        time > resources::getFreeTimeForUpgrade() * 60 ? resources::getNumCrystalsForTime(time) : 0;
    const int32_t shortfallPrice = cost > held ? resources::getCrystalCost(resource, cost - held) : 0;
    return timePrice + shortfallPrice;
}

bool Building::upgradeInstantly(bool notify) {
    const BuildingType type = getBuildingType();
    const resources::ResourceType resource = getInfo_upgradeCostResource(type, mLevel);
    payments::Operation payment(*mStarBase, "building upgrade instantly");
    int32_t spent = 0;
    int32_t crystals = 0;
    bool resourcePaid = false;
    bool crystalsPaid = false;
    const bool told = mStarBase->runWhileObjectStands(
        *this,
        [&] {
            const bool can = canUpgradeInstantly();
            if (!can) {
                ZEV_ASSERT(can);
                return false;
            }
            // The crystal price must be fixed before the resources are taken, as it depends on
            // what is held. For a cost of 1000 with 400 held it covers 600; worked out after
            // spending the 400 it would cover the whole 1000.
            crystals = getNumCrystalsForUpgradeInstantly();
            spent = std::min(mStarBase->getBuildingUpgradeCost(type, mLevel), mStarBase->getResource(resource));
            // All that is held goes, nothing included: the scripts hear of the resources either way.
            resourcePaid = mStarBase->addResource(resource, -spent);
            return true;
        },
        [&] { crystalsPaid = mStarBase->addCrystals(-crystals, "building upgrade instantly"); },
        [&] { return completeLevel(getInfo_buildTime(type, mLevel), notify); });
    // Each flag belongs to one payment step, so a stop between the two returns the resources and
    // no crystals.
    if (!told) {
        // Stopped before the level was complete and told: what was paid is given back, with the experience the
        // level granted, and the server hears nothing.
        if (resourcePaid) mStarBase->addResource(resource, spent);
        if (crystalsPaid && crystals > 0) mStarBase->addCrystals(crystals, "building upgrade instantly cancel");
        const int64_t granted = payment.kept(payments::cExp);
        if (granted > 0) mStarBase->takeBackExp(static_cast<int32_t>(granted));
        return false;
    }
    // Complete and told: whatever the scripts ended on hearing it, the level counts and goes to the server, paid.
    const int32_t uid = mUID;
    const int32_t level = mLevel;
    mStarBase->runWhileStands([this, type, level] { mStarBase->onBuildingLevelCompleted(type, level); },
                              [uid, crystals, &payment] {
                                  const ActionParam params[] = {ActionParam::makeInt("objUID", uid),
                                                                ActionParam::makeInt("crystals", crystals)};
                                  protocol::addStarBaseAction(kUpgradeInstantly, params, 2);
                                  payment.complete();
                              });
    return true;
}

// Raises the level and grants the experience, then tells the listener. Callers read the build time
// for the level being left and pass it in, because a lookup after setLevel would give the time of
// the next step. False means that the level was refused or the building did not last to the end.
bool Building::completeLevel(int32_t buildTime, bool notify) {
    return mStarBase->runWhileObjectStands(
        *this,
        [this, buildTime] {
            if (!setLevel(mLevel + 1)) return false;
            mStarBase->addExpForTime(buildTime);
            return true;
        },
        [this, notify] {
            if (notify)
                if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onUpgradeComplete(mUID);
        });
}

bool Building::onUpgradeProcessFinished(UpgradeProcess* process) {
    if (hasEnded()) return false;
    if (!process || process != mUpgradeProcess) {
        ZEV_ASSERT(process && mUpgradeProcess == process);
        return false;
    }
    // Cleared before the completion is announced: a listener may start the next upgrade at once,
    // and clearing the pointer afterwards would wipe out that new process.
    mUpgradeProcess = nullptr;
    const BuildingType type = getBuildingType();
    // Kept to tell the two failures of completeLevel apart: a refused level leaves mLevel at this
    // value, while a building ended on the notification already has the higher one.
    const int32_t from = mLevel;
    const bool told = completeLevel(getInfo_buildTime(type, mLevel), true);
    // The level was reached on the server by its time or its finish: it counts even for a building that the
    // scripts ended on hearing of it, which gets no further completion effects, nor those of a subclass.
    if (mLevel > from) mStarBase->onBuildingLevelCompleted(type, mLevel);
    return told && mStarBase->runWhileObjectStands(*this, [this, type] {
        if (type == btHelicopterPlatform)
            mStarBase->getMiniBoosts().buy(MiniBoost::makeKey(MiniBoost::mbpHelicopters, -1), true);
    });
}

int32_t Building::getUpgradeTime() const {
    if (!mUpgradeProcess) {
        ZEV_ASSERT(mUpgradeProcess);
        return -1;
    }
    // mLevel is raised only on completion, so during the upgrade it still selects the time of the
    // step in progress.
    return mStarBase->getBuildingUpgradeTime(getBuildingType(), mLevel);
}

float Building::getUpgradeRemainedTime() const {
    if (!mUpgradeProcess) {
        ZEV_ASSERT(mUpgradeProcess);
        return -1;
    }
    return mUpgradeProcess->getRemainedTime();
}

}  // namespace gameAPI
