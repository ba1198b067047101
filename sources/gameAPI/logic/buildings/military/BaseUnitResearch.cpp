/*
 * Runs unit research in a building: it keeps a level for each unit type the building researches
 * and moves one research at a time through start, cancel, finish or instant purchase. The running
 * research lives in a separate process object, and the unit's level stays unchanged until
 * onUnitUpgradeFinished copies the target level from it. Costs are therefore looked up by the old
 * level throughout. Player operations also queue a protocol action inside a payment operation,
 * while finishes granted from elsewhere skip both. A saved building restores its unit levels first
 * and its running process last.
 */
#include "sources/gameAPI/logic/buildings/military/BaseUnitResearch.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/Quests/Quest.h"
#include "sources/gameAPI/logic/Quests/QuestList.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/processes/UpgradeUnitProcess.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::protocol::ActionParam;

constexpr int32_t kResearchStart = 17;
constexpr int32_t kResearchCancel = 18;
constexpr int32_t kResearchFinishNow = 19;
constexpr int32_t kResearchInstantly = 20;

void queueTypeAction(int32_t action, int32_t unitType) {
    // Unit types count from 0 here but from 1 in the action, so type 0 is sent as 1.
    const ActionParam param = ActionParam::makeInt("type", unitType + 1);
    gameAPI::protocol::addStarBaseAction(action, &param, 1);
}

bool validType(int32_t unitType) {
    if (unitType >= 0 && unitType < units::numUnitTypes) return true;
    __zev_assert(__FILE__, __LINE__, "unitType < units::numUnitTypes");
    return false;
}

}  // namespace

namespace gameAPI {

// The type is a parameter because a virtual getBuildingType call in this constructor would not
// reach the derived class's override. Records start at level 0, meaning not available yet, and the
// set of records is fixed from here on; later methods only change their levels.
BaseUnitResearch::BaseUnitResearch(int32_t uid, StarBase* starBase, BuildingType type) : Building(uid, starBase) {
    for (int32_t unitType = 0; unitType < units::numUnitTypes; ++unitType) {
        if (units::getUnitResearcher(unitType, 0) != type) continue;
        // More types than a building researches come only from a broken units document: the first ones stay.
        if (!mUnits.canAdd()) {
            __zev_assert(__FILE__, __LINE__, "mUnits.canAdd()");
            break;
        }
        mUnits.add(Unit{unitType, 0});
    }
}

void BaseUnitResearch::forgetProcess(const Process* process) {
    Building::forgetProcess(process);
    // Clears the pointer so that later queries do not reach a process the building was told to
    // forget.
    if (process == mUpgradeUnitProcess) mUpgradeUnitProcess = nullptr;
}

bool BaseUnitResearch::hasDrone() const {
    // While a research runs, its process answers for the drone; otherwise the base building does,
    // so a drone used for other work is still reported.
    return isUnitUpgrading() ? mUpgradeUnitProcess->hasDrone() : Building::hasDrone();
}

int32_t BaseUnitResearch::droneUID() const {
    return isUnitUpgrading() ? mUpgradeUnitProcess->getDroneUID() : Building::droneUID();
}

int32_t BaseUnitResearch::getUnitCurrentLevel(int32_t unitType, const StarBase* starBase) {
    if (!starBase) {
        ZEV_ASSERT(starBase);
        return 0;
    }
    const BuildingType researcher = units::getUnitResearcher(unitType, 0);
    // The cast below is valid only for these three types, which all derive from BaseUnitResearch.
    // A further research building has to be added here as well.
    if (researcher != btAcademy && researcher != btMachineShop && researcher != btHeavyVehicleFactory) {
        __zev_assert(__FILE__, __LINE__, "researcherIsValid");
        return -1;
    }
    const StarBase::BuildingList* buildings = starBase->getBuildingsOfType(researcher);
    if (!buildings || buildings->empty()) return unitType == units::utMarine ? 1 : 0;
    // Only the first building of the type is asked, so its records stand for the player's level.
    return static_cast<const BaseUnitResearch*>(buildings->front())->getUnitLevel(unitType);
}

int32_t BaseUnitResearch::findUnit(int32_t unitType) const {
    for (uint32_t i = 0; i < mUnits.size(); ++i)
        if (mUnits[i].unitType == unitType) return static_cast<int32_t>(i);
    return -1;
}

bool BaseUnitResearch::isUnitAvailable(int32_t unitType) const {
    const int32_t index = findUnit(unitType);
    return index >= 0 && mUnits[static_cast<uint32_t>(index)].level > 0;
}

int32_t BaseUnitResearch::getUnitLevel(int32_t unitType) const {
    const int32_t index = findUnit(unitType);
    if (index < 0) {
        __zev_assert(__FILE__, __LINE__, "Unknown unit type!");
        return -1;
    }
    return mUnits[static_cast<uint32_t>(index)].level;
}

bool BaseUnitResearch::setUnitLevel(int32_t unitType, int32_t level) {
    const int32_t index = findUnit(unitType);
    if (index < 0) {
        __zev_assert(__FILE__, __LINE__, "Unknown unit type!");
        return false;
    }
    // The range includes both ends: 0 is the level of a unit not yet available, and the unit's
    // maximum level is allowed.
    if (level < 0 || level > units::getInfo_unitMaxLevel(unitType)) {
        __zev_assert(__FILE__, __LINE__, "level >= 0 && level <= maxLevel");
        return false;
    }
    mUnits[static_cast<uint32_t>(index)].level = level;
    return true;
}

void BaseUnitResearch::updateLevelParams() {
    Building::updateLevelParams();
    // Makes a unit available at level 1 once the building reaches the level required for it. Units
    // already above 0 are left alone, so recalculating does not lose researched levels, and a unit
    // is not made unavailable again when the requirement is no longer met.
    for (Unit& unit : mUnits)
        if (unit.level <= 0 && mLevel >= units::getUnitResearcherLevel(unit.unitType, 0)) unit.level = 1;
}

bool BaseUnitResearch::canResearchNextLevel(int32_t unitType) const {
    const int32_t index = findUnit(unitType);
    if (index < 0) {
        __zev_assert(__FILE__, __LINE__, "Unknown unit type!");
        return false;
    }
    const int32_t level = mUnits[static_cast<uint32_t>(index)].level;
    // The requirement is looked up by the unit's current level, so it describes the step to the
    // next one. A unit at level 3 needs the building level listed for 3 in order to reach 4, and
    // the maximum must be above 3.
    return mLevel >= units::getUnitResearcherLevel(unitType, level) && level < units::getInfo_unitMaxLevel(unitType);
}

bool BaseUnitResearch::canUnitUpgrade(int32_t unitType) const {
    if (isUnitUpgrading() || !canResearchNextLevel(unitType)) return false;
    const int32_t level = getUnitLevel(unitType);
    return mStarBase->hasResource(units::getUnitResearchResourceType(unitType, level),
                                  mStarBase->getUnitResearchCost(unitType, level)) &&
           mStarBase->getDrones().hasFreeDrones(false);
}

bool BaseUnitResearch::startUnitUpgrade(int32_t unitType) {
    // Stricter than isUnitUpgrading: a finished process that has not been cleared yet also blocks
    // a new start.
    if (mUpgradeUnitProcess) {
        __zev_assert(__FILE__, __LINE__, "!mUpgradeUnitProcess");
        return false;
    }
    const bool can = unitType >= 0 && unitType < units::numUnitTypes && canUnitUpgrade(unitType);
    if (!can) {
        __zev_assert(__FILE__, __LINE__, "unitType < numUnitTypes && can");
        return false;
    }
    if (!mStarBase->getDrones().hasFreeDrones(false)) return false;
    auto* process = static_cast<UpgradeUnitProcess*>(mStarBase->createProcess(Process::tUpgradeUnit, this));
    if (!process) {
        __zev_assert(__FILE__, __LINE__, "mUpgradeUnitProcess");
        return false;
    }
    const int32_t level = getUnitLevel(unitType);
    // The process gets the level to be reached, while the unit record keeps the old one. The
    // pointer is stored and the cost taken only after a successful start, so a failure has just
    // the new process to end and nothing to pay back.
    if (!process->start(unitType, level + 1)) {
        lifetime::end(process);
        return false;
    }
    mUpgradeUnitProcess = process;
    payments::Operation payment(*mStarBase, "unit research start");
    queueTypeAction(kResearchStart, unitType);
    payment.complete();
    mStarBase->addResource(units::getUnitResearchResourceType(unitType, level),
                           -mStarBase->getUnitResearchCost(unitType, level));
    if (GameAPIEventHandler* listener = mStarBase->getListener())
        listener->onUnitUpgradeStarted(static_cast<uint32_t>(mUID), unitType);
    return true;
}

bool BaseUnitResearch::cancelUnitUpgrade() {
    if (!isUnitUpgrading()) {
        __zev_assert(__FILE__, __LINE__, "isUnitUpgrading()");
        return false;
    }
    // Type and level are read while the process is still reachable. The level has not changed
    // since the start, so the cost looked up below is for the same step that was paid for.
    const int32_t unitType = mUpgradeUnitProcess->getUnitType();
    const int32_t level = getUnitLevel(unitType);
    if (!mUpgradeUnitProcess->cancel()) return false;
    mUpgradeUnitProcess = nullptr;
    payments::Operation payment(*mStarBase, "unit research cancel");
    queueTypeAction(kResearchCancel, unitType);
    payment.complete();
    // Multiplying before dividing keeps the percentage exact until the final rounding down: a cost
    // of 999 at 50 percent returns 499. Dividing first would return 450.
    const int32_t refund = mStarBase->getUnitResearchCost(unitType, level) * resources::getCancelRestorePercent() / 100;
    if (refund > 0) mStarBase->addResource(units::getUnitResearchResourceType(unitType, level), refund);
    return true;
}

// A process that has finished but is still attached does not count as running, which is why the
// pointer alone is not enough.
bool BaseUnitResearch::isUnitUpgrading() const { return mUpgradeUnitProcess && !mUpgradeUnitProcess->isFinished(); }

int32_t BaseUnitResearch::getUpgradingUnitType() const {
    // The result numUnitTypes means that nothing is being researched, so it must not be used as a
    // unit type.
    return isUnitUpgrading() ? mUpgradeUnitProcess->getUnitType() : units::numUnitTypes;
}

bool BaseUnitResearch::canFinishUnitUpgrade() const { return canFinishProcess(mUpgradeUnitProcess); }

int32_t BaseUnitResearch::getNumCrystalsForFinishUnitUpgrade() const {
    return getNumCrystalsForFinishProcess(mUpgradeUnitProcess);
}

bool BaseUnitResearch::finishUnitUpgrade() {
    if (!canFinishUnitUpgrade()) return false;
    // Type and price are read before finishNow, because completing the research clears
    // mUpgradeUnitProcess in onUnitUpgradeFinished and the process may no longer be reachable
    // afterwards.
    const int32_t unitType = mUpgradeUnitProcess->getUnitType();
    const int32_t price = mUpgradeUnitProcess->getNumCrystalsForFinish();
    if (!mUpgradeUnitProcess->finishNow()) return false;
    payments::Operation payment(*mStarBase, "unit research finish");
    mStarBase->addCrystals(-price, "finish unit upgrade");
    queueTypeAction(kResearchFinishNow, unitType);
    payment.complete();
    return true;
}

bool BaseUnitResearch::finishUnitUpgradeWithoutAction() {
    // Applies the same check as the paid finish but takes no crystals and queues no action.
    return canFinishUnitUpgrade() && mUpgradeUnitProcess->finishNow();
}

bool BaseUnitResearch::finishGrantedUnitUpgrade() {
    UpgradeUnitProcess* process = mUpgradeUnitProcess;
    // Asks the process itself whether it can finish, without going through the building's
    // canFinishProcess check.
    return process && !process->isFinished() && process->canFinishNow() && process->finishNow();
}

int32_t BaseUnitResearch::getNumCrystalsForUpgradeUnitInstantly(int32_t unitType) const {
    if (!validType(unitType)) return 0;
    const int32_t level = getUnitLevel(unitType);
    const int32_t cost = mStarBase->getUnitResearchCost(unitType, level);
    const resources::ResourceType resource = units::getUnitResearchResourceType(unitType, level);
    const int32_t held = mStarBase->getResource(resource);
    // The price has two parts: crystals for the whole research time, and crystals for the missing
    // part of the cost. With a cost of 1000 and 400 held, the second part covers 600; with 1000 or
    // more held it is left out.
    int32_t price = resources::getNumCrystalsForTime(mStarBase->getUnitResearchTime(unitType, level));
    if (held < cost) price += resources::getCrystalCost(resource, cost - held);
    return price;
}

bool BaseUnitResearch::canUpgradeUnitInstantly(int32_t unitType) const {
    if (isUnitUpgrading() || !validType(unitType)) return false;
    return mStarBase->hasCrystals(getNumCrystalsForUpgradeUnitInstantly(unitType));
}

bool BaseUnitResearch::upgradeUnitInstantly(int32_t unitType) {
    if (!canUpgradeUnitInstantly(unitType)) {
        __zev_assert(__FILE__, __LINE__, "can");
        return false;
    }
    const int32_t index = findUnit(unitType);
    if (index < 0) return false;
    const int32_t level = mUnits[static_cast<uint32_t>(index)].level;
    if (level + 1 > units::getInfo_unitMaxLevel(unitType)) return false;
    const int32_t seconds = mStarBase->getUnitResearchTime(unitType, level);
    const int32_t cost = mStarBase->getUnitResearchCost(unitType, level);
    const resources::ResourceType resource = units::getUnitResearchResourceType(unitType, level);
    // Crystals stand in for the time and for the part of the cost not held; what is held is spent.
    const int32_t price = getNumCrystalsForUpgradeUnitInstantly(unitType);
    const int32_t spent = std::min(cost, mStarBase->getResource(resource));
    payments::Operation payment(*mStarBase, "unit research instantly");
    mStarBase->addResource(resource, -spent);
    mStarBase->addCrystals(-price, "unit upgrade instantly");
    setUnitLevel(unitType, level + 1);
    // No process exists on this path, so onUnitUpgradeFinished does not run; the experience and
    // quest progress it would give are granted here.
    mStarBase->addExpForTime(seconds);
    mStarBase->getQuestList().updateQuestsProgress(Quest::atUnitResearch);
    const ActionParam params[] = {ActionParam::makeInt("type", unitType + 1), ActionParam::makeInt("crystals", price)};
    protocol::addStarBaseAction(kResearchInstantly, params, 2);
    payment.complete();
    return true;
}

float BaseUnitResearch::getUnitUpgradeRemainedTime() const {
    // Tests the pointer rather than isUnitUpgrading, so a finished process that is still attached
    // is also asked. The result is -1 when there is none.
    if (!mUpgradeUnitProcess) {
        __zev_assert(__FILE__, __LINE__, "mUpgradeUnitProcess");
        return -1;
    }
    return mUpgradeUnitProcess->getRemainedTime();
}

int32_t BaseUnitResearch::getUnitUpgradePercent() const {
    if (!mUpgradeUnitProcess) {
        __zev_assert(__FILE__, __LINE__, "mUpgradeUnitProcess");
        return -1;
    }
    return mUpgradeUnitProcess->getPercent();
}

bool BaseUnitResearch::onUnitUpgradeFinished(UpgradeUnitProcess* process) {
    if (!process || process != mUpgradeUnitProcess) {
        __zev_assert(__FILE__, __LINE__, "upgradeUnitProcess && mUpgradeUnitProcess == upgradeUnitProcess");
        return false;
    }
    // Detached before the level and quests are updated, so code reached from there sees the
    // building as free. The parameter still gives access to the process for its type, level and
    // total time.
    mUpgradeUnitProcess = nullptr;
    if (!setUnitLevel(process->getUnitType(), process->getLevel())) return false;
    mStarBase->addExpForTime(process->getTotal());
    mStarBase->getQuestList().updateQuestsProgress(Quest::atUnitResearch);
    return true;
}

bool BaseUnitResearch::load(const game_logic::builds::Build* info) {
    if (!Building::load(info)) return false;
    for (const auto& record : info->unit_levels()) {
        const int32_t unitType = units::fromProto(static_cast<int32_t>(record.type()));
        if (unitType < 0 || unitType >= units::numUnitTypes) return false;
        const int32_t level = static_cast<int32_t>(record.level());
        // A record must fit the unit's maximum level and name a unit that this building researches
        // at that level. A bad record fails the whole load, with the levels read before it already
        // stored.
        const bool res = level <= units::getInfo_unitMaxLevel(unitType) &&
                         units::getUnitResearcher(unitType, level) == getBuildingType();
        if (!res) {
            __zev_assert(__FILE__, __LINE__, "res");
            return false;
        }
        const int32_t index = findUnit(unitType);
        if (index < 0) {
            __zev_assert(__FILE__, __LINE__, "setupRes");
            return false;
        }
        mUnits[static_cast<uint32_t>(index)].level = level;
    }
    // The levels are complete at this point, so a base that cannot be changed, or has no research
    // running, still loads successfully without a process.
    if (!mStarBase->canChange() || !info->has_research_unit_process()) return true;
    auto* process = static_cast<UpgradeUnitProcess*>(Process::create(Process::tUpgradeUnit, mStarBase, this));
    const bool res = process && process->load(info->research_unit_process());
    if (!res) {
        __zev_assert(__FILE__, __LINE__, "res");
        lifetime::end(process);
        return false;
    }
    // Attached only after its own load succeeded, so the building does not point to a process that
    // was ended above.
    mUpgradeUnitProcess = process;
    return true;
}

}  // namespace gameAPI
