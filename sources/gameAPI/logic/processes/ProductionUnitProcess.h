#pragma once

#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameAPI/logic/processes/Process.h"

namespace game_logic::builds {
class Build;
class ProductionUnitProcess;
}  // namespace game_logic::builds

namespace gameAPI {

class StarPort;

// A star port's unit production queue: one task per unit type, produced one unit after another. Only one port
// of the base produces at a time; when a queue runs empty the next waiting port after it gets the turn.
class ProductionUnitProcess : public Process {
public:
    static constexpr uint32_t kMaxTasks = 16;
    struct Task {
        int32_t unitType;
        int32_t count;
        // Raised and lowered with count when units are queued or removed, kept when a unit is made.
        int32_t orderedCount;
        float elapsed;
        int32_t unitTime;
    };

    ProductionUnitProcess(StarBase* starBase, StarPort* starPort);

    // The queue of a loaded port; record may be null.
    bool loadProductionQueue(const game_logic::builds::ProductionUnitProcess* record,
                             const game_logic::builds::Build& build);
    bool addUnits(int32_t unitType, int32_t count);
    bool removeUnits(int32_t unitType, int32_t count);

    int32_t getNumTasks() const { return static_cast<int32_t>(mProductionQueue.size()); }
    const Task& getTask(int32_t index) const { return mProductionQueue[static_cast<uint32_t>(index)]; }
    // The first task with units; -1 when none.
    int32_t getCurrentTaskIndex() const;
    float getQueueTotalTime() const;
    void updateUnitTimes();
    // Takes the production turn (own mode).
    void startProduction();
    bool isProductionInProgress() const { return mProductionInProgress; }
    int64_t getStartTime() const { return mStartTime; }

    // The port whose queue gets the turn before any other; null when none.
    static StarPort* getNextProducingStarPort();
    // A port that goes away stops being the next one.
    static void forgetStarPort(const StarPort* starPort);

    Type getType() const override { return tProductionUnit; }
    bool update(float dt) override;
    bool canFinishNow() const override { return getCurrentTaskIndex() >= 0; }
    int32_t getNumCrystalsForFinish() const override;
    bool finishNow() override;
    float getRemainedTime() const override;

protected:
    void onFinish() override {}
    void leaveBase() override;

private:
    StarPort* getStarPort() const;
    int32_t unitTimeOf(int32_t unitType) const;
    int32_t findTask(int32_t unitType) const;
    // The queue must wait for another port's turn.
    bool mustWait() const;
    void selectNextProducingStarPort();
    // The queue ran empty: the next port gets the turn and the port forgets this queue.
    void closeQueue();

    SimpleArray<Task, kMaxTasks> mProductionQueue;
    bool mProductionInProgress = false;
    int64_t mStartTime;
};

}  // namespace gameAPI
