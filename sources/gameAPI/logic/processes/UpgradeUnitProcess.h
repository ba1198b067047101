#pragma once

#include "sources/gameAPI/logic/processes/Process.h"

namespace game_logic::builds {
class ResearchUnitProcess;
}

namespace gameAPI {

class BaseUnitResearch;

// The research of a unit's next level in its research building; occupies a drone.
class UpgradeUnitProcess : public ElapsedTimeProcess {
public:
    UpgradeUnitProcess(StarBase* starBase, BaseUnitResearch* researcher);

    // The next level of the unit type: level must be the owner's level + 1.
    bool start(int32_t unitType, int32_t level);
    bool load(const game_logic::builds::ResearchUnitProcess& record);

    Type getType() const override { return tUpgradeUnit; }
    bool update(float dt) override;
    bool canFinishNow() const override;
    float getRemainedTime() const override;
    int32_t getUnitType() const { return mUnitType; }
    int32_t getLevel() const { return mLevel; }

protected:
    void onFinish() override;

private:
    int32_t mUnitType;
    int32_t mLevel = -1;
};

}  // namespace gameAPI
