/*
 * Shares the indices of one run between the pool's threads and the caller. run publishes the job
 * under the mutex and raises the generation, workers and caller draw indices in takeJobs, and
 * whoever finishes the last index wakes the caller. The job and counters belong to the whole pool,
 * so runs must not overlap.
 */
#include "frameworks/Metal/TileWorkers.h"

namespace mtl {

TileWorkers::TileWorkers(uint32_t numThreads) {
    for (uint32_t i = 1; i < numThreads; ++i) mThreads.emplace_back([this] { workerLoop(); });
}

TileWorkers::~TileWorkers() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    for (std::thread& thread : mThreads) thread.join();
}

void TileWorkers::takeJobs() {
    std::unique_lock<std::mutex> lock(mMutex);
    while (mJob && mNext < mCount) {
        const uint32_t index = mNext++;
        const std::function<void(uint32_t)>* job = mJob;
        // Unlocked while the job runs, so that the other threads can draw indices meanwhile.
        lock.unlock();
        (*job)(index);
        lock.lock();
        if (++mFinished == mCount) mDone.notify_all();
    }
}

void TileWorkers::workerLoop() {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mWake.wait(lock, [&] { return mStop || mGeneration != seen; });
            if (mStop) return;
            seen = mGeneration;
        }
        takeJobs();
    }
}

void TileWorkers::run(uint32_t count, const std::function<void(uint32_t)>& job) {
    if (count == 0) return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mJob = &job;
        mCount = count;
        mNext = 0;
        mFinished = 0;
        ++mGeneration;
    }
    mWake.notify_all();
    takeJobs();
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait(lock, [&] { return mFinished == mCount; });
    // The job belongs to the caller; a worker waking late must find null here.
    mJob = nullptr;
}

}  // namespace mtl
