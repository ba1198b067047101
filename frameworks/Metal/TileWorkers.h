#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mtl {

// A fixed set of threads that share out the jobs of one run; the calling thread works along.
class TileWorkers {
public:
    // numThreads counts the caller: 1 runs everything on the caller.
    explicit TileWorkers(uint32_t numThreads);
    ~TileWorkers();
    TileWorkers(const TileWorkers&) = delete;
    TileWorkers& operator=(const TileWorkers&) = delete;

    uint32_t numThreads() const { return uint32_t(mThreads.size()) + 1; }
    // Calls job(i) once for every i below count and returns when all are done.
    void run(uint32_t count, const std::function<void(uint32_t)>& job);

private:
    void workerLoop();
    void takeJobs();

    std::vector<std::thread> mThreads;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mDone;
    const std::function<void(uint32_t)>* mJob = nullptr;
    uint32_t mCount = 0;
    uint32_t mNext = 0;
    uint32_t mFinished = 0;
    uint64_t mGeneration = 0;
    bool mStop = false;
};

}  // namespace mtl
