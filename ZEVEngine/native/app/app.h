#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/touch_event.h"

// The engine application: start-up, the frame entry, lifecycle and touches, shutdown. Main thread only.
namespace app {

// Starts every engine module in its fixed order; ends by asking the account to authenticate.
void init(const EngineInitParams& params);
// Closes the modules in about the reverse order.
void shutdown();

// One frame: the update queues with the seconds since the last update.
void update(float seconds);
// One rendered frame; nothing without a renderer.
void draw();

// Handler of events 106, 34 and 35: the initial-loading chain that ends in EVENT_INITIAL_LOADING_COMPLETE.
void onEvent(unsigned char event, void* data);

// Copies the record, scales its used points by inputScale and posts EVENT_TOUCH with the copy, unless the record
// belongs to a sequence dropped by dropTouchesInProgress.
void onTouchEvent(const TouchEvent& touch);
// The same sequence for a record the shell keeps for itself (a touch on an alert above the engine's drawing): scaled
// and followed as onTouchEvent does, but not posted. False when it belongs to a dropped sequence.
bool admitTouchEvent(const TouchEvent& touch);
// What the touches now down began on is gone (a new scene, a button that acted): the rest of their sequence is not
// posted until every finger is up, nor a touch that begins as the second tap of a double tap on the last one.
void dropTouchesInProgress();

void onActivate();
void onDeactivate();
void onEnterBackground();
void onResumeForeground();
void onMemoryWarning();

// How long the shell may keep the engine running in the background, in seconds.
void setBGRunTime(int32_t seconds);
int32_t getBGRunTime();

}  // namespace app

#ifdef ZEV_TEST_HOOKS
namespace app::testing {

// Test builds only: called with each start-up and shutdown step's name just before the step runs.
using StepTrace = void (*)(const char* step);
void setStepTrace(StepTrace trace);

// Test builds only: the ordered start-up list that app::init runs, for rigs that start a part of the engine.
int32_t initStepCount();
// The number of steps from the first through the named one; -1 when no step has the name.
int32_t initStepsThrough(const char* name);
// The name of the step at the index; nullptr outside the list.
const char* initStepName(int32_t index);
// How many steps from the first have run (app::init runs them all).
int32_t startedInitSteps();
// Runs the steps after those already run, up to count, over the parameters set by setInitParams.
void initSteps(int32_t count);
// Undoes, in shutdown order, the steps from count on that have run; 0 shuts down all that started.
void shutdownInitSteps(int32_t count);
// Test builds only: replaces the module's copy of the start-up parameters without starting the engine.
void setInitParams(const EngineInitParams& params);
void setActivity(bool active, bool inBackground);
// Test builds only: marks the initial loading as complete or not.
void setInitialLoadingComplete(bool complete);

}  // namespace app::testing
#endif
