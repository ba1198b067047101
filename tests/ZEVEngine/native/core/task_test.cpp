/*
 * Tests background tasks from creation to the finished event, including the limit on tasks and a
 * shutdown while a worker is still running. Worker functions run off the main thread, and a gate
 * lets a test decide when they return. Their end is reported on the main thread during a later
 * frame, where the fixture's handler adds it to a shared list. Tests therefore let the workers
 * finish, run frames and only then read the list.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "tests/ZEVEngine/native/core/core_rig.h"
#include "tests/support/driven_clock.h"
#include "tests/support/pump.h"

namespace {

// Holds worker tasks until released.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    // Atomic because the test polls it without taking the mutex.
    std::atomic<int> returned{0};

    void release() {
        // The flag changes under the mutex so that a worker between its check and its sleep can't
        // miss the wakeup. The gate stays open, so one release lets through every present and
        // later waiter.
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        cv.notify_all();
    }
    static void* wait(void* arg) {
        auto* gate = static_cast<Gate*>(arg);
        std::unique_lock<std::mutex> lock(gate->mutex);
        // The predicate covers spurious wakeups and a gate opened before the worker arrived. The
        // time limit keeps a failed test from blocking a worker for good. The gate must outlive
        // each task that waits on it.
        gate->cv.wait_for(lock, std::chrono::seconds(10), [gate] { return gate->open; });
        ++gate->returned;
        return gate;
    }
};

void* echo(void* arg) { return arg; }

struct Reported {
    task::Task* task;
    void* result;
    bool cancelled;
    bool onMainThread;
};

// On the driven engine clock: the shutdown's wait moves it instead of sleeping.
class TaskTest : public CoreRig {
protected:
    void SetUp() override {
        CoreRig::SetUp();
        // The list is static because the handler is a plain function without a fixture, so entries
        // of an earlier test have to be cleared here.
        reported().clear();
        event::subscribeHandler(EVENT_TASK_FINISHED, &onFinished);
    }
    static std::vector<Reported>& reported() {
        static std::vector<Reported> list;
        return list;
    }
    static void onFinished(unsigned char, void* data) {
        auto* e = static_cast<task::TaskFinishedEvent*>(data);
        // The fields are copied out, so the tests don't depend on the event data after the handler
        // returns.
        reported().push_back({e->task, e->result, e->cancelled, task::isMainThread()});
    }
    // Runs frames until n tasks were reported (bounded).
    static bool frameUntilReported(size_t n) {
        return support::pollUntil([n] {
            frame();
            return reported().size() >= n;
        });
    }
    // Waits (bounded) until the workers marked their records finished.
    static bool untilFinished(std::initializer_list<const task::Task*> tasks) {
        // No frame runs while polling, so finished tasks stay unreported until the test runs one.
        return support::pollUntil([&tasks] {
            for (const task::Task* t : tasks)
                if (task::testing::getState(t) != task::tsFinished) return false;
            return true;
        });
    }

    support::DrivenClock clock;
};

TEST_F(TaskTest, EndIsReportedOnTheNextQueueUpdate) {
    int marker = 0;
    task::Task* t = task::create(&echo, &marker);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(reported().empty());  // never inside create
    ASSERT_TRUE(frameUntilReported(1));
    ASSERT_EQ(reported().size(), 1u);
    EXPECT_EQ(reported()[0].task, t);
    EXPECT_EQ(reported()[0].result, &marker);
    EXPECT_FALSE(reported()[0].cancelled);
    EXPECT_TRUE(reported()[0].onMainThread);
}

TEST_F(TaskTest, TasksEndingInOneFrameAreReportedInCreationOrder) {
    Gate first, second;
    task::Task* a = task::create(&Gate::wait, &first);
    task::Task* b = task::create(&Gate::wait, &second);
    // The second task is seen out before the first is released, so the finishing order is the
    // reverse of the creation order.
    second.release();
    ASSERT_TRUE(support::pollUntil([&] { return second.returned == 1; }));
    first.release();
    ASSERT_TRUE(support::pollUntil([&] { return first.returned == 1; }));
    // The counter rises inside the worker function, before the task's record is marked finished,
    // so it alone doesn't prove that the next frame will find both.
    ASSERT_TRUE(untilFinished({a, b}));
    frame();
    ASSERT_EQ(reported().size(), 2u);
    EXPECT_EQ(reported()[0].task, a);
    EXPECT_EQ(reported()[1].task, b);
}

TEST_F(TaskTest, SeventeenthTaskIsRefusedUntilOneIsReported) {
    Gate gate;
    // One closed gate holds all the tasks, so none can end and free its place before the refusal
    // is checked.
    for (int i = 0; i < task::kMaxTasks; ++i) ASSERT_NE(task::create(&Gate::wait, &gate), nullptr);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(task::create(&echo, nullptr), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Task limit reached! Create new one failed!\n"),
              std::string::npos);
    gate.release();
    ASSERT_TRUE(frameUntilReported(task::kMaxTasks));
    EXPECT_NE(task::create(&echo, nullptr), nullptr);
    ASSERT_TRUE(frameUntilReported(task::kMaxTasks + 1));
}

TEST_F(TaskTest, ListenerOfTheEndMayStartANewTask) {
    static task::Task* followUp = nullptr;
    // The lambda has to convert to a plain function pointer and can't capture, hence the static.
    // It is reset because its initializer runs only once per process.
    followUp = nullptr;
    event::subscribeHandler(EVENT_TASK_FINISHED, [](unsigned char, void*) {
        // Without this check the end of the follow-up would start another task, and so on without
        // end.
        if (!followUp) followUp = task::create(&echo, nullptr);
    });
    ASSERT_NE(task::create(&echo, nullptr), nullptr);
    ASSERT_TRUE(frameUntilReported(2));
    EXPECT_NE(followUp, nullptr);
    EXPECT_EQ(reported()[1].task, followUp);
}

TEST_F(TaskTest, ShutdownWaitsOnceAndTheLastWorkerCompletesIt) {
    Gate gate;
    ASSERT_NE(task::create(&Gate::wait, &gate), nullptr);
    ::testing::internal::CaptureStdout();
    const uint64_t start = zev_time::getTicks();
    task::shutdown();
    mTasksShutDown = true;
    EXPECT_EQ(zev_time::getElapsedMs(start), 200.0) << "one wait of 200 ms";
    EXPECT_TRUE(task::isWaitingForShutdown());
    gate.release();
    // Only polling happens here and no frame, so the released worker has to complete the shutdown
    // itself.
    EXPECT_TRUE(support::pollUntil([] { return !task::isWaitingForShutdown(); }));
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Task shutdown: not all threads are finished, waiting... \n"), std::string::npos);
    EXPECT_NE(out.find("Task system was shutdown successful.\n"), std::string::npos);
    // The task lock was released before it was destroyed.
    EXPECT_EQ(out.find("Coulnd't destroy mutex! error is"), std::string::npos);
    frame();
    EXPECT_TRUE(reported().empty());  // no event 50 during a waiting shutdown
}

TEST_F(TaskTest, ShutdownReportsFinishedTasksAndCompletesAtOnce) {
    Gate gate;
    gate.release();
    task::Task* t = task::create(&Gate::wait, &gate);
    ASSERT_NE(t, nullptr);
    // The task is finished but not reported, as no frame has run, so the single event counted
    // below has to come from the shutdown.
    ASSERT_TRUE(untilFinished({t}));
    ::testing::internal::CaptureStdout();
    const uint64_t start = zev_time::getTicks();
    task::shutdown();
    mTasksShutDown = true;
    EXPECT_EQ(zev_time::getElapsedMs(start), 0.0) << "no wait";
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("waiting"), std::string::npos);
    EXPECT_FALSE(task::isWaitingForShutdown());
    EXPECT_EQ(reported().size(), 1u);
}

}  // namespace
