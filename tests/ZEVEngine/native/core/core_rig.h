#pragma once

#include "core/Vary.h"
#include "core/event.h"
#include "core/task.h"
#include "support/assertion_capture.h"

// The engine's core modules as start-up makes them: update queue 0, the event bus and the task system.
class CoreRig : public support::AssertionTest {
protected:
    void SetUp() override {
        vary::init();
        vary::VaryQueueDesc desc{24, 0.01f, 0.05f, "ENGINE_VARY_APP_QUEUE"};
        vary::createQueue(0, desc);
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
