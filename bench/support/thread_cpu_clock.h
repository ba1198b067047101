#pragma once

// The calling thread's CPU time, as a clock for std::chrono and as seconds: what a workload spent, whatever else
// the machine runs.

#include <time.h>

#include <chrono>
#include <cstdint>

namespace bench_support {

struct ThreadCpuClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadCpuClock, duration>;
    static constexpr bool is_steady = true;
    static time_point now() {
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        return time_point(duration(int64_t{cpu.tv_sec} * 1000000000 + cpu.tv_nsec));
    }
};

inline double threadCpuSeconds() {
    return std::chrono::duration<double>(ThreadCpuClock::now().time_since_epoch()).count();
}

}  // namespace bench_support
