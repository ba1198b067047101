#include "ZEVEngine/native/core/task.h"

#include <atomic>
#include <thread>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace {

const std::thread::id gMainThread = std::this_thread::get_id();

constexpr double kShutdownWaitMs = 200.0;

// The task list, in creation order; touched only under the task lock.
SimpleArray<task::Task*, task::kMaxTasks> gTasks;
std::atomic<CriticalSection*> gTaskLock{nullptr};
// Read by worker threads and by isWaitingForShutdown without taking a lock that may be on its way out.
std::atomic<bool> gWaitForShutdown{false};

// Caller holds the task lock.
bool removeTask(task::Task* t) {
    int32_t index = gTasks.indexOf(t);
    if (index < 0) {
        ZEV_LOG_ERROR("Fail to remove task, it is not found!\n");
        return false;
    }
    delete t;
    gTasks.removeAt(static_cast<uint32_t>(index));
    return true;
}

// Runs with the task lock released, so the lock is never destroyed while held.
void shutdownImpl() {
    destroyCriticalSection(gTaskLock.exchange(nullptr));
    critical_section_impl::logSectionsInUse();
    if (gWaitForShutdown.load()) {
        ZEV_LOG_INFO("Task system was shutdown successful.\n");
        gWaitForShutdown.store(false);
    }
}

void* threadEntry(void* arg) {
    auto* t = static_cast<task::Task*>(arg);
    ZEV_ASSERT(arg);
    if (!t) return nullptr;
    task::TaskFunction fn;
    void* userData;
    {
        CriticalSectionLock lock(gTaskLock.load());
        fn = t->fn;
        userData = t->userData;
    }
    void* result = fn(userData);
    bool lastToFinish = false;
    {
        CriticalSectionLock lock(gTaskLock.load());
        t->result = result;
        t->state = task::tsFinished;
        if (gWaitForShutdown.load()) lastToFinish = removeTask(t) && gTasks.empty();
    }
    if (lastToFinish) shutdownImpl();
    return nullptr;
}

}  // namespace

namespace task {

bool isMainThread() { return std::this_thread::get_id() == gMainThread; }

void init() {
    ZEV_ASSERT(gWaitForShutdown == false);
    gWaitForShutdown.store(false);
    gTaskLock.store(createCriticalSection());
    gTasks.clear();
    vary::addHandler(&task::update, 0);
}

Task* create(TaskFunction fn, void* userData) {
    // Held across the thread's start, so the new thread reads its record only once it is complete.
    CriticalSectionLock lock(gTaskLock.load());
    if (!gTasks.canAdd()) {
        ZEV_LOG_ERROR("Task limit reached! Create new one failed!\n");
        return nullptr;
    }
    Task* t = new Task{tsRunning, {}, fn, userData, nullptr};
    gTasks.add(t);

    // Detached: nothing joins a worker, and a finished one leaves nothing behind.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    int rc = pthread_create(&t->thread, &attr, threadEntry, t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        ZEV_LOG_ERROR("pthread_create() failed with result %d\n", rc);
        removeTask(t);
        return nullptr;
    }
    return t;
}

void update(float) {
    // While a shutdown waits, the workers forget their own records and nothing is reported.
    if (gWaitForShutdown.load()) return;
    CriticalSectionLock lock(gTaskLock.load());
    for (uint32_t i = 0; i < gTasks.size();) {
        Task* t = gTasks[i];
        if (t->state != tsFinished && t->state != tsCancelled) {
            ++i;
            continue;
        }
        TaskFinishedEvent finished{t, t->result, t->state == tsCancelled};
        event::fire(EVENT_TASK_FINISHED, &finished);
        removeTask(t);
    }
}

void shutdown() {
    update(0.0f);
    vary::removeHandler(&task::update);
    bool noneLeft;
    {
        CriticalSectionLock lock(gTaskLock.load());
        // A task that ended after the update above would never be forgotten by its own thread.
        for (uint32_t i = gTasks.size(); i > 0; --i) {
            if (gTasks[i - 1]->state != tsRunning) removeTask(gTasks[i - 1]);
        }
        noneLeft = gTasks.empty();
        if (!noneLeft) {
            ZEV_LOG_INFO("Task shutdown: not all threads are finished, waiting... \n");
            gWaitForShutdown.store(true);
        }
    }
    if (noneLeft) {
        shutdownImpl();
        return;
    }
    zev_time::sleepMs(kShutdownWaitMs);
}

bool isWaitingForShutdown() { return gWaitForShutdown.load(); }

}  // namespace task

#ifdef ZEV_TEST_HOOKS
namespace task::testing {

int32_t getState(const Task* t) {
    CriticalSectionLock lock(gTaskLock.load());
    return t->state;
}

}  // namespace task::testing
#endif
