#include "ZEVEngine/ios/app/frame_pacer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"

namespace {

// A clock that moves only when told: by the frames' work and by the pacer's waits.
class FakeClock final : public FrameClock {
public:
    double now() override { return time; }
    void sleepUntil(double until) override {
        waits.push_back(until);
        if (until > time) time = until;
    }
    double time = 0.0;
    std::vector<double> waits;
};

// What queue 0 sees of each app::update, and how long each frame's work takes on the fake clock.
struct FrameWork {
    static inline FakeClock* clock = nullptr;
    static inline std::vector<float> steps;
    static inline std::vector<double> costs;
    static inline std::atomic<bool>* stopAfterThird = nullptr;
    static void onUpdate(float step) {
        const size_t frame = steps.size();
        steps.push_back(step);
        if (frame < costs.size()) clock->time += costs[frame];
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
        FrameWork::clock = &clock;
        FrameWork::steps.clear();
        FrameWork::costs.clear();
        FrameWork::stopAfterThird = nullptr;
    }
    void TearDown() override { vary::shutdown(); }

    FakeClock clock;
    std::atomic<bool> stop{false};
};

TEST_F(FramePacerTest, HandsTheTimeSinceThePreviousUpdateToEachFrame) {
    FramePacer pacer(clock, 1.0 / 60.0);
    clock.time = 0.1;  // start-up took 0.1 s after the pacer was made
    FrameWork::costs = {0.005, 0.030, 0.005, 0.005};

    EXPECT_EQ(pacer.run(FrameLimits{4, 0.0}, stop), 4);

    // The second frame overran its slot: the third follows at once, with no catch-up burst after it.
    const std::vector<float> expected = {0.1f, 1.0f / 60.0f, 0.030f, 1.0f / 60.0f};
    ASSERT_EQ(FrameWork::steps.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(FrameWork::steps[i], expected[i], 1e-5) << i;
    ASSERT_EQ(clock.waits.size(), 4u);
    EXPECT_NEAR(clock.waits[0], 0.1 + 1.0 / 60.0, 1e-9);
    EXPECT_NEAR(clock.waits[1], 0.1 + 1.0 / 60.0 + 0.030, 1e-9);
    EXPECT_NEAR(clock.waits[2], clock.waits[1] + 1.0 / 60.0, 1e-9);
}

TEST_F(FramePacerTest, StopsAtTheTimeLimitOrWhenAskedTo) {
    FramePacer pacer(clock, 0.125);
    EXPECT_EQ(pacer.run(FrameLimits{0, 1.0}, stop), 8);
    EXPECT_NEAR(clock.time, 1.0, 1e-9);

    std::atomic<bool> stopNow{true};
    EXPECT_EQ(pacer.run(FrameLimits{}, stopNow), 0);

    FrameWork::steps.clear();
    FrameWork::stopAfterThird = &stop;
    EXPECT_EQ(pacer.run(FrameLimits{}, stop), 3);
}

TEST(SteadyFrameClockTest, WaitsUntilTheGivenTime) {
    SteadyFrameClock clock;
    const double start = clock.now();
    clock.sleepUntil(start + 0.002);
    EXPECT_GE(clock.now(), start + 0.002);
    clock.sleepUntil(start - 1.0);  // a time already past returns at once
}

}  // namespace
