#pragma once

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/task.h"
#include "tests/support/assertion_capture.h"

// The engine's core modules as start-up makes them: update queue 0, the event bus and the task system.
class CoreRig : public support::AssertionTest {
protected:
    void SetUp() override {
        vary::init();
        vary::createQueue(app::kAppQueue, app::kAppQueueDesc);
        event::init();
        task::init();
    }
    void TearDown() override {
        if (!mTasksShutDown) task::shutdown();
        event::shutdown();
        vary::shutdown();
    }
    // One frame of queue 0 (its minimum step is 0.01 s).
    static void frame() { vary::update(0.02f); }

    bool mTasksShutDown = false;
};
