#pragma once

#include <pthread.h>

#include <cstdint>

// Worker tasks and the fixed table of recursive locks.

// One slot of the lock table; handles are pointers to slots, and a null handle stands for no lock.
struct CriticalSection;

constexpr int32_t kMaxCriticalSections = 2048;

// Takes the first free slot and makes a recursive mutex there; null when the table is full or the mutex fails.
CriticalSection* createCriticalSection();
// Destroys the mutex and frees the slot; a null or foreign handle is ignored, a held lock is refused.
void destroyCriticalSection(CriticalSection* section);
void enterCriticalSection(CriticalSection* section);
void leaveCriticalSection(CriticalSection* section);

namespace critical_section_impl {
// Logs one line per slot still in use and answers their number (the task system's shutdown report).
int32_t logSectionsInUse();
}

// Holds the lock for its lifetime; a null lock locks nothing.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection* section) : mSection(section) { enterCriticalSection(mSection); }
    ~CriticalSectionLock() { leaveCriticalSection(mSection); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection* mSection;
};

namespace task {

constexpr int32_t kMaxTasks = 16;

enum TaskState : int32_t {
    tsRunning = 1,
    tsFinished = 2,
    tsCancelled = 3,
};

using TaskFunction = void* (*)(void* userData);

// One worker thread; owned by the module, the creator keeps the pointer only to recognise its event 50.
struct Task {
    int32_t state;
    pthread_t thread;
    TaskFunction fn;
    void* userData;
    void* result;
};

// Data of EVENT_TASK_FINISHED, valid during the delivery.
struct TaskFinishedEvent {
    Task* task;
    void* result;
    bool cancelled;
};

// Creates the task lock and registers task::update on update queue 0.
void init();
// Starts a worker running fn(userData); null when 16 tasks exist or the thread cannot start.
Task* create(TaskFunction fn, void* userData);
// Queue-0 handler: posts EVENT_TASK_FINISHED for every finished task, in creation order, and forgets it.
void update(float step);
// Reports finished tasks; waits 200 ms of the engine clock once for running ones, the last of which completes the
// shutdown.
void shutdown();
bool isWaitingForShutdown();

// True on the engine's main thread (the thread that loaded the program and runs the frame).
bool isMainThread();

}  // namespace task

#ifdef ZEV_TEST_HOOKS
namespace task::testing {

// Test builds only: the state of a task not yet reported, read under the task lock.
int32_t getState(const Task* t);

}  // namespace task::testing
#endif
