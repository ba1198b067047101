#include "ZEVEngine/native/common/resource_loader.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/load_failure.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/3d/Anim.h"
#include "ZEVEngine/native/graphics/3d/Model.h"
#include "ZEVEngine/native/media/sound/SoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundManager.h"
#include "ZEVEngine/native/tools/RefCount.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/simple_string.h"

using namespace resource_loader;

namespace {

using Name = SimpleString<kMaxNameLength + 1>;

struct Record {
    ResourceType type = rtAtlas;
    file::StorageType storage = file::stData;
    Name name;
    Name directory;
    RefCount* object = nullptr;  // the loaded material, model or animation
    ResourceState wanted = rsUnloaded;
    ResourceState current = rsUnloaded;
    bool error = false;
    // Claimed by a thread that processes it; nobody else touches it meanwhile, and nobody waits for it.
    bool busy = false;
    int32_t weight = 1;
};

// What a thread needs to process one claimed record without the loader lock.
struct Job {
    int32_t index;
    ResourceType type;
    ResourceState target;
    Name name;
    Name directory;
    file::StorageType storage;
    RefCount* object;
    ObjectLoader loader;  // for models and animations
};

// Guards everything below; never held while a resource loads, an event is delivered or a thread is waited for.
std::mutex gLock;
std::condition_variable gWake;  // the worker's background wait and the end of a worker

SimpleArray<Record, kMaxResources> gResources;
task::Task* gTask = nullptr;
bool gWorkerRunning = false;
bool gCancel = false;
int32_t gExpected = 0;
int32_t gDone = 0;
bool gChanged = false;
// Models take their format from the name's extension; without one they are read as skinned meshes.
RefCount* loadModel(const char* name, const char* directory) { return Model::load(name, directory, true); }
RefCount* loadAnimation(const char* name, const char* directory) { return Model::loadAnimation(name, directory); }

ObjectLoader gModelLoader = &loadModel;
ObjectLoader gAnimationLoader = &loadAnimation;
bool gGated = false;
int32_t gPermits = 0;

bool needsProcessing(const Record& r) { return !r.error && r.wanted != r.current; }

int32_t pendingLoadWeight() {
    int32_t weight = 0;
    for (uint32_t i = 0; i < gResources.size(); ++i)
        if (gResources[i].wanted == rsLoaded && needsProcessing(gResources[i])) weight += gResources[i].weight;
    return weight;
}

bool anyNeedsProcessing() {
    for (uint32_t i = 0; i < gResources.size(); ++i)
        if (needsProcessing(gResources[i])) return true;
    return false;
}

// Unloads before loads, each in registry order; records claimed by another thread are skipped.
int32_t nextToProcess() {
    for (ResourceState wanted : {rsUnloaded, rsLoaded})
        for (uint32_t i = 0; i < gResources.size(); ++i) {
            const Record& r = gResources[i];
            if (r.wanted == wanted && !r.busy && needsProcessing(r)) return static_cast<int32_t>(i);
        }
    return -1;
}

int32_t findResource(ResourceType type, const char* name, const char* directory, file::StorageType storage) {
    if (!name || !directory) return -1;
    for (uint32_t i = 0; i < gResources.size(); ++i) {
        const Record& r = gResources[i];
        if (r.type == type && r.storage == storage && std::strcmp(r.name.c_str(), name) == 0 &&
            std::strcmp(r.directory.c_str(), directory) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Under the loader lock: the record of the resource, registered when new; -1 when it cannot be.
int32_t findOrAddResource(ResourceType resType, const char* name, const char* directory,
                          file::StorageType storage) {
    ZEV_ASSERT(resType >= 0 && resType < numResourceTypes);
    ZEV_ASSERT(name != nullptr);
    ZEV_ASSERT(directory != nullptr);
    ZEV_ASSERT(storage >= 0 && storage < file::numStorageTypes);
    if (resType < 0 || resType >= numResourceTypes || !name || !directory || storage < 0 ||
        storage >= file::numStorageTypes)
        return -1;
    const int32_t found = findResource(resType, name, directory, storage);
    if (found >= 0) return found;
    if (std::strlen(name) > kMaxNameLength || std::strlen(directory) > kMaxNameLength) {
        ZEV_LOG_ERROR("resource '%.64s...' refused: name or directory longer than %u characters\n", name,
                      kMaxNameLength);
        return -1;
    }
    if (!gResources.canAdd()) {
        ZEV_ASSERT(gResources.canAdd());
        return -1;
    }
    Record record;
    record.type = resType;
    record.storage = storage;
    record.name = name;
    record.directory = directory;
    record.weight = resType == rtAtlas ? 2 : 1;
    gResources.add(record);
    return static_cast<int32_t>(gResources.size() - 1);
}

// Under the loader lock: a wish for one resource; its index, -1 when it is unknown and cannot be registered.
int32_t want(ResourceState state, ResourceType type, const char* name, const char* directory,
             file::StorageType storage) {
    const int32_t index = findOrAddResource(type, name, directory, storage);
    if (index < 0) return -1;
    Record& r = gResources[static_cast<uint32_t>(index)];
    r.error = false;
    r.wanted = state;
    // What a running pass still has to load, next to what it has loaded.
    const int32_t expected = gDone + pendingLoadWeight();
    if (expected != gExpected) {
        gExpected = expected;
        gChanged = true;
    }
    return index;
}

// Under the loader lock: claims a record that needs processing for the calling thread.
bool claim(int32_t index, Job& job) {
    Record& r = gResources[static_cast<uint32_t>(index)];
    if (r.busy) return false;
    r.busy = true;
    const ObjectLoader loader = r.type == rtModel ? gModelLoader : r.type == rtAnimation ? gAnimationLoader : nullptr;
    job = {index, r.type, r.wanted, r.name, r.directory, r.storage, r.object, loader};
    return true;
}

RefCount* loadObject(const Job& job) {
    if (!job.loader) {
        ZEV_LOG_ERROR("no loader for resources of type %d\n", job.type);
        return nullptr;
    }
    return job.loader(job.name.c_str(), job.directory.c_str());
}

bool loadSound(const Job& job) {
    SoundManager* manager = SoundManager::get();
    if (!manager) return false;
    SoundLoader* loader = SoundLoader::load(job.name.c_str(), job.directory.c_str(), job.storage, false);
    if (!loader) return false;
    // The decoder reports its own refusals; a file that is not there or not readable is reported here.
    const uint32_t error = loader->getError();
    if (error == SoundLoader::eFileNotFound || error == SoundLoader::eFileOpenError)
        load_failure::report("%s", SoundLoader::getErrorName(error));
    const bool made = error == SoundLoader::eNoError && manager->createBuffer(job.name.c_str(), loader, true);
    loader->release();
    return made;
}

// Without the loader lock: brings a claimed resource to its target state. The object is the record's new one.
bool run(const Job& job, RefCount*& object) {
    object = job.object;
    const char* name = job.name.c_str();
    if (job.target == rsLoaded) {
        switch (job.type) {
            case rtAtlas:
                return Material::loadAtlas(name, job.directory.c_str(), job.storage);
            case rtMaterial:
                object = Material::createFromFile(name, job.directory.c_str(), job.storage);
                return object != nullptr;
            case rtSound:
                return loadSound(job);
            case rtModel:
            case rtAnimation:
                object = loadObject(job);
                return object != nullptr;
            default:
                return false;
        }
    }
    switch (job.type) {
        case rtAtlas:
            return Material::unloadAtlas(name);
        case rtSound:
            if (SoundManager* manager = SoundManager::get()) manager->removeBuffer(name);
            return true;
        case rtMaterial:
        case rtModel:
        case rtAnimation:
            if (object) object->release();
            object = nullptr;
            return true;
        default:
            return false;
    }
}

// Processes a claimed record and records the outcome.
bool process(const Job& job) {
    RefCount* object = nullptr;
    load_failure::take();
    const bool ok = run(job, object);
    std::lock_guard lock(gLock);
    Record& r = gResources[static_cast<uint32_t>(job.index)];
    r.busy = false;
    r.object = object;
    if (!ok) {
        const std::string reason = load_failure::take();
        ZEV_LOG_ERROR("resource '%s' on dir '%s' has processing error!%s%s\n", job.name.c_str(), job.directory.c_str(),
                      reason.empty() ? "" : " ", reason.c_str());
        r.error = true;
        return false;
    }
    r.current = job.target;
    if (job.target == rsLoaded) {
        gDone += r.weight;
        gChanged = true;
    }
    return true;
}

// The next record to process, claimed; false when none is left or the pass should stop.
bool takeNextForWorker(Job& job) {
    std::unique_lock lock(gLock);
    gWake.wait(lock, [] { return gCancel || (!app::isInBackground() && (!gGated || gPermits > 0)); });
    if (gCancel) return false;
    if (gGated) --gPermits;
    const int32_t index = nextToProcess();
    return index >= 0 && claim(index, job);
}

// userData is non-null when the worker needs a graphics context of its own.
void* work(void* userData) {
    const bool graphics = userData != nullptr;
    if (graphics && !platform::createGraphicsContextForLoading()) {
        ZEV_LOG_ERROR("no graphics context for loading resources\n");
    } else {
        Job job;
        while (takeNextForWorker(job)) process(job);
        if (graphics) platform::releaseGraphicsContextForLoading();
    }
    std::lock_guard lock(gLock);
    gWorkerRunning = false;
    gWake.notify_all();
    return nullptr;
}

int32_t percentDone() { return gExpected == 0 ? 100 : gDone * 100 / gExpected; }

// Posts the progress when it changed since the last report.
void reportProgress(float) {
    int32_t percent = 0;
    {
        std::lock_guard lock(gLock);
        if (!gChanged) return;
        gChanged = false;
        percent = percentDone();
    }
    event::fire(EVENT_RESOURCES_LOADING_PROGRESS, &percent);
}

void onForeground(unsigned char, void*) {
    std::lock_guard lock(gLock);
    gWake.notify_all();
}

void postFinished(bool cancelled) {
    reportProgress(0.0f);
    uint8_t data = cancelled ? 1 : 0;
    event::fire(EVENT_RESOURCES_LOADING_FINISHED, &data);
}

void onTaskFinished(unsigned char, void* data) {
    const auto* finished = static_cast<const task::TaskFinishedEvent*>(data);
    bool retry = false;
    {
        std::lock_guard lock(gLock);
        if (!finished || !gTask || finished->task != gTask) return;
        gTask = nullptr;
        for (uint32_t i = 0; i < gResources.size(); ++i) {
            retry = retry || gResources[i].error;
            gResources[i].error = false;
        }
    }
    vary::removeHandler(&reportProgress);
    event::unsubscribeHandler(EVENT_TASK_FINISHED, &onTaskFinished);
    // A second try for the failures, on the main thread's graphics context.
    if (retry) processResourcesBlocking();
    bool cancelled = false;
    bool followUp = false;
    {
        std::lock_guard lock(gLock);
        cancelled = gCancel;
        gCancel = false;
        followUp = !cancelled && anyNeedsProcessing();
    }
    if (followUp) {
        processResourcesAsync();
        return;
    }
    postFinished(cancelled);
}

bool processInstantly(ResourceState state, ResourceType type, const char* name, const char* directory,
                      file::StorageType storage) {
    Job job;
    {
        std::lock_guard lock(gLock);
        const int32_t index = want(state, type, name, directory, storage);
        if (index < 0) return false;
        const Record& r = gResources[static_cast<uint32_t>(index)];
        if (r.current == r.wanted) return true;
        if (!claim(index, job)) {
            ZEV_LOG_WARNING("resource '%s' is being processed by the loading task\n", name);
            return false;
        }
    }
    return process(job);
}

// Waits for a worker that is still running (shutdown only); the worker ends after its current resource.
void waitForWorker() {
    std::unique_lock lock(gLock);
    gCancel = true;
    gWake.notify_all();
    if (!gWake.wait_for(lock, std::chrono::seconds(30), [] { return !gWorkerRunning; }))
        ZEV_LOG_ERROR("the resource loading task does not end\n");
}

}  // namespace

namespace resource_loader {

void init() {
    std::lock_guard lock(gLock);
    ZEV_ASSERT(gResources.empty());
    gTask = nullptr;
    gCancel = false;
    gExpected = gDone = 0;
    gChanged = false;
    event::subscribeHandler(EVENT_APP_RESUME_FOREGROUND, &onForeground);
}

void shutdown() {
    waitForWorker();
    {
        std::lock_guard lock(gLock);
        gTask = nullptr;
        gCancel = false;
        for (uint32_t i = 0; i < gResources.size(); ++i) gResources[i].error = false;
    }
    wantAllUnloaded();
    processResourcesBlocking();
    {
        std::lock_guard lock(gLock);
        for (uint32_t i = 0; i < gResources.size(); ++i)
            if (gResources[i].object) gResources[i].object->release();
        gResources.clear();
    }
    vary::removeHandler(&reportProgress);
    event::unsubscribeHandler(EVENT_TASK_FINISHED, &onTaskFinished);
    event::unsubscribeHandler(EVENT_APP_RESUME_FOREGROUND, &onForeground);
}

void setModelLoaders(ObjectLoader model, ObjectLoader animation) {
    std::lock_guard lock(gLock);
    gModelLoader = model;
    gAnimationLoader = animation;
}

void wantLoaded(ResourceType type, const char* name, const char* directory, file::StorageType storage) {
    std::lock_guard lock(gLock);
    want(rsLoaded, type, name, directory, storage);
}

void wantUnloaded(ResourceType type, const char* name, const char* directory, file::StorageType storage) {
    std::lock_guard lock(gLock);
    want(rsUnloaded, type, name, directory, storage);
}

void wantAllUnloaded() {
    std::lock_guard lock(gLock);
    for (uint32_t i = 0; i < gResources.size(); ++i) gResources[i].wanted = rsUnloaded;
}

bool loadInstantly(ResourceType type, const char* name, const char* directory, file::StorageType storage) {
    return processInstantly(rsLoaded, type, name, directory, storage);
}

bool unloadInstantly(ResourceType type, const char* name, const char* directory, file::StorageType storage) {
    return processInstantly(rsUnloaded, type, name, directory, storage);
}

ResourceState getResourceState(ResourceType type, const char* name, const char* directory,
                               file::StorageType storage) {
    std::lock_guard lock(gLock);
    const int32_t index = findResource(type, name, directory, storage);
    return index < 0 ? rsNumStates : gResources[static_cast<uint32_t>(index)].current;
}

void processResourcesBlocking() {
    // Each round ends a record's need (done or failed), so the rounds are bounded by the wishes made meanwhile.
    for (;;) {
        Job job;
        {
            std::lock_guard lock(gLock);
            const int32_t index = nextToProcess();
            if (index < 0 || !claim(index, job)) return;
        }
        process(job);
    }
}

bool processResourcesAsync() {
    {
        std::lock_guard lock(gLock);
        gCancel = false;
        gDone = 0;
        gChanged = true;
        gExpected = pendingLoadWeight();
        if (gTask) {
            ZEV_LOG_INFO("already processing resources asynchronously\n");
            return false;
        }
        gWorkerRunning = true;
    }
    // Outside the loader lock: the task module delivers the end of a task under its own lock.
    static int sGraphics;
    task::Task* created = task::create(&work, render::getRender() ? &sGraphics : nullptr);
    const bool started = created != nullptr;
    {
        std::lock_guard lock(gLock);
        gTask = created;
        if (!started) gWorkerRunning = false;
    }
    if (!started) {
        // No worker: the same work at once, reported as a pass.
        ZEV_LOG_ERROR("cannot start the resource loading task; loading at once\n");
        processResourcesBlocking();
        postFinished(false);
        return false;
    }
    event::subscribeHandler(EVENT_TASK_FINISHED, &onTaskFinished);
    vary::addHandler(&reportProgress, app::kAppQueue);
    return true;
}

bool cancelAsyncProcess() {
    std::lock_guard lock(gLock);
    if (!gTask) return false;
    gCancel = true;
    gWake.notify_all();
    return true;
}

bool isProcessingAsync() {
    std::lock_guard lock(gLock);
    return gTask != nullptr;
}

}  // namespace resource_loader

#ifdef ZEV_TEST_HOOKS
namespace resource_loader::testing {

void setGated(bool gated) {
    std::lock_guard lock(gLock);
    gGated = gated;
    gPermits = 0;
    gWake.notify_all();
}

void allow(int32_t resources) {
    std::lock_guard lock(gLock);
    gPermits += resources;
    gWake.notify_all();
}

}  // namespace resource_loader::testing
#endif
