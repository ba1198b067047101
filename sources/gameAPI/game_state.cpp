/*
 * Keeps one flag, written through lifecycle::setInited and read through isInited, and passes a
 * speed to a range of update queues.
 */
#include "sources/gameAPI/game_state.h"

#include <cstdint>

#include "ZEVEngine/native/core/Vary.h"
#include "sources/gameAPI/game_queues.h"

namespace {

bool gInited = false;

}  // namespace

namespace game_state {

bool isInited() { return gInited; }

void setGameSpeed(float speed) {
    // Number 13 is set too, although game_queues names no such queue.
    for (int32_t queue = game_queues::kGameAPIQueue; queue <= game_queues::kAttackLogQueue; ++queue)
        vary::setQueueSpeed(queue, speed);
}

}  // namespace game_state

namespace game_state::lifecycle {

void setInited(bool inited) { gInited = inited; }

}  // namespace game_state::lifecycle
