// The tech centre's research of technology levels: start, cancel, finish for crystals or by an offer, and the
// instant research.
#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/military/TechCenter.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/processes/UpgradeTechProcess.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::protocol::ActionParam;

// Action codes queued for the star base, one for each way a research changes here. Finishing by an
// offer queues none of them.
constexpr int32_t kResearchStart = 25;
constexpr int32_t kResearchCancel = 26;
constexpr int32_t kResearchFinishNow = 27;
constexpr int32_t kResearchInstantly = 28;

// Queues an action whose only parameter is the type. The type is converted with techs::toProto(),
// because the protocol's numbering is separate from the internal index.
void queueTypeAction(int32_t action, int32_t techType) {
    const ActionParam param = ActionParam::makeInt("technology_type", techs::toProto(techType));
    gameAPI::protocol::addStarBaseAction(action, &param, 1);
}

// Accepts 0 to numTechTypes - 1; anything else asserts and returns false, so callers can leave
// before using the type in a lookup.
bool validType(int32_t techType) {
    if (techType >= 0 && techType < techs::numTechTypes) return true;
    __zev_assert(__FILE__, __LINE__, "techType < techs::numTechTypes");
    return false;
}

}  // namespace

namespace gameAPI {

// The limits are looked up with the current level, not the next one. If a technology at level 2
// needs a researcher of level 4, a level 3 building is refused and a level 4 one passes, unless 2
// is already the highest level.
bool TechCenter::isTechUpgradeAvailable(int32_t techType) const {
    if (findLevel(techType) < 0) return false;
    const int32_t level = getTechLevel(techType);
    return mLevel >= techs::getTechResearcherLevel(techType, level) && level < techs::getTechMaxLevel(techType);
}

// The availability test comes first, so the cost and resource lookups run only for a type that has
// a record and a next level.
bool TechCenter::canTechUpgrade(int32_t techType) const {
    if (isTechUpgrading() || !isTechUpgradeAvailable(techType)) return false;
    const int32_t level = getTechLevel(techType);
    return mStarBase->hasResource(techs::getTechResearchResourceType(techType, level),
                                  mStarBase->getTechResearchCost(techType, level)) &&
           mStarBase->getDrones().hasFreeDrones(false);
}

// Checks everything first, then creates and starts the process, and only then queues the action
// and takes the resource. Each early return therefore leaves the resource and mUpgradeTechProcess
// untouched.
bool TechCenter::startTechUpgrade(int32_t techType) {
    if (mUpgradeTechProcess) {
        __zev_assert(__FILE__, __LINE__, "!mUpgradeTechProcess");
        return false;
    }
    if (techType < 0 || techType >= techs::numTechTypes || !canTechUpgrade(techType)) {
        __zev_assert(__FILE__, __LINE__, "techType < numTechTypes && can");
        return false;
    }
    if (!mStarBase->getDrones().hasFreeDrones(false)) return false;
    auto* process = static_cast<UpgradeTechProcess*>(mStarBase->createProcess(Process::tUpgradeTech, this));
    if (!process) {
        __zev_assert(__FILE__, __LINE__, "mUpgradeTechProcess");
        return false;
    }
    // The level reached so far selects the cost, while the process is given the level to reach: at
    // level 2 it starts for level 3 and the price is that of level 2.
    const int32_t level = getTechLevel(techType);
    if (!process->start(techType, level + 1)) {
        // The process has not been stored in mUpgradeTechProcess yet, so a failed start has to end
        // it here.
        lifetime::end(process);
        return false;
    }
    mUpgradeTechProcess = process;
    payments::Operation payment(*mStarBase, "tech research start");
    queueTypeAction(kResearchStart, techType);
    payment.complete();
    mStarBase->addResource(techs::getTechResearchResourceType(techType, level),
                           -mStarBase->getTechResearchCost(techType, level));
    // The listener is optional and is told only after the process is stored and the cost taken, so
    // it sees the new state.
    if (GameAPIEventHandler* listener = mStarBase->getListener())
        listener->onTechUpgradeStarted(static_cast<uint32_t>(mUID), techType);
    return true;
}

bool TechCenter::cancelTechUpgrade() {
    if (!isTechUpgrading()) {
        __zev_assert(__FILE__, __LINE__, "isTechUpgrading()");
        return false;
    }
    // Type and level are read before cancel(), because the pointer is dropped right after it. The
    // level rises only on completion, so it is still the one the research started from.
    const int32_t techType = mUpgradeTechProcess->getTechType();
    const int32_t level = getTechLevel(techType);
    mUpgradeTechProcess->cancel();
    mUpgradeTechProcess = nullptr;
    payments::Operation payment(*mStarBase, "tech research cancel");
    queueTypeAction(kResearchCancel, techType);
    payment.complete();
    // Integer division drops the fraction: a cost of 75 with a restore percent of 50 gives 3750 /
    // 100 = 37. A refund of 0 is not booked.
    const int32_t refund = mStarBase->getTechResearchCost(techType, level) * resources::getCancelRestorePercent() / 100;
    if (refund > 0) mStarBase->addResource(techs::getTechResearchResourceType(techType, level), refund);
    return true;
}

bool TechCenter::isTechUpgrading() const { return mUpgradeTechProcess && !mUpgradeTechProcess->isFinished(); }

// Returns numTechTypes, which is no valid type, when nothing is being researched.
int32_t TechCenter::getUpgradingTechType() const {
    return isTechUpgrading() ? mUpgradeTechProcess->getTechType() : techs::numTechTypes;
}

bool TechCenter::canFinishTechUpgrade() const { return canFinishProcess(mUpgradeTechProcess); }

int32_t TechCenter::getNumCrystalsForFinishTechUpgrade() const {
    return getNumCrystalsForFinishProcess(mUpgradeTechProcess);
}

bool TechCenter::finishTechUpgrade() {
    if (!canFinishTechUpgrade()) return false;
    // Type and price are taken before finishNow(), since completion through
    // onTechUpgradeFinished() sets mUpgradeTechProcess to null. The crystals are charged only once
    // finishNow() has succeeded.
    const int32_t techType = mUpgradeTechProcess->getTechType();
    const int32_t price = mUpgradeTechProcess->getNumCrystalsForFinish();
    if (!mUpgradeTechProcess->finishNow()) return false;
    payments::Operation payment(*mStarBase, "tech research finish");
    mStarBase->addCrystals(-price, "finish tech upgrade");
    queueTypeAction(kResearchFinishNow, techType);
    payment.complete();
    return true;
}

bool TechCenter::finishTechUpgradeByOffer() { return canFinishTechUpgrade() && mUpgradeTechProcess->finishNow(); }

// The price has two parts: crystals for the whole research time, and crystals for the missing
// resource. With a cost of 500 and 300 held, the second part covers 200; with 500 or more held it
// is left out. An invalid type gives 0.
int32_t TechCenter::getNumCrystalsForUpgradeTechInstantly(int32_t techType) const {
    if (!validType(techType)) return 0;
    const int32_t level = getTechLevel(techType);
    const int32_t cost = mStarBase->getTechResearchCost(techType, level);
    const resources::ResourceType resource = techs::getTechResearchResourceType(techType, level);
    const int32_t held = mStarBase->getResource(resource);
    int32_t price = resources::getNumCrystalsForTime(mStarBase->getTechResearchTime(techType, level));
    if (held < cost) price += resources::getCrystalCost(resource, cost - held);
    return price;
}

// Needs only crystals, since the price already covers a resource shortage; no drone is asked for.
// A running research blocks it.
bool TechCenter::canUpgradeTechInstantly(int32_t techType) const {
    if (isTechUpgrading() || !validType(techType)) return false;
    return mStarBase->hasCrystals(getNumCrystalsForUpgradeTechInstantly(techType));
}

bool TechCenter::upgradeTechInstantly(int32_t techType) {
    if (!canUpgradeTechInstantly(techType)) {
        __zev_assert(__FILE__, __LINE__, "can");
        return false;
    }
    // A technology at its highest level has no next level to buy: refused before anything is paid.
    const int32_t level = getTechLevel(techType);
    // Also refuses a negative level, so the lookups below work on an existing level with a next
    // one.
    if (level < 0 || level + 1 > techs::getTechMaxLevel(techType)) return false;
    const int32_t seconds = mStarBase->getTechResearchTime(techType, level);
    const int32_t cost = mStarBase->getTechResearchCost(techType, level);
    const resources::ResourceType resource = techs::getTechResearchResourceType(techType, level);
    // Crystals stand in for the time and for the part of the cost not held; what is held is spent.
    const int32_t price = getNumCrystalsForUpgradeTechInstantly(techType);
    // Must follow the price calculation, which depends on the amount held: spending first would
    // make the shortage look larger. With a cost of 500 and 300 held, 300 is spent and crystals
    // pay for 200.
    const int32_t spent = std::min(cost, mStarBase->getResource(resource));
    payments::Operation payment(*mStarBase, "tech research instantly");
    mStarBase->addResource(resource, -spent);
    mStarBase->addCrystals(-price, "tech upgrade instantly");
    setTechLevel(techType, level + 1);
    // Grants the experience of the full research time, although no time has passed; seconds was
    // read before the level rose, so it belongs to the level just bought.
    mStarBase->addExpForTime(seconds);
    const ActionParam params[] = {ActionParam::makeInt("technology_type", techs::toProto(techType)),
                                  ActionParam::makeInt("crystals", price)};
    // Sends the crystal price along with the type, unlike the other research actions, which send
    // the type alone.
    protocol::addStarBaseAction(kResearchInstantly, params, 2);
    payment.complete();
    return true;
}

// Asserts and returns -1 without a process, so callers should check isTechUpgrading() first;
// getTechUpgradePercent() follows the same rule.
float TechCenter::getTechUpgradeRemainedTime() const {
    if (!mUpgradeTechProcess) {
        __zev_assert(__FILE__, __LINE__, "mUpgradeTechProcess");
        return -1.0f;
    }
    return mUpgradeTechProcess->getRemainedTime();
}

int32_t TechCenter::getTechUpgradePercent() const {
    if (!mUpgradeTechProcess) {
        __zev_assert(__FILE__, __LINE__, "mUpgradeTechProcess");
        return -1;
    }
    return mUpgradeTechProcess->getPercent();
}

// Accepts only the process this building holds; a null or foreign one asserts and changes nothing.
bool TechCenter::onTechUpgradeFinished(UpgradeTechProcess* process) {
    if (!process || process != mUpgradeTechProcess) {
        __zev_assert(__FILE__, __LINE__, "upgradeTechProcess && mUpgradeTechProcess == upgradeTechProcess");
        return false;
    }
    // Cleared before the level is set, so the building is free for another research even when
    // setTechLevel() fails. In that case no experience is given.
    mUpgradeTechProcess = nullptr;
    if (!setTechLevel(process->getTechType(), process->getLevel())) return false;
    mStarBase->addExpForTime(process->getTotal());
    return true;
}

}  // namespace gameAPI
