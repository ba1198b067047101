#pragma once

#include "sources/gameAPI/logic/processes/Process.h"

namespace game_logic::builds {
class ResearchTechnologyProcess;
}

namespace gameAPI {

class TechCenter;

// The research of a technology's next level in the tech centre; occupies a drone.
class UpgradeTechProcess : public ElapsedTimeProcess {
public:
    UpgradeTechProcess(StarBase* starBase, TechCenter* techCenter);

    // The next level of the type: level must be the owner's level + 1.
    bool start(int32_t techType, int32_t level);
    bool load(const game_logic::builds::ResearchTechnologyProcess& record);

    Type getType() const override { return tUpgradeTech; }
    bool update(float dt) override;
    bool canFinishNow() const override;
    float getRemainedTime() const override;
    int32_t getTechType() const { return mTechType; }
    int32_t getLevel() const { return mLevel; }

protected:
    void onFinish() override;

private:
    void setUp(int32_t techType, int32_t level);

    int32_t mTechType;
    int32_t mLevel = -1;
};

}  // namespace gameAPI
