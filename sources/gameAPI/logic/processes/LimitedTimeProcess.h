#pragma once

#include "sources/gameAPI/logic/processes/Process.h"

namespace game_logic::builds {
class LimitedTimeProcess;
}

namespace gameAPI {

class Building;

// The lifetime of a limited-time building: when it completes the building expires.
class LimitedTimeProcess : public ElapsedTimeProcess {
public:
    LimitedTimeProcess(StarBase* starBase, Building* building);

    bool load(const game_logic::builds::LimitedTimeProcess& record);

    Type getType() const override { return tLimitedTime; }
    bool canFinishNow() const override { return false; }
    bool cancel() override { return false; }

protected:
    void onFinish() override;
};

}  // namespace gameAPI
