#pragma once

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/task.h"
#include "tests/support/engine_rig.h"

// The engine's core modules as start-up makes them, through update queue 0, the event bus and the task system.
class CoreRig : public support::EngineRig {
protected:
    explicit CoreRig(const char* through = "task::init") : EngineRig({.through = through}) {}
    // Shuts the task system down ahead of the rest of the rig.
    void shutdownTasks() { stopAfter("event::init"); }
};
