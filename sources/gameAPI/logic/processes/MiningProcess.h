#pragma once

#include "sources/gameAPI/logic/processes/Process.h"

namespace gameAPI {

class BaseMine;

// A mine's production: whole seconds of accumulated time become resource in the mine's store. Never ends.
class MiningProcess : public Process {
public:
    MiningProcess(StarBase* starBase, BaseMine* mine);

    void setBoostTimeRemained(int32_t seconds) { mBoostTimeRemained = seconds; }
    int32_t getBoostTimeRemained() const { return mBoostTimeRemained; }

    Type getType() const override { return tMining; }
    bool update(float dt) override;
    bool canFinishNow() const override { return false; }
    bool finishNow() override { return false; }
    float getRemainedTime() const override { return 0; }
    bool cancel() override;

protected:
    void onFinish() override {}

private:
    float mAccumulated = 0;
    int32_t mBoostTimeRemained = 0;
};

}  // namespace gameAPI
