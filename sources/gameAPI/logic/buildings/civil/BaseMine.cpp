/*
 * Runs a mine: how much it produces, how its stock moves to the base, and the boost that
 * multiplies production for a time. Storage itself comes from BaseStorage, whose amounts and
 * capacity are used here, while the mining process holds the remaining boost time. Loading and
 * level changes extend the base class's versions and call them first. Collecting and boosting
 * change the base's resources or crystals, whose callbacks may end the mine, so both check for
 * that and reverse their changes before anything is sent.
 */
#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/logic/boost/boost.h"
#include "sources/gameAPI/logic/buildings/building_level_table.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/processes/MiningProcess.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::protocol::ActionParam;

// These share the numbering of addStarBaseAction with the upgrade actions, which use codes up to
// 6.
constexpr int32_t kCollectResources = 7;
constexpr int32_t kEnableBoost = 8;
constexpr int32_t kFillGenerator = 9;

}  // namespace

namespace gameAPI {

bool BaseMine::load(const game_logic::builds::Build* info) {
    if (!BaseStorage::load(info)) return false;
    // A boost is restored only onto an existing mining process, since that process keeps the time.
    if (!info->has_boost() || !mMiningProcess) return true;
    const bool available = isBoostAvailable();
    if (!available) {
        ZEV_ASSERT(available);
        return true;
    }
    const auto& record = info->boost();
    // Both values are widened before subtracting so that an expired boost gives a negative number.
    // A time of 3600 with 3000 passed leaves 600; with 4000 passed the result is -400 and the mine
    // loads unboosted.
    const int64_t left = static_cast<int64_t>(record.time()) - static_cast<int64_t>(record.passed_time());
    if (left > 0) {
        mBoosting = true;
        mBoostCoef = record.coef();
        mMiningProcess->setBoostTimeRemained(static_cast<int32_t>(left));
    }
    return true;
}

void BaseMine::updateLevelParams() {
    BaseStorage::updateLevelParams();
    mRPH = getInfo_RPH(getBuildingType(), mLevel);
    // Runs at each parameter update, so the null test keeps a second process from being created. A
    // mine that is upgrading, or a base in another mode, gets none here.
    if (mStarBase->getMode() == gameAPI::modeOwn && !mMiningProcess && !isUpgrading())
        mMiningProcess = static_cast<MiningProcess*>(Process::create(Process::tMining, mStarBase, this));
}

void BaseMine::forgetProcess(const Process* process) {
    if (process == mMiningProcess) mMiningProcess = nullptr;
    BaseStorage::forgetProcess(process);
}

// Asks the prepared table first and reads the document only when that has no value. A missing
// entry gives 0, a mine that produces nothing.
int32_t BaseMine::getInfo_RPH(BuildingType type, int32_t level) {
    using namespace config_reader;
    static LevelTable table = buildingLevelTable(ctMining, "rph");
    if (const auto value = table.value(type, level)) return *value;
    plist::Elem levels = document(ctMining).getElem(getTypeName(type));
    return getInt(entryAt(levels, level), "rph", 0);
}

float BaseMine::getProductionFactor(const StarBase* starBase, resources::ResourceType type) {
    float factor = starBase->getPremiumAdvisor().getMiningRatio();
    if (type == resources::rtTitan) factor *= starBase->getCorporationInfo().getTitanMiningCoef();
    if (type == resources::rtEnergy) factor *= starBase->getCorporationInfo().getEnergyMiningCoef();
    const uint32_t boost = starBase->getMiniBoostValue(MiniBoost::makeKey(MiniBoost::mbpResourceProduce, type));
    // The mini boost is a percentage on top of the other factors: a value of 20 multiplies their
    // product by 1.2.
    return factor * (1.0f + 0.01f * static_cast<float>(boost));
}

int32_t BaseMine::getActualRPH() const {
    // The fraction is dropped: 105 per hour at a factor of 1.5 gives 157, not 157.5.
    return static_cast<int32_t>(static_cast<float>(mRPH) * getProductionFactor(mStarBase, getMineResourceType()));
}

int32_t BaseMine::getCollected() const {
    const double stored = getResource(getMineResourceType());
    // The -1 for a resource that cannot be stored is passed on instead of being taken for an
    // amount.
    return stored < 0 ? -1 : static_cast<int32_t>(stored);
}

bool BaseMine::collectResources() {
    const resources::ResourceType type = getMineResourceType();
    if (!canStoreResource(type)) return false;
    const double collected = mStored[type];
    if (collected <= 0) return false;
    // Whole units move; the fraction mined so far stays in the mine.
    const double room = mStarBase->getResourceFreeSpace(type);
    // With 120.7 mined and room for 50, 50 move and 70.7 stay. With less than one whole unit, or a
    // full base, the amount is 0 and nothing is collected or counted.
    const auto amount = static_cast<int32_t>(std::min(collected, room));
    payments::Operation collect(*mStarBase, "mine collect");
    if (amount <= 0 || !mStarBase->addResource(type, amount)) return false;
    Missions& missions = mStarBase->getMissions();
    const Missions::Progress counted =
        missions.onAction(type == resources::rtTitan ? Missions::dmCollectTitan : Missions::dmCollectEnergy, amount);
    // A script that heard the count may have ended the mine or its base: the collect is then undone, its count
    // too (an ended base refuses the change itself).
    if (hasEnded()) {
        mStarBase->addResource(type, -amount);
        missions.undo(counted);
        return false;
    }
    // The mine's own stock is reduced only after the mission callbacks, so undoing a collect has
    // just the base and the count to put back.
    addResource(type, -amount);
    ActionParam params[] = {
        ActionParam::makeInt("objUID", mUID),
        ActionParam::makeInt("type", resources::toProto(type)),
        ActionParam::makeFloat("value", 0),
    };
    // Written as a double because it holds every int32_t exactly, while a float starts to round
    // above 16777216.
    params[2].value.setDouble(amount);
    protocol::addStarBaseAction(kCollectResources, params, 3);
    collect.complete();
    return true;
}

bool BaseMine::fillResources() {
    const resources::ResourceType type = getMineResourceType();
    if (canStoreResource(type)) addResource(type, mCapacity - mStored[type]);
    const ActionParam uid = ActionParam::makeInt("objUID", mUID);
    protocol::addStarBaseAction(kFillGenerator, &uid, 1);
    return true;
}

bool BaseMine::isBoostAvailable() const { return boost::isAvailable(getBuildingType(), mLevel); }

bool BaseMine::canBoost() const {
    return !mBoosting && !isUpgrading() && isBoostAvailable() && mMiningProcess &&
           mStarBase->hasCrystals(boost::getCrystalCost(getBuildingType(), mLevel));
}

bool BaseMine::boost() {
    const bool can = canBoost();
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    // Read once, so that a refund returns exactly what was taken.
    const int32_t price = boost::getCrystalCost(getBuildingType(), mLevel);
    payments::Operation payment(*mStarBase, "mine boost");
    bool paid = false;
    bool sent = false;
    mStarBase->runWhileObjectStands(
        *this,
        [&] {
            paid = mStarBase->addCrystals(-price, "boost mine");
            if (!paid) ZEV_ASSERT(paid);
            return paid;
        },
        [&] {
            const ActionParam uid = ActionParam::makeInt("objUID", mUID);
            protocol::addStarBaseAction(kEnableBoost, &uid, 1);
            payment.complete();
            // The boost state is set only after payment and sending, and before the listener hears
            // of it, so the listener finds the mine already boosted.
            mBoosting = true;
            mBoostCoef = static_cast<float>(boost::getCoef(getBuildingType(), mLevel));
            mMiningProcess->setBoostTimeRemained(boost::getTime(getBuildingType(), mLevel));
            sent = true;
        },
        [this] {
            if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onMineBoostStarted(mUID);
        });
    // A mine ended as the scripts heard of the crystals is not boosted: they are given back. Once sent, the boost
    // stands on the server, whatever its notification ends.
    if (paid && !sent && price > 0) mStarBase->addCrystals(price, "boost mine cancel");
    return sent;
}

void BaseMine::stopBoost() {
    if (hasEnded()) return;
    ZEV_ASSERT(isBoosting());
    mBoosting = false;
    mBoostCoef = 1.0f;
    // Told last, when the flag and the coefficient are already back to normal.
    if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onMineBoostFinished(mUID);
}

int32_t BaseMine::getBoostTimeRemained() const {
    if (!mMiningProcess) return 0;
    if (!isBoosting()) {
        ZEV_ASSERT(isBoosting());
        return 0;
    }
    return mMiningProcess->getBoostTimeRemained();
}

}  // namespace gameAPI
