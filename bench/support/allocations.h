#pragma once

// The program's allocations: operator new is replaced once, here, and counts its calls made on a thread while that
// thread counts, or on any thread while every thread counts. A wrapped allocator adds its calls with count().

#include <cstdint>

namespace bench_support::allocations {

void countOnThisThread(bool counting);
void countEverywhere(bool counting);
// One allocation, counted as operator new's are.
void count();
uint64_t total();
void reset();

}  // namespace bench_support::allocations
