#pragma once

#include "sources/gameAPI/logic/processes/Process.h"

namespace game_logic::processes {
class ProcessData;
}

namespace gameAPI {

class Garbage;

// The drone's work on a garbage pile; when the time is up the pile completes its removal.
class RemoveGarbageProcess : public ElapsedTimeProcess {
public:
    RemoveGarbageProcess(StarBase* starBase, Garbage* garbage);

    bool loadFromProto(const game_logic::processes::ProcessData* info);

    Type getType() const override { return tRemoveGarbage; }
    bool canFinishNow() const override { return true; }
    // Whole seconds left, within 0..total.
    float getRemainedTime() const override;
    int32_t getTotalTime() const override { return 0; }

protected:
    void onFinish() override;
};

}  // namespace gameAPI
