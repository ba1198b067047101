#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ZEVEngine/ios/app/ZEVAppDelegate.h"
#include "ZEVEngine/ios/app/ZEVView.h"
#include "ZEVEngine/ios/app/frameworks_link.h"
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/tools/profiler.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "frameworks/UIKit/RunLoop.h"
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

// A view without graphics that notes its frame steps.
class RecordingView final : public ZEVView {
public:
    RecordingView() : ZEVView(host::HostFolders{}, 1024, 768) {}
    void startFrame() override { calls.push_back("startFrame"); }
    void finishFrame() override { calls.push_back("finishFrame"); }
    void onStartAnimation() override { calls.push_back("onStartAnimation"); }
    void onStopAnimation() override { calls.push_back("onStopAnimation"); }
    std::vector<std::string> calls;
};

class FramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The display link runs on the run loop, which reads the engine's driven clock.
        host::connectFrameworks();
        vary::init();
        // No clipping: every frame time reaches the handler unchanged.
        vary::createQueue(0, vary::VaryQueueDesc{4, 0.0001f, 10.0f, "frames"});
        vary::addHandler(&FrameWork::onUpdate, 0);
        FrameWork::origin = zev_time::getTicks();
        FrameWork::steps.clear();
        FrameWork::startsMs.clear();
        FrameWork::stats.clear();
        FrameWork::costsMs.clear();
        FrameWork::stopAfterThird = nullptr;
    }
    void TearDown() override {
        RunLoop::main().reset();
        app::setBGRunTime(0);
        profiler::shutdown();
        vary::shutdown();
    }
    static double elapsedMs() { return zev_time::getElapsedMs(FrameWork::origin); }

    // The display link: view's frames every interval on the main run loop until done or the time limit passes.
    static int64_t runFrames(ZEVView& view, double interval, int64_t maxFrames, double maxMs,
                             const std::atomic<bool>& stop) {
        const uint64_t start = zev_time::getTicks();
        const RunLoop::TimerId link = RunLoop::main().scheduleTimer(interval, true, [&view] { view.drawFrame(); });
        // The first frame comes at once, as the display link's first refresh does.
        view.drawFrame();
        RunLoop::main().runUntil(
            [&] {
                return stop.load() || (maxFrames > 0 && view.getFramesDrawn() >= maxFrames) ||
                       (maxMs > 0.0 && zev_time::getElapsedMs(start) >= maxMs - 1e-9);
            },
            1000.0);
        RunLoop::main().invalidate(link);
        return view.getFramesDrawn();
    }

    support::DrivenClock clock;
    std::atomic<bool> stop{false};
};

TEST_F(FramesTest, HandsTheTimeSinceThePreviousUpdateToEachFrame) {
    RecordingView view;
    clock.advanceMs(100.0);  // start-up took 0.1 s after the view was made
    FrameWork::costsMs = {5.0, 30.0, 5.0, 5.0};

    EXPECT_EQ(runFrames(view, kSixtyHz, 4, 0.0, stop), 4);

    // The second frame overran its slot: the third follows at once, with no catch-up burst after it.
    const std::vector<float> steps = {0.1f, 1.0f / 60.0f, 0.030f, 1.0f / 60.0f};
    const std::vector<double> starts = {100.0, 100.0 + kSixtyHzMs, 100.0 + kSixtyHzMs + 30.0,
                                        100.0 + 2 * kSixtyHzMs + 30.0};
    ASSERT_EQ(FrameWork::steps.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_NEAR(FrameWork::steps[i], steps[i], 1e-5) << i;
        EXPECT_NEAR(FrameWork::startsMs[i], starts[i], 1e-5) << i;
    }
}

TEST_F(FramesTest, StopsAtTheTimeLimitOrWhenAskedTo) {
    RecordingView view;
    EXPECT_EQ(runFrames(view, 0.125, 0, 1000.0, stop), 8);  // frames at 0, 125, ..., 875 ms
    EXPECT_NEAR(elapsedMs(), 1000.0, 1e-6);

    FrameWork::steps.clear();
    FrameWork::stopAfterThird = &stop;
    EXPECT_EQ(runFrames(view, 0.125, 0, 0.0, stop) - 8, 3);
}

TEST_F(FramesTest, ProfilerBracketsEveryFrame) {
    FrameWork::costsMs.assign(60, 5.0);
    profiler::setShowDetails(true);
    profiler::setRoot("frame");
    EXPECT_STREQ(profiler::testing::getMainText(), "");

    RecordingView view;
    clock.advanceMs(kSixtyHzMs);  // so that the first update has time to step
    EXPECT_EQ(runFrames(view, kSixtyHz, 60, 0.0, stop), 60);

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

TEST_F(FramesTest, FrameStepsInOrderAndAnUpdateOnlyWhenDrawingIsDisabled) {
    RecordingView view;
    clock.advanceMs(10.0);
    view.drawFrame();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"startFrame", "finishFrame"}));
    EXPECT_EQ(FrameWork::steps.size(), 1u);
    EXPECT_EQ(view.getFramesDrawn(), 1);

    view.calls.clear();
    view.setDrawFrameDisabled(true);
    clock.advanceMs(20.0);
    view.drawFrame();
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(FrameWork::steps.size(), 2u) << "the update still runs";
    EXPECT_NEAR(FrameWork::steps[1], 0.020f, 1e-6);
    EXPECT_EQ(view.getFramesDrawn(), 1);
}

// The background run: updates every 0.05 s for the engine's run time once the frames stop, then the delegate's
// background task ends.
TEST_F(FramesTest, BackgroundRunUpdatesForItsTimeThenEnds) {
    struct Case {
        int32_t runTime;
        size_t updates;  // in the 12 s after the stop
        bool timers;
    } cases[] = {{0, 0, false},
                 // The interval is 0.05 as a float, a little above 0.05 s: the 200th update would come just after
                 // the run's end.
                 {10, 199, true}};
    for (const Case& c : cases) {
        RecordingView view;
        ZEVAppDelegate delegate;
        app::setBGRunTime(c.runTime);
        view.startAnimation();
        view.stopAnimation();
        EXPECT_EQ(view.isBGRunning(), c.timers) << c.runTime;
        FrameWork::steps.clear();
        const uint64_t start = zev_time::getTicks();
        RunLoop::main().runUntil([&] { return zev_time::getElapsedMs(start) >= 12000.0; }, 10.0);
        EXPECT_EQ(FrameWork::steps.size(), c.updates) << c.runTime;
        for (float step : FrameWork::steps) EXPECT_NEAR(step, 0.05f, 1e-4);
        EXPECT_FALSE(view.isBGRunning());
        EXPECT_FALSE(delegate.hasBGTask());
        EXPECT_EQ(view.calls, (std::vector<std::string>{"onStartAnimation", "onStopAnimation"}));
    }
}

TEST_F(FramesTest, StoppingTwiceSchedulesOnceAndStartingDropsTheRun) {
    RecordingView view;
    app::setBGRunTime(10);
    view.startAnimation();
    view.stopAnimation();
    view.stopAnimation();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"onStartAnimation", "onStopAnimation"}));
    const uint64_t start = zev_time::getTicks();
    RunLoop::main().runUntil([&] { return zev_time::getElapsedMs(start) >= 1000.0; }, 10.0);
    EXPECT_EQ(FrameWork::steps.size(), 19u) << "one update every 0.05 s (a float's 0.05), not two";

    view.startAnimation();
    EXPECT_FALSE(view.isBGRunning());
    FrameWork::steps.clear();
    RunLoop::main().runUntil([&] { return zev_time::getElapsedMs(start) >= 3000.0; }, 10.0);
    EXPECT_TRUE(FrameWork::steps.empty()) << "both timers went with the start";
}

}  // namespace
