// The user-action channel: 1,000 actions of 3 to 6 arguments queued (stamped, serialised into the batch) and the
// batch serialised as the request sends it, next to protobuf-lite serialising the same 1,000 messages alone in
// the same run. "vs_protobuf" is the channel's time divided by protobuf-lite's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/GSProtocolInternal.h"
#include "sources/gameAPI/protocol/action_message.h"
#include "sources/gameAPI/protocol/proto/user_actions.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/star_base_mode.h"

namespace {

using Clock = std::chrono::steady_clock;
using gameAPI::protocol::ActionParam;
using game_logic::user_actions::StarBaseUserAction;

// Sets both how many actions Rig builds and how many addAction calls one timed pass makes. The
// channel and the protobuf-lite side handle the same number of messages, so their times can be
// divided directly.
constexpr int kActions = 1000;

// Built once in Rig, so that the timed loop only passes pointers to a ready name and argument
// array and builds no strings or vectors itself.
struct QueuedAction {
    std::string name;
    std::vector<ActionParam> params;
};

// The engine modules the channel reads, over the sample data folder; made once for the program.
struct Rig {
    // The start parameters are stored before the first module starts. The last step runs all the
    // actions through the channel once, untimed, to obtain the baseline's messages.
    Rig() {
        // The process id keeps the folders of two runs at the same time apart, which matters
        // because the destructor removes the whole folder.
        mCache = std::filesystem::temp_directory_path() / ("zev_bench_channel_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mCache);
        EngineInitParams params;
        setDefaultInitParams(params);
        std::snprintf(params.dataPath, sizeof(params.dataPath), "%s/data", ZEV_TEST_SOURCE_DIR);
        // All four writable paths share the temporary folder. The size is written out because
        // sizeof on the char* loop variable would give the size of a pointer, not of the array.
        for (char* path : {params.documentsPath, params.persistentStoragePath, params.cachePath, params.localPath})
            std::snprintf(path, 256, "%s", mCache.c_str());
        app::storeInitParams(params);
        event::init();
        plist::init();
        file::init();
        config::init();
        vary::init();
        gameAPI::protocol::init();
        // As in play: the server's clock is known.
        GSProtocol::_initServerClock();
        GSProtocol::_updateServerClock(1700000000, 0);
        const char* names[] = {"building_upgrade_start", "mine_collect_resources", "ui_action", "building_set_position"};
        for (int i = 0; i < kActions; ++i) {
            QueuedAction action{names[i % 4], {}};
            // The same remainder picks the name and the count, so each name has a fixed number of
            // arguments. For i = 7 the count is 6: building_set_position also gets seen = false, x
            // = 3.5 and y = -7.
            const int count = 3 + i % 4;
            action.params.push_back(ActionParam::makeInt("objUID", 100 + i));
            action.params.push_back(ActionParam::makeString("event", "onUpgradeComplete"));
            action.params.push_back(ActionParam::makeDouble("damage", 12.5 + i));
            if (count > 3) action.params.push_back(ActionParam::makeBool("seen", i % 2 == 0));
            if (count > 4) action.params.push_back(ActionParam::makeFloat("x", 0.5f * i));
            if (count > 5) action.params.push_back(ActionParam::makeInt("y", -i));
            actions.push_back(action);
        }
        // The same messages as protobuf-lite objects, for the baseline.
        gameAPI::protocol::start(gameAPI::modeOwn, 0);
        // These calls match those of the timed loop argument for argument, so the baseline
        // serialises the messages the channel really makes.
        for (const QueuedAction& action : actions)
            gameAPI::protocol::addAction(action.name.c_str(), action.params.data(),
                                         static_cast<int32_t>(action.params.size()), 0, true, true, false);
        const KeyValues& batch = gameAPI::protocol::getBatch();
        // Each item's value holds the bytes of one action. They are parsed into objects of their
        // own before stop(), so the baseline does not depend on the batch afterwards.
        for (int i = 0; i < batch.items_size(); ++i) {
            messages.emplace_back();
            messages.back().ParseFromString(batch.items(i).value());
        }
        gameAPI::protocol::stop();
    }
    // The protocol goes down first, while the clock and the other modules are still up. The folder
    // is removed last, after every module has shut down.
    ~Rig() {
        gameAPI::protocol::shutdown();
        GSProtocol::_shutdownServerClock();
        vary::shutdown();
        config::shutdown();
        file::shutdown();
        plist::shutdown();
        event::shutdown();
        std::filesystem::remove_all(mCache);
    }

    std::vector<QueuedAction> actions;
    std::vector<StarBaseUserAction> messages;

private:
    std::filesystem::path mCache;
};

// The first call builds the rig. The benchmark makes it ahead of its loop, so the set-up is not
// timed.
Rig& rig() {
    static Rig instance;
    return instance;
}

void BM_QueueAndSerialiseBatch(benchmark::State& state) {
    Rig& r = rig();
    std::string wire;
    std::string alone;
    double channelSeconds = 0;
    double protobufSeconds = 0;
    // The time the library reports covers both halves of the loop body, so three clock readings
    // split it: start to queued is the channel, queued to done is protobuf-lite.
    for (auto _ : state) {
        const auto start = Clock::now();
        gameAPI::protocol::start(gameAPI::modeOwn, 0);
        for (const QueuedAction& action : r.actions)
            gameAPI::protocol::addAction(action.name.c_str(), action.params.data(),
                                         static_cast<int32_t>(action.params.size()), 0, true, true, false);
        wire.clear();
        gameAPI::protocol::getBatch().SerializeToString(&wire);
        const auto queued = Clock::now();
        // AppendToString adds to what the string already holds, so without this the baseline's
        // output would grow with each iteration.
        alone.clear();
        for (const StarBaseUserAction& message : r.messages) message.AppendToString(&alone);
        const auto done = Clock::now();
        benchmark::DoNotOptimize(wire.data());
        benchmark::DoNotOptimize(alone.data());
        channelSeconds += std::chrono::duration<double>(queued - start).count();
        protobufSeconds += std::chrono::duration<double>(done - queued).count();
    }
    gameAPI::protocol::stop();
    // A ratio of the summed times, not a mean of ratios: 30 ms against 20 ms in total gives 1.5.
    state.counters["vs_protobuf"] = channelSeconds / protobufSeconds;
    state.counters["batch_bytes"] = static_cast<double>(wire.size());
}
BENCHMARK(BM_QueueAndSerialiseBatch)->Unit(benchmark::kMicrosecond);

}  // namespace
