/*
 * Times a drone's work on a pile, taking the length from the pile's kind or a saved record, and
 * hands over to the pile at the end.
 */
#include "sources/gameAPI/logic/garbage/RemoveGarbageProcess.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/protocol/proto/processes.pb.h"

namespace gameAPI {

RemoveGarbageProcess::RemoveGarbageProcess(StarBase* starBase, Garbage* garbage)
    : ElapsedTimeProcess(starBase, garbage, true, Garbage::getInfo_removeTime(garbage->getGarbageType())) {}

bool RemoveGarbageProcess::loadFromProto(const game_logic::processes::ProcessData* info) {
    if (!info) {
        ZEV_ASSERT(info);
        return false;
    }
    loadTimes(info->passed_time(), info->total_time());
    loadDrone(info->has_drone_id(), info->drone_id());
    return true;
}

float RemoveGarbageProcess::getRemainedTime() const {
    // With a total of 60, 12.7 elapsed gives 60 - 12 = 48, and 75 gives 0. The upper bound is
    // never below 0, as std::clamp requires.
    return static_cast<float>(std::clamp(mTotal - static_cast<int32_t>(mElapsed), 0, mTotal < 0 ? 0 : mTotal));
}

void RemoveGarbageProcess::onFinish() {
    if (mOwner && mOwner->getObjectType() == otGarbage) static_cast<Garbage*>(mOwner)->onRemoveProcessFinished(this);
}

}  // namespace gameAPI
