#pragma once

#include "sources/gameAPI/logic/processes/Process.h"

namespace game_logic::builds {
class BuildUpgradeProcess;
}

namespace gameAPI {

class Building;

// The construction or upgrade of a building to its next level; occupies a drone.
class UpgradeProcess : public ElapsedTimeProcess {
public:
    UpgradeProcess(StarBase* starBase, Building* building);

    bool load(const game_logic::builds::BuildUpgradeProcess& record);

    Type getType() const override { return tUpgrade; }
    bool canFinishNow() const override { return true; }
    int32_t getTotalTime() const override { return mTotal; }

protected:
    void onFinish() override;
};

}  // namespace gameAPI
