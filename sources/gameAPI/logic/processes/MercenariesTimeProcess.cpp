/*
 * Counts mRemained down by each step and tells the star port when it runs out. A new process has
 * nothing remaining, so setEndTime has to come before the first update, which would otherwise end
 * the cooldown at once.
 */
#include "sources/gameAPI/logic/processes/MercenariesTimeProcess.h"

#include <algorithm>

#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"

namespace gameAPI {

MercenariesTimeProcess::MercenariesTimeProcess(StarBase* starBase, StarPort* starPort)
    : Process(starBase, starPort, false), mTotal(AttackInfo::getInfo_MercenrariesCooldownTime()) {}

bool MercenariesTimeProcess::setEndTime(int64_t endTime) {
    const int64_t left = endTime - GSProtocol::getServerTimeCurrent();
    mRemained = static_cast<float>(std::clamp<int64_t>(left, 0, mTotal));
    return true;
}

bool MercenariesTimeProcess::update(float dt) {
    if (mFinished) return false;
    mRemained -= dt;
    // Repeated float subtraction can leave a tiny rest, so 0.001 or less counts as done.
    if (mRemained > 0.001f) return true;
    // Set before the call, so later updates return at the top and the port is not told twice.
    mFinished = true;
    onFinish();
    return false;
}

float MercenariesTimeProcess::getRemainedTime() const {
    return std::clamp(mRemained, 0.0f, static_cast<float>(mTotal));
}

void MercenariesTimeProcess::onFinish() { static_cast<StarPort*>(mOwner)->onMercenariesCooldownFinished(this); }

}  // namespace gameAPI
