#pragma once

// Rates the device once with a CPU score and a memory score against the limits of "performance_test" in the
// configuration "config". Scores are not limited to 0..1. Main thread only.
namespace performance_tester {

// Reads the limits (the platform's own entry when there is one, and within the memory limits the entry of the
// texture file extension in use when there is one); a missing key gives 0.
void init(const char* textureExtension);
// The memory test, then the CPU test (the CPU frequency when known, else a timed vector loop).
void test();
float getCpuScore();
float getMemoryScore();

}  // namespace performance_tester

#ifdef ZEV_TEST_HOOKS
namespace performance_tester::testing {

// Test builds only: the values before init, and a stand-in for the timed loop (milliseconds; null restores it).
void reset();
using CpuTimer = double (*)();
void setCpuTimer(CpuTimer timer);

}  // namespace performance_tester::testing
#endif
