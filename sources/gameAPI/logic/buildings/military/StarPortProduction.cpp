// The star port's side of unit production: queuing and paying, removing and refunding, finishing and speeding
// up, and the queries the scripts read.
#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/military/BaseUnitResearch.h"
#include "sources/gameAPI/logic/buildings/military/StarPort.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/processes/ProductionUnitProcess.h"
#include "sources/gameAPI/logic/processes/production_queue_progress.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::protocol::ActionParam;

// Codes that addStarBaseAction sends for removing, finishing and speeding up. Adding has no code
// here because it goes through addStarPortProduction.
constexpr int32_t kProductionRemoveUnit = 14;
constexpr int32_t kProductionFinishNow = 15;
constexpr int32_t kProductionForce = 16;

// Reports a missing queue and carries on, so callers must still act on the result. The queries
// below then answer with a neutral value such as 0 or numUnitTypes.
bool hasQueue(const gameAPI::ProductionUnitProcess* process) {
    if (process) return true;
    __zev_assert(__FILE__, __LINE__, "mProductionProcess");
    return false;
}

// Packs the queue's state for the shared progress helpers: number of tasks, current index, time
// per unit and time already spent. With no current task the index may be out of range, so getTask
// is skipped and both times go in as 0.
production_queue_progress::Current currentTask(const gameAPI::ProductionUnitProcess& process) {
    const int32_t index = process.getCurrentTaskIndex();
    const bool listed = index >= 0 && index < process.getNumTasks();
    return {process.getNumTasks(), index, listed ? process.getTask(index).unitTime : 0,
            listed ? process.getTask(index).elapsed : 0.0f};
}

}  // namespace

namespace gameAPI {

// Both the resource and the cost depend on the unit's current level, so they must be asked for at
// the same level to form one price.
resources::ResourceType StarPort::productionResource(int32_t unitType) const {
    return units::getUnitResourceType(unitType, BaseUnitResearch::getUnitCurrentLevel(unitType, mStarBase));
}

int32_t StarPort::productionCost(int32_t unitType, int32_t count) const {
    return count * mStarBase->getUnitProductionCost(unitType, BaseUnitResearch::getUnitCurrentLevel(unitType, mStarBase));
}

// A bad type or count is a caller's error and is asserted, while a unit still at level 0 or a lack
// of resources is an ordinary refusal without a report.
bool StarPort::canAddUnitToProduction(int32_t unitType, int32_t count) const {
    if (unitType < 0 || unitType >= units::numUnitTypes || count <= 0) {
        __zev_assert(__FILE__, __LINE__, "unitType < numUnitTypes && count > 0");
        return false;
    }
    if (BaseUnitResearch::getUnitCurrentLevel(unitType, mStarBase) <= 0) return false;
    return mStarBase->hasResource(productionResource(unitType), productionCost(unitType, count));
}

bool StarPort::addUnitToProduction(int32_t unitType, int32_t count) {
    if (!canAddUnitToProduction(unitType, count)) return false;
    // The process is created with the first order and reused by later ones.
    if (!mProductionProcess) {
        mProductionProcess =
            static_cast<ProductionUnitProcess*>(mStarBase->createProcess(Process::tProductionUnit, this));
        if (!hasQueue(mProductionProcess)) return false;
    }
    if (BaseUnitResearch::getUnitCurrentLevel(unitType, mStarBase) <= 0) {
        __zev_assert(__FILE__, __LINE__, "unitLevel > 0");
        return false;
    }
    // The units join the queue before anything is sent or charged, so a refused order costs
    // nothing and leaves no action behind.
    if (!mProductionProcess->addUnits(unitType, count)) return false;
    payments::Operation payment(*mStarBase, "unit production add");
    protocol::addStarPortProduction(mUID, unitType, count);
    payment.complete();
    // Sent, the units are paid for; a port that the payment's call ends is told of no more.
    mStarBase->runWhileObjectStands(
        *this, [&] { mStarBase->addResource(productionResource(unitType), -productionCost(unitType, count)); },
        [&] {
            // The listener is optional and hears of the order after the charge, so it sees the
            // reduced resources.
            if (GameAPIEventHandler* listener = mStarBase->getListener())
                listener->onUnitAddedToProduction(static_cast<uint32_t>(mUID), unitType, count);
        });
    return true;
}

// The queue decides first: if it refuses the removal, no action is sent and nothing is given back.
bool StarPort::removeUnitFromProduction(int32_t unitType, int32_t count) {
    if (!hasQueue(mProductionProcess) || !mProductionProcess->removeUnits(unitType, count)) return false;
    // The type goes out shifted by one, so unit type 0 is sent as 1, whereas addStarPortProduction
    // is given the unshifted type.
    const ActionParam params[] = {ActionParam::makeInt("objUID", mUID), ActionParam::makeInt("type", unitType + 1),
                                  ActionParam::makeInt("value", count)};
    payments::Operation payment(*mStarBase, "unit production remove");
    protocol::addStarBaseAction(kProductionRemoveUnit, params, 3);
    payment.complete();
    // The refund uses the same formula as the charge, taken at the unit's level at this moment: 3
    // units at a cost of 50 return 150.
    mStarBase->addResource(productionResource(unitType), productionCost(unitType, count));
    return true;
}

// Empties the queue through removeUnitFromProduction, so a queue of three tasks sends three
// actions and makes three refunds. An existing queue that is already empty counts as success.
bool StarPort::cancelUnitProduction() {
    if (!hasQueue(mProductionProcess)) return false;
    bool result = true;
    // Each removal shortens the queue by one task; the bound keeps a refused removal from looping.
    for (uint32_t i = 0; i < ProductionUnitProcess::kMaxTasks && mProductionProcess &&
                         mProductionProcess->getNumTasks() > 0;
         ++i) {
        // Index 0 is right on every pass because the task behind moves to the front. The pointer
        // is tested again in the loop condition in case a removal leaves the port without a
        // process.
        const ProductionUnitProcess::Task& task = mProductionProcess->getTask(0);
        // The call stands before the && so that it runs even after an earlier failure; swapping
        // the operands would skip the remaining removals.
        result = removeUnitFromProduction(task.unitType, task.count) && result;
    }
    ZEV_ASSERT(result);
    return result;
}

bool StarPort::canFinishProduction() const { return canFinishProcess(mProductionProcess); }

int32_t StarPort::getNumCrystalsForFinishProduction() const { return getNumCrystalsForFinishProcess(mProductionProcess); }

bool StarPort::finishProduction() {
    // The operation is opened before the crystals are spent and completed after the action is
    // added, so the spending and the action fall inside the same operation.
    payments::Operation payment(*mStarBase, "unit production finish");
    if (!finishProcessForCrystals(mProductionProcess)) return false;
    PlayerInfo& player = mStarBase->getPlayerInfo();
    // Finishing uses up one from the player's counter, which is not taken below 0.
    // TechCenter::finishProduction draws on the same counter.
    if (player.getForceUnitCounter() > 0) player.setForceUnitCounter(player.getForceUnitCounter() - 1);
    const ActionParam param = ActionParam::makeInt("objUID", mUID);
    protocol::addStarBaseAction(kProductionFinishNow, &param, 1);
    payment.complete();
    return true;
}

bool StarPort::speedUpUnitProduction(int32_t seconds) {
    if (!mProductionProcess) return false;
    // Caps the request at the time left, rounded up so that the last fraction of a second is
    // covered: with 12.3 seconds left, a request for 60 uses 13 and a request for 5 uses 5. The
    // action reports the used seconds, not the requested ones.
    const int32_t used = std::min(seconds, static_cast<int32_t>(std::ceil(mProductionProcess->getRemainedTime())));
    if (!forceProcess(mProductionProcess, used)) return false;
    const ActionParam params[] = {ActionParam::makeInt("objUID", mUID), ActionParam::makeInt("count_seconds", used)};
    protocol::addStarBaseAction(kProductionForce, params, 2);
    return true;
}

// Asks whether there is a current task, which is a different question from isProductionInProgress;
// a process object alone is not enough for either.
bool StarPort::hasProduction() const { return mProductionProcess && mProductionProcess->getCurrentTaskIndex() >= 0; }

bool StarPort::isProductionInProgress() const {
    return mProductionProcess && mProductionProcess->isProductionInProgress();
}

// A port without a queue is a normal case here and gives 0 without an assertion, unlike the time
// queries that follow.
int32_t StarPort::getStartTime() const {
    return mProductionProcess ? static_cast<int32_t>(mProductionProcess->getStartTime()) : 0;
}

float StarPort::getProductionTotalTime() const {
    return hasQueue(mProductionProcess) ? mProductionProcess->getQueueTotalTime() : 0;
}

float StarPort::getProductionRemainedTime() const {
    return hasQueue(mProductionProcess) ? mProductionProcess->getRemainedTime() : 0;
}

int32_t StarPort::getProductionRemainedTimeForCrystalsCost() const {
    if (!hasQueue(mProductionProcess)) return 0;
    // The fraction is cut off before the conversion, so 12.9 seconds count as 12.
    return mStarBase->getUnitProductionTimeForCrystals(static_cast<int32_t>(mProductionProcess->getRemainedTime()));
}

int32_t StarPort::getProductionCurrentUnitRemainedTime() const {
    if (!hasQueue(mProductionProcess)) return 0;
    return production_queue_progress::remainedTime(currentTask(*mProductionProcess));
}

int32_t StarPort::getProductionCurrentUnitPercent() const {
    if (!hasQueue(mProductionProcess)) return 0;
    return production_queue_progress::percent(currentTask(*mProductionProcess), "currentUnitIndex >= 0");
}

// numUnitTypes stands for no unit, both without a queue, which is asserted, and with a queue that
// has no current task, which is not.
int32_t StarPort::getProductionCurrentUnitType() const {
    if (!hasQueue(mProductionProcess)) return units::numUnitTypes;
    const int32_t index = mProductionProcess->getCurrentTaskIndex();
    return index < 0 ? units::numUnitTypes : mProductionProcess->getTask(index).unitType;
}

int32_t StarPort::getProductionNumUnitGroups() const { return mProductionProcess ? mProductionProcess->getNumTasks() : 0; }

// Reads the process without testing it, so callers must put hasQueue first in the condition, as
// the two queries below do.
bool StarPort::validProductionGroup(int32_t index) const {
    if (index >= 0 && index < mProductionProcess->getNumTasks()) return true;
    __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mProductionQueue.size()");
    return false;
}

int32_t StarPort::getProductionUnitType(int32_t index) const {
    if (!hasQueue(mProductionProcess) || !validProductionGroup(index)) return units::numUnitTypes;
    return mProductionProcess->getTask(index).unitType;
}

int32_t StarPort::getProductionUnitCount(int32_t index) const {
    if (!hasQueue(mProductionProcess) || !validProductionGroup(index)) return 0;
    return mProductionProcess->getTask(index).count;
}

void StarPort::updateProductionUnitTimes() {
    if (mProductionProcess) mProductionProcess->updateUnitTimes();
}

// A queue already in progress is left alone, so repeated calls do not start it again.
void StarPort::startProduction() {
    if (mProductionProcess && !mProductionProcess->isProductionInProgress()) mProductionProcess->startProduction();
}

void StarPort::dropFinishedProduction() {
    // The deletion happens only for an empty queue; a caller must not keep a pointer from
    // getProductionProcess across this call.
    if (!mProductionProcess || mProductionProcess->getNumTasks() > 0) return;
    // The process forgets itself at its owner as it goes.
    lifetime::end(mProductionProcess);
}

}  // namespace gameAPI
