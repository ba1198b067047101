#pragma once

#include <cstdint>

// The progress of the entry a production queue works on (the star port's units, the tech centre's technologies),
// from what the queue tells of it.
namespace production_queue_progress {

struct Current {
    int32_t entries;   // in the queue
    int32_t index;     // of the entry worked on; below 0 for none
    int32_t unitTime;  // seconds one item of it takes
    float passed;      // seconds of that item done
};

// Seconds left of its current item: -1 with the assertion "!mProductionQueue.empty()" for an empty queue, 0
// without a current entry.
int32_t remainedTime(const Current& current);
// Percent done of its current item, 0..100; an empty queue or no current entry asserts (the latter with
// `noIndexAssertion`) and answers 0.
int32_t percent(const Current& current, const char* noIndexAssertion);

}  // namespace production_queue_progress
