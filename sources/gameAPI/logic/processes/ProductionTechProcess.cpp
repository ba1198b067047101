/*
 * Makes a tech centre's queued technologies one unit at a time and puts each finished one into the
 * centre's store. Adding and removing edit the groups, update spends elapsed time on the first
 * group with units left, and finishNow stores the remainder at once. Each group caches its unit
 * time, which follows the base's tech level only when refreshed. Listener callbacks may end the
 * process, so update tests hasEnded before it touches the queue again.
 */
#include "sources/gameAPI/logic/processes/ProductionTechProcess.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/military/TechCenter.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/GameAPIEventHandler.h"

namespace gameAPI {

ProductionTechProcess::ProductionTechProcess(StarBase* starBase, TechCenter* techCenter)
    : Process(starBase, techCenter, false) {}

// The constructor accepts only a TechCenter, which the cast relies on. After detachOwner the
// result is null, so update and finishNow test it.
TechCenter* ProductionTechProcess::getTechCenter() const { return static_cast<TechCenter*>(mOwner); }

int32_t ProductionTechProcess::unitTimeOf(int32_t techType) const {
    return mStarBase->getTechProductionTime(techType, TechCenter::getBaseTechLevel(techType, mStarBase));
}

int32_t ProductionTechProcess::findGroup(int32_t techType) const {
    for (uint32_t i = 0; i < mProductionQueue.size(); ++i)
        if (mProductionQueue[i].techType == techType) return static_cast<int32_t>(i);
    return -1;
}

int32_t ProductionTechProcess::getCurrentGroupIndex() const {
    for (uint32_t i = 0; i < mProductionQueue.size(); ++i)
        if (mProductionQueue[i].count > 0) return static_cast<int32_t>(i);
    return -1;
}

// A type already queued grows its group in place and keeps its position, progress and cached unit
// time. Adding 3 and later 2 of one type gives a single group of 5.
bool ProductionTechProcess::addToQueue(int32_t techType, int32_t count) {
    if (techType < 0 || techType >= techs::numTechTypes || count <= 0) {
        ZEV_ASSERT(techType < techs::numTechTypes && count > 0);
        return false;
    }
    int32_t index = findGroup(techType);
    if (index < 0) {
        if (!mProductionQueue.add(Group{techType, 0, 0, 0.0f, unitTimeOf(techType)})) return false;
        index = static_cast<int32_t>(mProductionQueue.size()) - 1;
    }
    Group& group = mProductionQueue[static_cast<uint32_t>(index)];
    group.count += count;
    group.maxCount += count;
    return true;
}

bool ProductionTechProcess::removeFromQueue(int32_t techType, int32_t count) {
    if (techType < 0 || techType >= techs::numTechTypes || count <= 0) {
        ZEV_ASSERT(techType < techs::numTechTypes && count > 0);
        return false;
    }
    const int32_t index = findGroup(techType);
    if (index < 0) {
        ZEV_ASSERT(!"There is no tech to remove!");
        return false;
    }
    Group& group = mProductionQueue[static_cast<uint32_t>(index)];
    if (group.count < count) {
        __zev_assert(__FILE__, __LINE__, "mProductionQueue[i].count >= count");
        return false;
    }
    // Progress belongs to the group: removing 1 of 3 leaves passed untouched, while removing all 3
    // discards it together with the group.
    group.count -= count;
    group.maxCount -= count;
    if (group.count == 0) mProductionQueue.removeAt(static_cast<uint32_t>(index));
    return true;
}

// Progress survives the change. If passed is 50 and the time drops from 60 to 40, the next
// one-second step reaches 51, completes the unit and carries 11 seconds over.
void ProductionTechProcess::recalcProductionTime() {
    for (Group& group : mProductionQueue) group.unitTime = unitTimeOf(group.techType);
}

// Stops at the first task that addToQueue refuses; the tasks before it stay queued.
bool ProductionTechProcess::loadProductionQueue(const game_logic::builds::ProductionTechnologyProcess* record,
                                                const game_logic::builds::Build& build) {
    for (const auto& task : build.production_technology_tasks())
        if (!addToQueue(techs::fromProto(static_cast<int32_t>(task.technology_type())), static_cast<int32_t>(task.count())))
            return false;
    // The record has one passed time, which belongs to the group in work, and that group is known
    // only once the tasks are queued.
    const int32_t current = getCurrentGroupIndex();
    if (record && current >= 0)
        mProductionQueue[static_cast<uint32_t>(current)].passed = static_cast<float>(record->process_data().passed_time());
    return true;
}

float ProductionTechProcess::getQueueTotalTime() const {
    float total = 0;
    for (const Group& group : mProductionQueue) total += static_cast<float>(group.count * group.unitTime);
    return total;
}

bool ProductionTechProcess::update(float dt) {
    TechCenter* techCenter = getTechCenter();
    if (!techCenter) {
        ZEV_ASSERT(!"techCenter");
        return false;
    }
    if (mProductionQueue.empty()) {
        techCenter->forgetProcess(this);
        return false;
    }
    GameAPIEventHandler* listener = mStarBase->getListener();
    const uint32_t uid = static_cast<uint32_t>(techCenter->getUID());
    if (!mProductionInProgress) {
        if (mStarBase->canChange()) {
            mProductionInProgress = true;
            if (listener) listener->onProductionTechsStart(uid);
            // By hand: the stop is inside a loop, and what it answers depends on where it stopped.
            if (hasEnded()) return false;
        } else {
            ZEV_ASSERT(getStarBase()->canChange());
        }
    }
    float t = dt;
    while (t > 0) {
        const int32_t index = getCurrentGroupIndex();
        if (index < 0) return true;
        Group& group = mProductionQueue[static_cast<uint32_t>(index)];
        group.passed += t;
        if (group.passed < static_cast<float>(group.unitTime)) return true;
        // Time beyond the unit's end goes to the next unit: with passed 8, a unit time of 10 and t
        // of 5, passed becomes 13 and 3 seconds carry on. One long step can thus complete several
        // units, even across groups.
        t = group.passed - static_cast<float>(group.unitTime);
        techCenter->addTechToStore(group.techType, 1);
        group.passed = 0;
        const bool erased = --group.count == 0;
        if (erased) mProductionQueue.removeAt(static_cast<uint32_t>(index));
        if (listener) listener->onProductionTechsCompete(uid);
        // Each callback may end the centre and with it this queue.
        // By hand: the stop is inside a loop, and what it answers depends on where it stopped.
        if (hasEnded()) return false;
        if (erased && getCurrentGroupIndex() < 0) {
            techCenter->forgetProcess(this);
            if (listener) listener->onProductionTechsFinish(uid);
            return false;
        }
        // Once removeAt has run, the reference no longer names the finished group, so only a
        // surviving group gets a fresh time for its next unit.
        if (!erased) group.unitTime = unitTimeOf(group.techType);
    }
    return true;
}

int32_t ProductionTechProcess::getNumCrystalsForFinish() const {
    if (mFinished) return -1;
    // The fraction is cut off, so less than one second left counts as nothing to pay for. A zero
    // further down differs from -1: time remains, but none of it is priced.
    const int32_t remained = static_cast<int32_t>(getRemainedTime());
    if (remained <= 0) return -1;
    const int32_t priced = mStarBase->getTechProductionTimeForCrystals(remained);
    return priced > 0 ? resources::getNumCrystalsForTime(priced) : 0;
}

bool ProductionTechProcess::finishNow() {
    if (hasEnded()) return false;
    if (!canFinishNow()) {
        ZEV_ASSERT(canFinishNow());
        return false;
    }
    TechCenter* techCenter = getTechCenter();
    if (!techCenter) {
        ZEV_ASSERT(!"techCenter");
        return false;
    }
    // onFinish is empty for this process, so the completion happens here: the units are stored
    // first, then the centre forgets the process, then it ends.
    for (Group& group : mProductionQueue)
        while (group.count > 0 && techCenter->addTechToStore(group.techType, 1)) --group.count;
    techCenter->forgetProcess(this);
    end();
    return true;
}

// Only the group in work has progress to subtract. Groups of 3 at 20 s and 2 at 30 s total 120;
// with 15 s passed, 105 remain.
float ProductionTechProcess::getRemainedTime() const {
    float total = getQueueTotalTime();
    const int32_t current = getCurrentGroupIndex();
    if (current >= 0) total -= getGroup(current).passed;
    return std::max(total, 0.0f);
}

}  // namespace gameAPI
