#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/init_params.h"

// A touch change as the shell reports it; the data of EVENT_TOUCH once scaled.
struct TouchEvent {
    enum Kind : int32_t {
        kBegan = 0,
        kMoved = 1,
        kEnded = 2,
        kWheel = 3,
        kKeyDown = 4,
        kKeyUp = 5,
    };
    static constexpr int32_t kMaxPoints = 10;
    struct Point {
        float x;
        float y;
    };

    int32_t kind;
    Point changedPoints[kMaxPoints];
    Point changedPrevPoints[kMaxPoints];
    int32_t numChanged;
    Point allPoints[kMaxPoints];
    Point allPrevPoints[kMaxPoints];
    int32_t numAll;
    Point wheelPoint;    // kWheel: where the wheel turned
    Point wheelDelta;    // kWheel
    int32_t keyCode;     // kKeyDown, kKeyUp
    uint32_t modifiers;  // bit flags; the touch shell leaves them 0
};

// The engine application: start-up, the frame entry, lifecycle and touches, shutdown. Main thread only.
namespace app {

// Update queue 0 as start-up creates it; rigs that start the core modules alone create the same.
constexpr int32_t kAppQueue = 0;
inline constexpr vary::VaryQueueDesc kAppQueueDesc{24, 0.01f, 0.05f, "ENGINE_VARY_APP_QUEUE"};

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

// Copies the record, scales its used points by inputScale and posts EVENT_TOUCH with the copy.
void onTouchEvent(const TouchEvent& touch);

void onActivate();
void onDeactivate();
void onEnterBackground();
void onResumeForeground();
void onMemoryWarning();
// Posts EVENT_OUT_OF_MEMORY; raised on a worker thread, it is delivered by the main thread's next app::update.
void onOutOfMemory();

bool isInitialLoadingComplete();
// The application is active (in front and taking input); true until the platform says otherwise.
bool isActive();
// The application has entered the background and not come back yet.
bool isInBackground();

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
