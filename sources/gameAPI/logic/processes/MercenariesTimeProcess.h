#pragma once

#include "sources/gameAPI/logic/processes/Process.h"

namespace gameAPI {

class StarPort;

// A star port's mercenaries cooldown: counts down to zero and then ends the cooldown.
class MercenariesTimeProcess : public Process {
public:
    MercenariesTimeProcess(StarBase* starBase, StarPort* starPort);

    // Remaining = end minus the current server time, within 0..total.
    bool setEndTime(int64_t endTime);

    Type getType() const override { return tMercTime; }
    bool update(float dt) override;
    bool canFinishNow() const override { return true; }
    float getRemainedTime() const override;
    bool cancel() override { return false; }

protected:
    void onFinish() override;

private:
    float mRemained = 0;
    int32_t mTotal;
};

}  // namespace gameAPI
