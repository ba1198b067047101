/*
 * Runs the engine's life: start-up, frames, touches, lifecycle events and shutdown. init works
 * through kStartupSteps, and shutdown through kShutdownSteps, whose entries name the start-up step
 * they undo; gStartedSteps tells what ran, so a partly started engine can be taken down too. The
 * initial loading passes through onEvent: authentication starts the content download, its end
 * queues a one-shot object, and that object's update announces the end of the loading. update
 * belongs between init and shutdown, as the steps create the queues it drives.
 */
#include "ZEVEngine/native/app/app.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "ZEVEngine/native/app/steps.h"
#include "ZEVEngine/native/app/touch_sequence.h"
#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/ads_manager.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/content.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/common/game_center.h"
#include "ZEVEngine/native/common/network_link.h"
#include "ZEVEngine/native/common/notification.h"
#include "ZEVEngine/native/common/purchase.h"
#include "ZEVEngine/native/common/resource_loader.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/names.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/graphics/Camera.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/debug_draw.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/graphics/texture_cache.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"
#include "ZEVEngine/native/media/music/music.h"
#include "ZEVEngine/native/media/sound/SoundListener.h"
#include "ZEVEngine/native/media/sound/SoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundManager.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/network_host.h"
#include "ZEVEngine/native/network/stream/network_stream.h"
#include "ZEVEngine/native/tools/profiler.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/page_manager.h"

namespace {

constexpr const char* kAppVersion = "2.5.0";

int32_t gBGRunTime = 0;

// The initial-loading chain: subscribed to the content download's progress and end; the one-shot caller queued.
bool gWaitingForContent = false;
bool gCompletionQueued = false;

#ifdef ZEV_TEST_HOOKS
// Null means no tracing; runStep calls it for start-up and shutdown steps alike.
app::testing::StepTrace gStepTrace = nullptr;
#endif

// Leaves queue 0 after its one update, which announces the end of the initial loading.
class OnInitialLoadingCompleteCaller final : public Vary {
public:
    bool update(float) override {
        event::fire(EVENT_INITIAL_LOADING_COMPLETE, nullptr);
        platform::onInitialLoadingComplete();
        // Set after the event and the platform call, so code they run still sees the flag unset.
        app::lifecycle::setInitialLoadingComplete(true);
        return false;
    }
    // Removal from the queue is where the object deletes itself, so nothing may use the pointer
    // afterwards. An object the queue refused does not come through here;
    // onContentDownloadingComplete deletes that one.
    void onRemovedFromQueue() override {
        gCompletionQueued = false;
        delete this;
    }
};

void onAccountAuthenticated() {
    // A further authentication starts the download again but must not subscribe a second time.
    if (!gWaitingForContent) {
        event::subscribeHandler(EVENT_CONTENT_DOWNLOADING_COMPLETE, &app::onEvent);
        event::subscribeHandler(EVENT_CONTENT_DOWNLOADING_PROGRESS, &app::onEvent);
        gWaitingForContent = true;
    }
    // Comes after the subscriptions, so progress or an end posted from within this call is not
    // missed.
    content::startDownload();
}

void onContentDownloadingComplete() {
    platform::trackAnalyticsEvent("start_game", "engine_init", "static_content_update_finish", "");
    event::unsubscribeHandler(EVENT_CONTENT_DOWNLOADING_COMPLETE, &app::onEvent);
    event::unsubscribeHandler(EVENT_CONTENT_DOWNLOADING_PROGRESS, &app::onEvent);
    // Lets a later authentication subscribe again for its own download run.
    gWaitingForContent = false;
    // Stands before the check below, so it runs after each finished download, not just the first.
    purchase::updateProductInfo();
    // The game starts once: a later download run ends without a second EVENT_INITIAL_LOADING_COMPLETE.
    if (gCompletionQueued || app::isInitialLoadingComplete()) return;
    // Queued rather than announced here, so the end of the loading goes out from a queue update
    // and not from inside the download's own event.
    auto* caller = new OnInitialLoadingCompleteCaller;
    if (!vary::addToQueue(caller, app::kAppQueue)) {
        ZEV_LOG_ERROR("Fail to add the initial loading complete caller to the update queue!\n");
        // The queue did not take the object, so it is still owned here. gCompletionQueued stays
        // false, which lets the end of a later download try again.
        delete caller;
        return;
    }
    gCompletionQueued = true;
}

// A text field of the shell's block as a string, even when the shell left it unterminated.
template <size_t N>
std::string boundedText(const char (&text)[N]) {
    // strnlen stops at the field's size: 8 bytes without a zero give 8 characters, while "ab"
    // followed by a zero gives 2.
    return std::string(text, strnlen(text, N));
}

void createAppQueue() { vary::createQueue(app::kAppQueue, app::kAppQueueDesc); }

// Placed sounds are heard from the renderer's 2D camera; (0, 0) while there is no renderer.
Vec2 rendererCameraPosition() {
    Render* renderer = render::getRender();
    Camera2D* camera = renderer ? renderer->getCamera2D() : nullptr;
    return camera ? Vec2(camera->getPosition()) : Vec2(0.0f);
}

void initRender() {
    // The call stands outside the assertion, so the renderer is started however the macro expands.
    const bool renderInit = render::init(app::getInitParams()->renderApi);
    ZEV_ASSERT(renderInit);
    if (Render* renderer = render::getRender()) renderer->setContentScale(app::getInitParams()->contentScale);
    // Hands over a function rather than a camera: the renderer and its camera are looked up at
    // each call, so no pointer to either is kept.
    sound_listener::setCameraSource(&rendererCameraPosition);
}

void subscribeToAuthentication() { event::subscribeHandler(EVENT_ACCOUNT_AUTHENTICATED, &app::onEvent); }

// Drops all three subscriptions whatever stage the loading has reached, so that a shutdown in the
// middle of a download leaves no handler behind.
void unsubscribeFromLoadingEvents() {
    event::unsubscribeHandler(EVENT_ACCOUNT_AUTHENTICATED, &app::onEvent);
    event::unsubscribeHandler(EVENT_CONTENT_DOWNLOADING_COMPLETE, &app::onEvent);
    event::unsubscribeHandler(EVENT_CONTENT_DOWNLOADING_PROGRESS, &app::onEvent);
    gWaitingForContent = false;
}

// Engine start-up after the parameter block is copied, in its fixed order.
const app::StartStep kStartupSteps[] = {
    {"network_host::install", [] { network_host::install(network_link::host()); }},
    {"prerequisites::init", prerequisites::init},
    {"zev_time::init", zev_time::init},
    {"file::init", file::init},
    {"vary::init", vary::init},
    {"vary::createQueue", createAppQueue},
    {"event::init", event::init},
    {"task::init", task::init},
    {"plist::init", plist::init},
    {"zev_freetype::init", zev_freetype::init},
    {"render::init", initRender},
    {"debugDraw::init", debugDraw::init},
    {"localization::init", localization::init},
    {"SoundManager::init", [] { SoundManager::init(0); }},
    {"SoundLoader::init", SoundLoader::init},
    {"music::init", music::init},
    {"GameSound::init", GameSound::init},
    {"network_stream::init", [] { network_stream::init(); }},
    {"GSProtocol::init", [] { GSProtocol::init(); }},
    {"account_new::init", [] { account_new::init(); }},
    {"content::init", [] { content::init(); }},
    {"notification::init", notification::init},
    {"resource_loader::init", resource_loader::init},
    {"page_manager::init", page_manager::init},
    {"UIElement::init", UIElement::init},
    {"ads_manager::init", ads_manager::init},
    {"game_center::init", game_center::init},
    {"purchase::init", purchase::init},
    {"config::init", config::init},
    {"texture_cache::init", texture_cache::init},
    {"luaZev::init", luaZev::init},
    {"createAppLock", app::lifecycle::createLock},
    {"subscribe EVENT_ACCOUNT_AUTHENTICATED", subscribeToAuthentication},
    // Runs over later frames and ends in EVENT_ACCOUNT_AUTHENTICATED.
    {"account_new::authenticate", [] { account_new::authenticate(); }},
};

// Engine shutdown between the first log line and the last, in its fixed order.
const app::StopStep kShutdownSteps[] = {
    {"post EVENT_APP_SHUTDOWN", [] { event::fire(EVENT_APP_SHUTDOWN, nullptr); }, "event::init"},
    {"profiler::shutdown", profiler::shutdown, "zev_time::init"},
    {"unsubscribe loading events", unsubscribeFromLoadingEvents, "subscribe EVENT_ACCOUNT_AUTHENTICATED"},
    {"page_manager::shutdown", page_manager::shutdown, "page_manager::init"},
    {"luaZev::shutdown", luaZev::shutdown, "luaZev::init"},
    // What the scripts kept to the end goes before the modules and pools below that hold it.
    {"lifetime::endAll", lifetime::endAll, "luaZev::init"},
    {"UIElement::shutdown", UIElement::shutdown, "UIElement::init"},
    {"config::shutdown", config::shutdown, "config::init"},
    {"purchase::shutdown", purchase::shutdown, "purchase::init"},
    {"game_center::shutdown", game_center::shutdown, "game_center::init"},
    {"ads_manager::shutdown", ads_manager::shutdown, "ads_manager::init"},
    {"notification::shutdown", notification::shutdown, "notification::init"},
    {"account_new::shutdown", account_new::shutdown, "account_new::init"},
    {"GSProtocol::shutdown", GSProtocol::shutdown, "GSProtocol::init"},
    {"network_stream::shutdown", network_stream::shutdown, "network_stream::init"},
    {"content::shutdown", content::shutdown, "content::init"},
    {"resource_loader::shutdown", resource_loader::shutdown, "resource_loader::init"},
    {"GameSound::shutdown", GameSound::shutdown, "GameSound::init"},
    {"music::shutdown", music::shutdown, "music::init"},
    {"SoundLoader::shutdown", SoundLoader::shutdown, "SoundLoader::init"},
    {"SoundManager::shutdown", SoundManager::shutdown, "SoundManager::init"},
    {"debugDraw::shutdown", debugDraw::shutdown, "debugDraw::init"},
    {"render::shutdown", render::shutdown, "render::init"},
    {"zev_freetype::shutdown", zev_freetype::shutdown, "zev_freetype::init"},
    {"vary::shutdown", vary::shutdown, "vary::init"},
    {"file::shutdown", file::shutdown, "file::init"},
    {"localization::shutdown", localization::shutdown, "localization::init"},
    {"texture_cache::shutdown", texture_cache::shutdown, "texture_cache::init"},
    {"plist::shutdown", plist::shutdown, "plist::init"},
    {"event::shutdown", event::shutdown, "event::init"},
    {"platform::resetCallbacks", platform::resetCallbacks, "prerequisites::init"},
    {"zev_time::shutdown", zev_time::shutdown, "zev_time::init"},
    {"prerequisites::shutdown", prerequisites::shutdown, "prerequisites::init"},
    {"destroyAppLock", app::lifecycle::destroyLock, "createAppLock"},
    {"task::shutdown", task::shutdown, "task::init"},
    {"network_host::remove", network_host::remove, "network_host::install"},
};

// How many of the start-up steps have run, in order from the first.
size_t gStartedSteps = 0;

// Serves both step types, which need only a name and a run function. The trace comes first, so a
// step that does not return is still the last one named.
template <typename StepType>
void runStep(const StepType& step) {
#ifdef ZEV_TEST_HOOKS
    if (gStepTrace) gStepTrace(step.name);
#endif
    step.run();
    // No frame holds an object that the step ended.
    graveyard::sweep();
}

size_t startupIndexOf(const char* name) {
    // The cast turns a negative index into a huge value. That fails the comparison with the list's
    // size in initStepsThrough and the one with gStartedSteps in shutdownSteps, so an unknown name
    // matches no step.
    return static_cast<size_t>(indexOfName(kStartupSteps, name, &app::StartStep::name));
}

// Runs the start-up steps after those already run, up to count.
void startSteps(size_t count) {
    // The count is the end of the range, not a number of further steps: with 5 steps run and a
    // count of 8, the steps at indexes 5, 6 and 7 run. A count at or below gStartedSteps runs
    // nothing. The counter moves on only after a step has returned.
    for (count = std::min(count, std::size(kStartupSteps)); gStartedSteps < count; ++gStartedSteps) {
        runStep(kStartupSteps[gStartedSteps]);
    }
}

// Runs, in shutdown order, the shutdown steps of the start-up steps from count on that have run.
void shutdownSteps(size_t count) {
    // Follows the shutdown list instead of walking the start-up list backwards, since the two
    // orders differ: localization starts after the renderer but also closes after it. With 7 steps
    // run and a count of 4, the steps undoing vary::init (index 4) and event::init (index 6) run:
    // the shutdown event is posted, then vary closes, then event.
    for (const app::StopStep& step : kShutdownSteps) {
        const size_t undone = startupIndexOf(step.undoes);
        if (undone >= count && undone < gStartedSteps) runStep(step);
    }
    // The minimum keeps a count above the steps already run from raising the counter: 4 run steps
    // and a count of 10 leave it at 4.
    gStartedSteps = std::min(gStartedSteps, count);
}

}  // namespace

namespace app {

void init(const EngineInitParams& params) {
    platform::setGlobalValue("platform", platform::isTablet() ? "ioshd" : "ios");
    platform::setGlobalValue("zev_app_version", kAppVersion);
    platform::setGlobalValue("android_device_id", boundedText(params.secondaryDeviceId).c_str());
    platform::trackAnalyticsEvent("start_game", "engine_init", "system", "");
    ZEV_LOG_INFO("Hello world!\n");

    // Must come before the steps, because initRender reads the render API and the content scale
    // from the stored copy.
    storeInitParams(params);
    prerequisites::setOutOfMemoryHandler(onOutOfMemory);
    lifecycle::reset();
    // The module's own state is put back as well, so an engine started again after a shutdown does
    // not inherit a subscription or a queued object from the previous run.
    gBGRunTime = 0;
    gWaitingForContent = false;
    gCompletionQueued = false;

    // Forgets which steps ran, so an engine that is still running must go through shutdown before
    // init is called again.
    gStartedSteps = 0;
    startSteps(std::size(kStartupSteps));
}

void shutdown() {
    ZEV_LOG_INFO("Shutdowning...\n");
    // A count of 0 covers each step that has run, so this also closes an engine that was only
    // partly started.
    shutdownSteps(0);
    touch_sequence::reset();
    lifecycle::setInitialLoadingComplete(false);
    ZEV_LOG_INFO("Good bye...\n");
}

void update(float seconds) {
    // The frame starts: its script calls share one fresh budget.
    luaLimits::startFrame();
    // Both deliveries happen inside the script budget opened above and before the queues run, so
    // scripts they reach share the allowance of the frame's updates.
    lifecycle::deliverPendingOutOfMemory();
    Material::deliverPendingAtlasFailures();
    vary::update(seconds);
    luaLimits::endFrame();
    // The frame's step is over: nothing can hold what scripts ended during it.
    graveyard::sweep();
}

void draw() {
    Render* renderer = render::getRender();
    if (!renderer) return;
    renderer->beginFrame();
    renderer->draw();
    // Flushed after the renderer's own drawing but before endFrame, so the debug shapes belong to
    // the same frame.
    debugDraw::flush();
    renderer->endFrame();
}

void onEvent(unsigned char event, void* data) {
    switch (event) {
        case EVENT_ACCOUNT_AUTHENTICATED:
            onAccountAuthenticated();
            break;
        case EVENT_CONTENT_DOWNLOADING_PROGRESS:
            // The progress travels in the pointer's own value and is not read through it: data
            // holding 40 is reported as 40, and null as 0.
            platform::onInitialLoadingProgress(static_cast<int32_t>(reinterpret_cast<intptr_t>(data)));
            break;
        case EVENT_CONTENT_DOWNLOADING_COMPLETE:
            onContentDownloadingComplete();
            break;
        default:
            break;
    }
}

namespace {

// Returns a scaled copy and leaves the shell's record alone. With an inputScale of 2, a point at
// (10, 15) becomes (20, 30). Current and previous positions are scaled alike, so movements stay in
// proportion, and entries beyond the counts keep their old values.
TouchEvent scaledTouch(const TouchEvent& touch) {
    TouchEvent scaled = touch;
    // Counts beyond the record's capacity would make listeners read past it.
    scaled.numChanged = std::clamp(scaled.numChanged, 0, TouchEvent::kMaxPoints);
    scaled.numAll = std::clamp(scaled.numAll, 0, TouchEvent::kMaxPoints);
    const float scale = getInitParams()->inputScale;
    auto scalePoints = [scale](TouchEvent::Point* points, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            points[i].x *= scale;
            points[i].y *= scale;
        }
    };
    scalePoints(scaled.changedPoints, scaled.numChanged);
    scalePoints(scaled.changedPrevPoints, scaled.numChanged);
    scalePoints(scaled.allPoints, scaled.numAll);
    scalePoints(scaled.allPrevPoints, scaled.numAll);
    // The wheel position is outside the counted arrays and is scaled only for wheel records.
    if (scaled.kind == TouchEvent::kWheel) scalePoints(&scaled.wheelPoint, 1);
    return scaled;
}

}  // namespace

void onTouchEvent(const TouchEvent& touch) {
    TouchEvent scaled = scaledTouch(touch);
    if (!touch_sequence::admit(scaled)) return;
    // Handlers get a pointer to a local copy that ends with this call, so one that needs the touch
    // later must copy it.
    event::fire(EVENT_TOUCH, &scaled);
}

bool admitTouchEvent(const TouchEvent& touch) { return touch_sequence::admit(scaledTouch(touch)); }

void dropTouchesInProgress() { touch_sequence::dropCurrent(); }

// The state changes before the event is posted, so a handler that asks for it gets the new one.
// The three functions below keep the same order.
void onActivate() {
    lifecycle::setActive(true);
    event::fire(EVENT_APP_ACTIVATE, nullptr);
}

void onDeactivate() {
    lifecycle::setActive(false);
    event::fire(EVENT_APP_DEACTIVATE, nullptr);
}

void onEnterBackground() {
    lifecycle::setInBackground(true);
    event::fire(EVENT_APP_ENTER_BACKGROUND, nullptr);
}

void onResumeForeground() {
    lifecycle::setInBackground(false);
    event::fire(EVENT_APP_RESUME_FOREGROUND, nullptr);
}

void onMemoryWarning() { event::fire(EVENT_MEMORY_WARNING, nullptr); }

void setBGRunTime(int32_t seconds) { gBGRunTime = seconds; }

int32_t getBGRunTime() { return gBGRunTime; }

}  // namespace app

#ifdef ZEV_TEST_HOOKS
namespace app::testing {

void setStepTrace(StepTrace trace) { gStepTrace = trace; }

int32_t initStepCount() { return static_cast<int32_t>(std::size(kStartupSteps)); }

int32_t initStepsThrough(const char* name) {
    // A null name takes the list's size as its index and so gives -1, like an unknown one.
    // "prerequisites::init", at index 1, gives 2, which is the count initSteps needs to run
    // through it.
    const size_t index = name ? startupIndexOf(name) : std::size(kStartupSteps);
    return index < std::size(kStartupSteps) ? static_cast<int32_t>(index + 1) : -1;
}

const char* initStepName(int32_t index) {
    return index >= 0 && index < initStepCount() ? kStartupSteps[index].name : nullptr;
}

int32_t startedInitSteps() { return static_cast<int32_t>(gStartedSteps); }

// A negative count must become 0 before the cast, or it would turn huge and start the whole list.
// So the -1 that initStepsThrough gives for an unknown name starts nothing.
void initSteps(int32_t count) { startSteps(static_cast<size_t>(std::max(count, 0))); }

// Here a negative count also becomes 0, which shuts down all the steps that have run.
void shutdownInitSteps(int32_t count) { shutdownSteps(static_cast<size_t>(std::max(count, 0))); }

void setInitParams(const EngineInitParams& params) { storeInitParams(params); }

// Sets the two states without posting the lifecycle events that onActivate, onEnterBackground and
// their counterparts post.
void setActivity(bool active, bool inBackground) {
    lifecycle::setActive(active);
    lifecycle::setInBackground(inBackground);
}

void setInitialLoadingComplete(bool complete) { lifecycle::setInitialLoadingComplete(complete); }

}  // namespace app::testing
#endif
