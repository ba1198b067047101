#pragma once

#include <cstdint>

#include "sources/gameAPI/logic/BaseObject.h"

namespace gameAPI {

// A timed activity of a star base, working for one owner object and perhaps occupying one drone. The star
// base's process list holds every process; it steps them once a second in own mode.
class Process : public BaseObject {
public:
    enum Type : int32_t {
        tUpgrade = 0,
        tMining,
        tProductionUnit,
        tUpgradeUnit,
        tStarPortShipUpgrade,
        tRemoveGarbage,
        tLimitedTime,
        tMercTime,
        tProductionTech,
        tUpgradeTech,
        numProcessTypes,
    };

    // A new process of the kind for the owner, registered with the star base; null when refused.
    static Process* create(Type type, StarBase* starBase, BaseObjectUID* owner);
    static const char* getTypeName(const Process* process);

    ObjectType getObjectType() const override { return otProcess; }
    virtual Type getType() const = 0;
    virtual bool setOwner(BaseObjectUID* owner);
    // Advances by dt seconds; false once the process has ended.
    virtual bool update(float dt) = 0;
    virtual bool canFinishNow() const = 0;
    // -1 when there is nothing to pay for.
    virtual int32_t getNumCrystalsForFinish() const;
    // Runs the completion and ends the process.
    virtual bool finishNow();
    virtual float getRemainedTime() const = 0;
    virtual int32_t getTotalTime() const { return 0; }
    virtual bool cancel();

    // Takes a free drone when one is needed and none is held; learns whether the held drone still exists.
    void attachDrone();

    BaseObjectUID* getOwner() const { return mOwner; }
    // The owner is going away before the process: the process no longer works for anyone.
    void detachOwner() { mOwner = nullptr; }
    int32_t getDroneUID() const { return mDroneUID; }
    bool hasDrone() const { return mHasDrone; }
    bool needsDrone() const { return mNeedsDrone; }
    bool isFinished() const { return mFinished; }

protected:
    Process(StarBase* starBase, BaseObjectUID* owner, bool needsDrone);

    virtual void onFinish() = 0;
    void leaveBase() override;
    // Stores the drone a loaded record names; a record without one means no drone is needed.
    void loadDrone(bool hasDroneId, uint32_t droneId);

    int32_t mDroneUID = -1;
    bool mHasDrone = false;
    bool mNeedsDrone;
    BaseObjectUID* mOwner;
    bool mFinished = false;
};

// Counts elapsed time up to a total and then completes: the shared clock of Upgrade and LimitedTime.
class ElapsedTimeProcess : public Process {
public:
    bool update(float dt) override;
    float getRemainedTime() const override;
    float getElapsed() const { return mElapsed; }
    int32_t getTotal() const { return mTotal; }
    // Elapsed share of the total in whole percent, 0..100; a total below 2 s counts as 1 s.
    int32_t getPercent() const;

protected:
    ElapsedTimeProcess(StarBase* starBase, BaseObjectUID* owner, bool needsDrone, int32_t total);
    // Elapsed and total of a loaded process record.
    void loadTimes(uint32_t passed, uint32_t total);

    float mElapsed = 0;
    int32_t mTotal;
};

}  // namespace gameAPI
