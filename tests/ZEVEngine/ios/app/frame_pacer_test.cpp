#include "ZEVEngine/ios/app/frame_pacer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/tools/profiler.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "tests/support/driven_clock.h"

namespace {

constexpr double kSixtyHz = 1.0 / 60.0;
constexpr double kSixtyHzMs = 1000.0 / 60.0;

// What queue 0 sees of each app::update: its step, when it began (ms from the test's start on the driven clock) and
// the profiler's statistics text right after it added its own line; the frame's work costs driven time.
struct FrameWork {
    static inline uint64_t origin = 0;
    static inline std::vector<float> steps;
    static inline std::vector<double> startsMs;
    static inline std::vector<std::string> stats;
    static inline std::vector<double> costsMs;
    static inline std::atomic<bool>* stopAfterThird = nullptr;

    static void onUpdate(float step) {
        const size_t frame = steps.size();
        steps.push_back(step);
        startsMs.push_back(zev_time::getElapsedMs(origin));
        profiler::addStat("frame", static_cast<int32_t>(frame));
        stats.push_back(profiler::testing::getStatsText());
        if (frame < costsMs.size()) zev_time::testing::advanceMs(costsMs[frame]);
        if (stopAfterThird && steps.size() == 3) stopAfterThird->store(true);
    }
};

class FramePacerTest : public ::testing::Test {
protected:
    void SetUp() override {
        vary::init();
        // No clipping: every frame time reaches the handler unchanged.
        vary::createQueue(0, vary::VaryQueueDesc{4, 0.0001f, 10.0f, "pacer"});
        vary::addHandler(&FrameWork::onUpdate, 0);
        FrameWork::origin = zev_time::getTicks();
        FrameWork::steps.clear();
        FrameWork::startsMs.clear();
        FrameWork::stats.clear();
        FrameWork::costsMs.clear();
        FrameWork::stopAfterThird = nullptr;
    }
    void TearDown() override {
        profiler::shutdown();
        vary::shutdown();
    }
    static double elapsedMs() { return zev_time::getElapsedMs(FrameWork::origin); }

    support::DrivenClock clock;
    std::atomic<bool> stop{false};
};

TEST_F(FramePacerTest, HandsTheTimeSinceThePreviousUpdateToEachFrame) {
    FramePacer pacer(kSixtyHz);
    clock.advanceMs(100.0);  // start-up took 0.1 s after the pacer was made
    FrameWork::costsMs = {5.0, 30.0, 5.0, 5.0};

    EXPECT_EQ(pacer.run(FrameLimits{4, 0.0}, stop), 4);

    // The second frame overran its slot: the third follows at once, with no catch-up burst after it.
    const std::vector<float> steps = {0.1f, 1.0f / 60.0f, 0.030f, 1.0f / 60.0f};
    const std::vector<double> starts = {100.0, 100.0 + kSixtyHzMs, 100.0 + kSixtyHzMs + 30.0,
                                        100.0 + 2 * kSixtyHzMs + 30.0};
    ASSERT_EQ(FrameWork::steps.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_NEAR(FrameWork::steps[i], steps[i], 1e-5) << i;
        EXPECT_NEAR(FrameWork::startsMs[i], starts[i], 1e-5) << i;
    }
    EXPECT_NEAR(elapsedMs(), starts[3] + kSixtyHzMs, 1e-5) << "the last frame waits out its slot";
}

TEST_F(FramePacerTest, StopsAtTheTimeLimitOrWhenAskedTo) {
    FramePacer pacer(0.125);
    EXPECT_EQ(pacer.run(FrameLimits{0, 1.0}, stop), 8);
    EXPECT_EQ(elapsedMs(), 1000.0);

    std::atomic<bool> stopNow{true};
    EXPECT_EQ(pacer.run(FrameLimits{}, stopNow), 0);
    EXPECT_EQ(elapsedMs(), 1000.0);

    FrameWork::steps.clear();
    FrameWork::stopAfterThird = &stop;
    EXPECT_EQ(pacer.run(FrameLimits{}, stop), 3);
}

TEST_F(FramePacerTest, ProfilerBracketsEveryFrame) {
    FrameWork::costsMs.assign(60, 5.0);
    profiler::setShowDetails(true);
    profiler::setRoot("frame");
    EXPECT_STREQ(profiler::testing::getMainText(), "");

    FramePacer pacer(kSixtyHz);
    clock.advanceMs(kSixtyHzMs);  // so that the first update has time to step
    EXPECT_EQ(pacer.run(FrameLimits{0, 1.0}, stop), 60);

    // Each update runs inside a frame, and the frame before it has ended: its statistics are gone.
    ASSERT_EQ(FrameWork::stats.size(), 60u);
    for (size_t i = 0; i < FrameWork::stats.size(); ++i)
        EXPECT_EQ(FrameWork::stats[i], "frame " + std::to_string(i) + "\n") << i;
    EXPECT_STREQ(profiler::testing::getStatsText(), "") << "the last frame ended too";
    // The frame rate comes from the paced frames; the frame's section holds its update, the drawing (no
    // renderer here) takes no time.
    EXPECT_STREQ(profiler::testing::getMainText(),
                 "FPS 60.0\n"
                 "                  name          calls     msec        %\n"
                 ">>               frame (root)       1     5.000       30\n"
                 "                render              1     0.000        0\n");
}

}  // namespace
