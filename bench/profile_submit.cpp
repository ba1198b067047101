// Submitting a server profile of about 1 MB (the XML file, the binary form and its MD5; the server already holds
// that copy, so nothing is sent) against the property-list writer and the MD5 alone on the same trees:
// vs_writer is the submit's time over theirs (goal: at most 1.2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/tools/tools.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/profile/local_profile.h"
#include "sources/gameAPI/profile/profile.h"
#include "tests/support/profile_builder/profile_builder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRecords = 9000;

// About 1 MB in the binary form: records of numbers, texts and a nested dictionary.
void fill(plist::Elem tree) {
    for (int i = 0; i < kRecords; ++i) {
        plist::Elem record = tree.addDict(("quest_" + std::to_string(i)).c_str());
        record.addInt("progress", i * 13);
        record.addBool("seen", i % 3 == 0);
        record.addFloat("ratio", i * 0.25f);
        record.addString("note", ("the scripts keep this text for record " + std::to_string(i)).c_str());
        plist::Elem reward = record.addDict("reward");
        reward.addInt("crystals", i % 50);
        reward.addString("item", "supply_pack");
    }
}

class Session {
public:
    Session() : mRoot(fs::temp_directory_path() / ("zev_bench_profile_" + std::to_string(::getpid()))) {
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "docs");
        fs::create_directories(mRoot / "data");
        fs::copy(fs::path(ZEV_TEST_SOURCE_DIR) / "data" / "configs", mRoot / "data" / "configs", fs::copy_options::recursive);
        EngineInitParams params;
        setDefaultInitParams(params);
        std::snprintf(params.dataPath, sizeof(params.dataPath), "%s", (mRoot / "data").c_str());
        std::snprintf(params.documentsPath, sizeof(params.documentsPath), "%s", (mRoot / "docs").c_str());
        // Nothing leaves the machine.
        settings::set(settings::siGameServerSecureUrl, "https://127.0.0.1:1/");
        settings::set(settings::siDefineServiceHost, "127.0.0.1:1");
        app::testing::setInitParams(params);
        app::testing::initSteps(app::testing::initStepsThrough("luaZev::init"));
        gameAPI::session::start();
        mAnswer = support::profile_builder::sampleOwnBase();
        gameAPI::profile::createStarBase(mAnswer);
        game::loadProfile();
        fill(game::testing::getServerProfile());
        fill(game::testing::getLocalProfile().addDict("cache"));
        // The server holds this copy already.
        uint32_t size = 0;
        uint8_t* bytes = plist::saveToMemory(game::testing::getServerProfile().get(), true, &size);
        game::setProfile(bytes, size, "");
        mServerBytes = size;
        zev_free(bytes);
    }
    ~Session() {
        game::releaseProfile();
        gameAPI::session::stop();
        app::testing::shutdownInitSteps(0);
        fs::remove_all(mRoot);
    }
    uint32_t serverBytes() const { return mServerBytes; }

private:
    fs::path mRoot;
    support::profile_builder::ProfileData mAnswer;
    uint32_t mServerBytes = 0;
};

// The writer and the MD5 alone: the same file and bytes the submit produces.
void writeAndHash() {
    savePlistToFile("profile.plist", file::stDocuments, game::testing::getLocalProfile().get(), false);
    uint32_t size = 0;
    uint8_t* bytes = plist::saveToMemory(game::testing::getServerProfile().get(), true, &size);
    char md5[33];
    getMD5String(bytes, static_cast<int32_t>(size), md5);
    benchmark::DoNotOptimize(md5);
    zev_free(bytes);
}

void BM_SubmitProfile(benchmark::State& state) {
    static Session session;
    double submitSeconds = 0;
    double referenceSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        game::submitProfile();
        const auto middle = Clock::now();
        writeAndHash();
        const auto end = Clock::now();
        const double submit = std::chrono::duration<double>(middle - start).count();
        submitSeconds += submit;
        referenceSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(submit);
    }
    state.counters["vs_writer"] = submitSeconds / referenceSeconds;
    state.counters["server_copy_kb"] = session.serverBytes() / 1024.0;
}
BENCHMARK(BM_SubmitProfile)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
