// 64 atlases and 64 sounds brought in by a blocking pass, then by an asynchronous pass beside empty frames at 60
// frames a second:
// `vs_blocking` = asynchronous pass time / blocking pass time (goal at most 1.1), and the longest frame during the
// asynchronous pass next to the longest of as many idle frames (`frame_gap_ms`, goal at most 2).
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "ZEVEngine/ios/app/platform_hooks.h"
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/resource_loader.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/media/sound/SoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundManager.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "tests/support/audio/loopback.h"
#include "tests/support/audio/wav_fixtures.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/texture_files/texture_files.h"

namespace {

// Loads the same generated atlases and sounds twice per iteration, first with a blocking pass and
// then with an asynchronous pass while frames keep running. Rig writes the files to a temporary
// directory, starts the engine modules and receives the event that ends the asynchronous wait.
// Everything is unloaded after each pass, so both begin from the same state. Afterwards an equal
// number of idle frames shows how much of the longest frame comes from the machine itself.
constexpr int kEach = 64;
constexpr uint32_t kAtlasSize = 256;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The temporary stream closes at the end of the statement, so the file is complete when this
// returns.
void write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Files, events, tasks, queue 0, the renderer with its loading context and the sound manager on a loopback device.
struct Rig {
    std::filesystem::path root;
    std::unique_ptr<support::GlRig> gl;
    std::unique_ptr<support::AudioLoopback> audio;
    // Set by onFinished and polled by the frame loop. It must be cleared before each asynchronous
    // pass, or the loop would end without running a frame.
    bool finished = false;

    Rig() {
        // The process id keeps simultaneous runs out of each other's files.
        root = std::filesystem::temp_directory_path() / ("zev_bench_loader_" + std::to_string(::getpid()));
        // The image and the sound are generated once and written under 64 names, so each atlas and
        // each sound has the same amount of data to load.
        const std::string image = texture_files::png(kAtlasSize, kAtlasSize, PNG_COLOR_TYPE_RGB_ALPHA,
                                                     texture_files::solid(kAtlasSize, kAtlasSize, {40, 80, 160, 255}));
        const std::string sound =
            support::makeWav(1, 1, 44100, 16, 2, support::int16Bytes(support::testSignal(44100, 1, 44100)));
        for (int i = 0; i < kEach; ++i) {
            const std::string n = std::to_string(i);
            write(root / "data/atlases" / ("a" + n + ".png"), image);
            // The atlas description shares its base name with the PNG and defines a single 64 × 64
            // frame, "f" plus the index, in a 256 × 256 texture.
            write(root / "data/atlases" / ("a" + n + ".plist"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict><key>f" +
                      n + "</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer><key>width"
                          "</key><integer>64</integer><key>height</key><integer>64</integer></dict></dict><key>texture"
                          "</key><dict><key>width</key><integer>256</integer><key>height</key><integer>256</integer>"
                          "</dict></dict></plist>");
            write(root / "data/sounds" / ("s" + n + ".wav"), sound);
        }
        EngineInitParams params{};
        setDefaultInitParams(params);
        std::snprintf(params.dataPath, sizeof(params.dataPath), "%s/data", root.c_str());
        // The size is written out because path is a plain pointer here, and sizeof would give the
        // pointer's size instead of the array's.
        for (char* path : {params.documentsPath, params.persistentStoragePath, params.cachePath, params.localPath})
            std::snprintf(path, 256, "%s", root.c_str());
        // The parameters, including the data path, are stored before the modules start.
        app::storeInitParams(params);
        zev_time::init();
        file::init();
        vary::init();
        vary::createQueue(app::kAppQueue, app::kAppQueueDesc);
        gl = std::make_unique<support::GlRig>(64, 64);
        task::init();
        plist::init();
        host::installViewHooks();
        // The loopback device is in place before the sound manager starts, and the destructor
        // drops it only after the manager has shut down.
        audio = std::make_unique<support::AudioLoopback>();
        SoundManager::init(0);
        SoundLoader::init();
        resource_loader::init();
        event::subscribeHandler(EVENT_RESOURCES_LOADING_FINISHED, &onFinished);
    }
    // Undoes the constructor in reverse: the event handler goes first, then the loader, then the
    // modules started before it. The directory is removed last.
    ~Rig() {
        event::unsubscribeHandler(EVENT_RESOURCES_LOADING_FINISHED, &onFinished);
        resource_loader::shutdown();
        SoundLoader::shutdown();
        SoundManager::shutdown();
        audio.reset();
        platform::resetCallbacks();
        plist::shutdown();
        task::shutdown();
        gl.reset();
        vary::shutdown();
        file::shutdown();
        zev_time::shutdown();
        std::filesystem::remove_all(root);
    }

    // Returns a reference to the pointer so that the benchmark can assign it. The static event
    // handler finds the running rig through it.
    static Rig*& current() {
        static Rig* rig = nullptr;
        return rig;
    }
    static void onFinished(unsigned char, void*) { current()->finished = true; }

    // Only states what is wanted; a process call has to follow. Loading names each resource
    // separately, while unloading uses one call for everything.
    static void wantAll(bool loaded) {
        for (int i = 0; i < kEach; ++i) {
            const std::string n = std::to_string(i);
            if (loaded) {
                resource_loader::wantLoaded(resource_loader::rtAtlas, ("a" + n).c_str(), "atlases", file::stData);
                resource_loader::wantLoaded(resource_loader::rtSound, ("s" + n + ".wav").c_str(), "sounds",
                                            file::stData);
            }
        }
        if (!loaded) resource_loader::wantAllUnloaded();
    }
    static void unloadAll() {
        wantAll(false);
        resource_loader::processResourcesBlocking();
    }
    // One empty application frame of a client at 60 frames a second: its work's length in milliseconds, then the
    // wait for the next frame.
    static double frame() {
        // The deadline counts from the frame's start, so work does not lengthen the period: 5 ms
        // of work leaves about 11.7 ms of sleep, and 20 ms of work leaves none.
        const Clock::time_point start = Clock::now();
        vary::update(0.016f);
        // Taken before the sleep, so the result is the work alone and can be compared between
        // loading and idle frames.
        const double work = msSince(start);
        std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        return work;
    }
};

// Checks the state of all 128 resources and stops at the first that is not loaded. The names and
// folders must match those given in wantAll.
bool allLoaded() {
    for (int i = 0; i < kEach; ++i) {
        const std::string n = std::to_string(i);
        if (resource_loader::getResourceState(resource_loader::rtAtlas, ("a" + n).c_str(), "atlases", file::stData) !=
                resource_loader::rsLoaded ||
            resource_loader::getResourceState(resource_loader::rtSound, ("s" + n + ".wav").c_str(), "sounds",
                                              file::stData) != resource_loader::rsLoaded)
            return false;
    }
    return true;
}

void BM_SixtyFourAtlasesAndSounds(benchmark::State& state) {
    Rig rig;
    // Must be set before a pass runs, because onFinished dereferences it.
    Rig::current() = &rig;
    if (!rig.gl->ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    double blockingMs = 0;
    double asyncMs = 0;
    double longestFrameMs = 0;
    double idleFrameMs = 0;
    for (auto _ : state) {
        Rig::wantAll(true);
        // The clock starts after the requests, so both timings leave out the building of names and
        // the wantLoaded calls.
        Clock::time_point start = Clock::now();
        resource_loader::processResourcesBlocking();
        blockingMs += msSince(start);
        Rig::unloadAll();

        Rig::wantAll(true);
        rig.finished = false;
        start = Clock::now();
        resource_loader::processResourcesAsync();
        int frames = 0;
        // The limit of 3600 frames, about a minute, ends the wait if the event never arrives.
        for (; !rig.finished && frames < 3600; ++frames) longestFrameMs = std::max(longestFrameMs, Rig::frame());
        // This includes the frame waits, so the time is rounded up to whole frames: an event in
        // the third frame's update counts as about 50 ms.
        asyncMs += msSince(start);
        // The event ends the wait, but the states decide whether the resources really arrived.
        // This also catches a wait that ran into the frame limit.
        if (!allLoaded()) state.SkipWithError("the asynchronous pass left resources unloaded");
        Rig::unloadAll();
        // As many frames without a pass, for the machine's own hiccups.
        for (int i = 0; i < frames; ++i) idleFrameMs = std::max(idleFrameMs, Rig::frame());
    }
    Rig::current() = nullptr;
    state.counters["blocking_ms"] = blockingMs / double(state.iterations());
    state.counters["async_ms"] = asyncMs / double(state.iterations());
    // A ratio of totals, so each pass is weighted by its duration.
    state.counters["vs_blocking"] = asyncMs / blockingMs;
    state.counters["longest_frame_ms"] = longestFrameMs;
    state.counters["longest_idle_frame_ms"] = idleFrameMs;
    // The difference of two maxima over all iterations: 3 ms against 0.5 ms gives 2.5. It is
    // negative when the longest idle frame was the slower one.
    state.counters["frame_gap_ms"] = longestFrameMs - idleFrameMs;
}
// The benchmark's own time covers both passes, the unloading and the idle frames, so the
// comparison is read from the counters. The fixed count keeps the run short.
BENCHMARK(BM_SixtyFourAtlasesAndSounds)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
