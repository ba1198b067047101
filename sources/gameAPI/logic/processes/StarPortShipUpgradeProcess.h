#pragma once

#include "sources/gameAPI/logic/processes/Process.h"

namespace game_logic::builds {
class UpgradeStarShipProcess;
}

namespace gameAPI {

class StarPort;

// One ship's step to its next level; occupies a drone. The port sets the total time.
class StarPortShipUpgradeProcess : public ElapsedTimeProcess {
public:
    StarPortShipUpgradeProcess(StarBase* starBase, StarPort* starPort);

    bool load(const game_logic::builds::UpgradeStarShipProcess& record);
    void setTotalTime(int32_t total) { mTotal = total; }

    Type getType() const override { return tStarPortShipUpgrade; }
    bool canFinishNow() const override { return true; }
    int32_t getTotalTime() const override { return mTotal; }

protected:
    void onFinish() override;
};

}  // namespace gameAPI
