/*
 * Computes the seconds left and the percent done of a queue's current item from a snapshot its
 * caller fills in.
 */
#include "sources/gameAPI/logic/processes/production_queue_progress.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"

namespace production_queue_progress {

int32_t remainedTime(const Current& current) {
    if (current.entries == 0) {
        __zev_assert(__FILE__, __LINE__, "!mProductionQueue.empty()");
        return -1;
    }
    if (current.index < 0) return 0;
    return std::max(current.unitTime - static_cast<int32_t>(current.passed), 0);
}

int32_t percent(const Current& current, const char* noIndexAssertion) {
    int32_t total = -1;
    if (current.entries == 0)
        __zev_assert(__FILE__, __LINE__, "!mProductionQueue.empty()");
    else if (current.index < 0)
        __zev_assert(__FILE__, __LINE__, noIndexAssertion);
    else
        total = current.unitTime;
    const int32_t remained = current.index < 0 ? 0 : remainedTime(current);
    // With unitTime 40 and passed 10.9, 10 whole seconds count, 30 remain and the answer is 25.
    // The replaced divisor keeps a total of -1 or 0 from dividing badly, and the clamp turns a
    // negative result into 0.
    return std::clamp((total - remained) * 100 / (total < 2 ? 1 : total), 0, 100);
}

}  // namespace production_queue_progress
