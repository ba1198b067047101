/*
 * Makes a star port's queued units one at a time, stores them in the port and reports each to the
 * quest list. Before its first unit a queue must get the production turn: mustWait checks the
 * other ports, and startProduction takes the turn. When the last unit is made, closeQueue picks
 * the next port in list order and detaches this queue from its own. The choice is held in one
 * pointer shared by all queues, so a departing port has to be cleared from it.
 */
#include "sources/gameAPI/logic/processes/ProductionUnitProcess.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/Quests/QuestList.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/military/BaseUnitResearch.h"
#include "sources/gameAPI/logic/buildings/military/StarPort.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"

namespace {

// Not owned, and shared by every queue rather than kept per base. Null means no port has
// precedence, so whichever queue updates first while none is producing takes the turn.
gameAPI::StarPort* gNextProducingStarPort = nullptr;

}  // namespace

namespace gameAPI {

ProductionUnitProcess::ProductionUnitProcess(StarBase* starBase, StarPort* starPort)
    : Process(starBase, starPort, false), mStartTime(GSProtocol::getServerTimeCurrent()) {}

void ProductionUnitProcess::leaveBase() {
    // A pointer left on a departed port would differ from every remaining port, and mustWait would
    // then hold all their queues back.
    forgetStarPort(getStarPort());
    Process::leaveBase();
}

StarPort* ProductionUnitProcess::getNextProducingStarPort() { return gNextProducingStarPort; }

void ProductionUnitProcess::forgetStarPort(const StarPort* starPort) {
    if (starPort && gNextProducingStarPort == starPort) gNextProducingStarPort = nullptr;
}

StarPort* ProductionUnitProcess::getStarPort() const { return static_cast<StarPort*>(mOwner); }

int32_t ProductionUnitProcess::unitTimeOf(int32_t unitType) const {
    return mStarBase->getUnitProductionTime(unitType, BaseUnitResearch::getUnitCurrentLevel(unitType, mStarBase));
}

int32_t ProductionUnitProcess::findTask(int32_t unitType) const {
    for (uint32_t i = 0; i < mProductionQueue.size(); ++i)
        if (mProductionQueue[i].unitType == unitType) return static_cast<int32_t>(i);
    return -1;
}

int32_t ProductionUnitProcess::getCurrentTaskIndex() const {
    for (uint32_t i = 0; i < mProductionQueue.size(); ++i)
        if (mProductionQueue[i].count > 0) return static_cast<int32_t>(i);
    return -1;
}

// A type already queued grows its task in place and keeps its elapsed time and cached unit time; a
// new type gets its own task with the time for the current unit level.
bool ProductionUnitProcess::addUnits(int32_t unitType, int32_t count) {
    if (unitType < 0 || unitType >= units::numUnitTypes || count <= 0) {
        ZEV_ASSERT(unitType < units::numUnitTypes && count > 0);
        return false;
    }
    int32_t index = findTask(unitType);
    if (index < 0) {
        if (!mProductionQueue.add(Task{unitType, 0, 0, 0.0f, unitTimeOf(unitType)})) return false;
        index = static_cast<int32_t>(mProductionQueue.size()) - 1;
    }
    Task& task = mProductionQueue[static_cast<uint32_t>(index)];
    task.count += count;
    task.orderedCount += count;
    return true;
}

bool ProductionUnitProcess::removeUnits(int32_t unitType, int32_t count) {
    if (unitType < 0 || unitType >= units::numUnitTypes || count <= 0) {
        ZEV_ASSERT(unitType < units::numUnitTypes && count > 0);
        return false;
    }
    const int32_t index = findTask(unitType);
    if (index < 0) {
        __zev_assert(__FILE__, __LINE__, "There is no unit to remove!");
        return false;
    }
    Task& task = mProductionQueue[static_cast<uint32_t>(index)];
    if (task.count < count) {
        __zev_assert(__FILE__, __LINE__, "mProductionQueue[i].count >= count");
        return false;
    }
    // Both counts drop, so removed units also leave the queue's total time. Elapsed time stays for
    // the next unit of the type unless the whole task goes.
    task.count -= count;
    task.orderedCount -= count;
    if (task.count == 0) mProductionQueue.removeAt(static_cast<uint32_t>(index));
    return true;
}

bool ProductionUnitProcess::loadProductionQueue(const game_logic::builds::ProductionUnitProcess* record,
                                                const game_logic::builds::Build& build) {
    bool result = true;
    // addUnits stands left of && so that it runs for each task even after an earlier one failed;
    // one refused task makes the result false but does not stop the loading.
    for (const auto& task : build.production_unit_tasks())
        result = addUnits(units::fromProto(static_cast<int32_t>(task.unit_type())), static_cast<int32_t>(task.count())) &&
                 result;
    const int32_t current = getCurrentTaskIndex();
    if (record && current >= 0) {
        const auto& data = record->process_data();
        // Without a recorded start time, the server time taken at construction stays.
        if (data.has_start_time()) mStartTime = data.start_time();
        mProductionQueue[static_cast<uint32_t>(current)].elapsed = static_cast<float>(data.passed_time());
    }
    return result;
}

// Uses the ordered count, so making units does not shrink a task's share: 5 ordered at 10 s count
// as 50 even after 2 are made, while getRemainedTime counts 30. A task drops out once its last
// unit is made.
float ProductionUnitProcess::getQueueTotalTime() const {
    float total = 0;
    for (const Task& task : mProductionQueue) total += static_cast<float>(task.unitTime * task.orderedCount);
    return total;
}

void ProductionUnitProcess::updateUnitTimes() {
    for (Task& task : mProductionQueue) task.unitTime = unitTimeOf(task.unitType);
}

void ProductionUnitProcess::startProduction() {
    ZEV_ASSERT(!mProductionInProgress);
    if (!mStarBase->canChange()) {
        ZEV_ASSERT(getStarBase()->canChange());
        return;
    }
    mProductionInProgress = true;
    // The turn is now taken, so the reservation is cleared; from here the in-progress flag is what
    // holds the other ports back.
    gNextProducingStarPort = nullptr;
    if (GameAPIEventHandler* listener = mStarBase->getListener())
        listener->onProductionTroopsStart(static_cast<uint32_t>(mOwner->getUID()));
}

bool ProductionUnitProcess::mustWait() const {
    const StarBase::BuildingList* ports = mStarBase->getBuildingsOfType(Building::btStarPort);
    if (!ports || ports->empty()) return false;
    // Being the chosen port is not enough by itself: the check below still waits for a queue that
    // is in progress.
    if (gNextProducingStarPort && gNextProducingStarPort != getStarPort()) return true;
    return std::any_of(ports->begin(), ports->end(), [](const Building* port) {
        const ProductionUnitProcess* queue = static_cast<const StarPort*>(port)->getProductionProcess();
        return queue && queue->isProductionInProgress();
    });
}

void ProductionUnitProcess::selectNextProducingStarPort() {
    gNextProducingStarPort = nullptr;
    const StarBase::BuildingList* ports = mStarBase->getBuildingsOfType(Building::btStarPort);
    if (!ports) return;
    auto current = std::find(ports->begin(), ports->end(), static_cast<Building*>(getStarPort()));
    if (current == ports->end()) {
        ZEV_ASSERT(!"curIt != starPorts->end()");
        return;
    }
    const size_t count = ports->size();
    const size_t position = static_cast<size_t>(current - ports->begin());
    // Starts just after this port and wraps round, leaving this port out. With 4 ports and this
    // one at position 2, the order is 3, 0, 1.
    for (size_t i = 1; i < count; ++i) {
        auto* port = static_cast<StarPort*>((*ports)[(position + i) % count]);
        const ProductionUnitProcess* queue = port->getProductionProcess();
        if (queue && !queue->isProductionInProgress() && !queue->isFinished()) {
            gNextProducingStarPort = port;
            return;
        }
    }
}

// mProductionInProgress stays set, so mustWait stops counting this queue only when the port no
// longer returns it as its production process.
void ProductionUnitProcess::closeQueue() {
    selectNextProducingStarPort();
    mProductionQueue.clear();
    getStarPort()->forgetProcess(this);
}

bool ProductionUnitProcess::update(float dt) {
    StarPort* port = getStarPort();
    if (!port) {
        ZEV_ASSERT(!"starPort");
        return false;
    }
    if (mProductionQueue.empty()) {
        port->forgetProcess(this);
        return false;
    }
    if (!mProductionInProgress) {
        // Waiting keeps the process alive, but the step's dt is dropped rather than saved up.
        if (mustWait()) return true;
        startProduction();
        // By hand: the stop is inside a loop, and what it answers depends on where it stopped.
        if (hasEnded()) return false;
    }
    GameAPIEventHandler* listener = mStarBase->getListener();
    const uint32_t uid = static_cast<uint32_t>(port->getUID());
    while (dt > 0) {
        const int32_t index = getCurrentTaskIndex();
        if (index < 0) return true;
        Task& task = mProductionQueue[static_cast<uint32_t>(index)];
        task.elapsed += dt;
        if (task.elapsed < static_cast<float>(task.unitTime)) return true;
        // The surplus goes to the next unit: elapsed 28 plus a step of 5 against a unit time of 30
        // stores one unit and leaves 3 seconds.
        dt = task.elapsed - static_cast<float>(task.unitTime);
        // Copied because the quest list needs the type after removeAt may have dropped the task.
        const int32_t unitType = task.unitType;
        port->addStoredUnits(unitType, 1);
        task.elapsed = 0;
        const bool erased = --task.count == 0;
        if (erased) mProductionQueue.removeAt(static_cast<uint32_t>(index));
        else task.unitTime = unitTimeOf(task.unitType);
        if (listener) listener->onProductionTroopCompete(uid);
        mStarBase->getQuestList().onUnitProduced(unitType);
        // Each callback may end the port and with it this queue.
        // By hand: the stop is inside a loop, and what it answers depends on where it stopped.
        if (hasEnded()) return false;
        if (erased && getCurrentTaskIndex() < 0) {
            // The queue is closed before the listener hears of the finish, so the next port is
            // already chosen during that callback.
            closeQueue();
            if (listener) listener->onProductionTroopsFinish(uid);
            return false;
        }
    }
    return true;
}

int32_t ProductionUnitProcess::getNumCrystalsForFinish() const {
    if (mFinished) return -1;
    // Cutting to whole seconds makes anything under one second return -1, while remaining time
    // that is not priced gives 0.
    const int32_t remained = static_cast<int32_t>(getRemainedTime());
    if (remained <= 0) return -1;
    const int32_t priced = mStarBase->getUnitProductionTimeForCrystals(remained);
    return priced > 0 ? resources::getNumCrystalsForTime(priced) : 0;
}

bool ProductionUnitProcess::finishNow() {
    if (hasEnded()) return false;
    if (!canFinishNow()) {
        ZEV_ASSERT(canFinishNow());
        return false;
    }
    StarPort* port = getStarPort();
    if (!port) {
        ZEV_ASSERT(!"starPort");
        return false;
    }
    for (Task& task : mProductionQueue) {
        while (task.count > 0 && port->addStoredUnits(task.unitType, 1)) {
            // Lowered before the quest list is told, so a script that looks at the queue does not
            // count the stored unit as still to make.
            --task.count;
            mStarBase->getQuestList().onUnitProduced(task.unitType);
            // A script that heard of the unit ended the port: the units made so far stay made.
            // By hand: the stop is inside a loop, and what it answers depends on where it stopped.
            if (hasEnded()) return true;
        }
    }
    closeQueue();
    end();
    return true;
}

// Elapsed time is cut to whole seconds before it is subtracted: 3 units at 20 s with 12.7 s
// elapsed leave 48.
float ProductionUnitProcess::getRemainedTime() const {
    if (mProductionQueue.empty()) return 0;
    float total = 0;
    for (const Task& task : mProductionQueue) total += static_cast<float>(task.unitTime * task.count);
    const int32_t current = getCurrentTaskIndex();
    if (current >= 0) total -= static_cast<float>(static_cast<int32_t>(getTask(current).elapsed));
    return std::max(total, 0.0f);
}

}  // namespace gameAPI
