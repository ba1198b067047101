// The screen shaker on a real renderer and update queue, with seeded random numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/game/shaker.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/gl/gl_rig.h"

namespace {

constexpr int32_t kQueue = 3;

std::mt19937 gRandom;
float seededRandom() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(gRandom); }

class ShakerTest : public support::AssertionTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ok());
        render = render::getRender();
        gRandom.seed(7);
        shaker::setRandomSource(seededRandom);
        vary::init();
        ASSERT_TRUE(vary::createQueue(kQueue, {16, 0.0f, 1.0f, "SHAKER_TEST"}));
        shaker::init(kQueue);
    }
    void TearDown() override {
        shaker::stop();
        shaker::setRandomSource(nullptr);
        vary::shutdown();
    }
    glm::vec2 offset() {
        glm::vec2 o;
        render->getViewOffset(o.x, o.y);
        return o;
    }
    // Steps of dt until the shake ends (bounded), recording the offset after each step that leaves it running.
    std::vector<glm::vec2> run(float dt, int32_t maxSteps) {
        std::vector<glm::vec2> offsets;
        for (int32_t i = 0; i < maxSteps && shaker::isShaking(); ++i) {
            vary::update(dt);
            if (shaker::isShaking()) offsets.push_back(offset());
        }
        return offsets;
    }

    support::GlRig rig{16, 16};
    Render* render = nullptr;
};

TEST_F(ShakerTest, StepsWithinTheAmplitudeThenReturnsToRest) {
    shaker::start(1.0f, 0.1f, 5.0f, 0.0f);
    EXPECT_TRUE(render->isShaking());
    const std::vector<glm::vec2> offsets = run(0.025f, 100);
    int32_t changes = 0;
    for (size_t i = 0; i < offsets.size(); ++i) changes += i == 0 || offsets[i] != offsets[i - 1];
    EXPECT_GE(changes, 9);
    EXPECT_LE(changes, 10);
    for (const glm::vec2& o : offsets) {
        EXPECT_LE(std::abs(o.x), 5.0f);
        EXPECT_LE(std::abs(o.y), 5.0f);
    }
    EXPECT_FALSE(shaker::isShaking());
    EXPECT_FALSE(render->isShaking());
    EXPECT_EQ(offset(), glm::vec2(0.0f));
}

// Started again (a script's shaker_init), the shaker runs once per update, on the queue it was given last.
TEST_F(ShakerTest, StartedAgainItRunsOncePerUpdate) {
    ASSERT_TRUE(vary::createQueue(kQueue + 1, {16, 0.0f, 1.0f, "SHAKER_TEST_2"}));
    shaker::init(kQueue);
    shaker::init(kQueue + 1);
    EXPECT_TRUE(asserts.take().empty()) << "a second start is no duplicate handler";
    shaker::start(1.0f, 0.1f, 5.0f, 0.0f);
    vary::update(0.6f);
    EXPECT_TRUE(shaker::isShaking()) << "run twice, 0.6 s would end a 1 s shake";
    vary::update(0.6f);
    EXPECT_FALSE(shaker::isShaking());
}

TEST_F(ShakerTest, OffsetsShrinkOverTheFadeTime) {
    // Random numbers of 1 put every offset at +k × amplitude.
    shaker::setRandomSource([] { return 1.0f; });
    shaker::start(1.0f, 0.1f, 5.0f, 0.5f);
    // One step boundary per update: the factor is taken from the time left before each.
    const std::vector<glm::vec2> offsets = run(0.1f, 100);
    ASSERT_EQ(offsets.size(), 9u);
    // Full size while 0.5 s or more remain (1.0 to 0.5), then 0.4, 0.3 and 0.2 s of the fade; the update that
    // ends the shake puts the view back at rest.
    const float expected[] = {5, 5, 5, 5, 5, 5, 4, 3, 2};
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(offsets[i].x, expected[i], 1e-4) << i;
}

TEST_F(ShakerTest, WeakerShakeIsIgnoredAndStrongerOneAddsItsTime) {
    shaker::start(1.0f, 0.1f, 5.0f, 0.0f);
    shaker::start(1.0f, 0.1f, 3.0f, 0.0f);  // ignored
    int32_t steps = 0;
    for (; steps < 200 && shaker::isShaking(); ++steps) vary::update(0.1f);
    EXPECT_EQ(steps, 10);
    shaker::start(1.0f, 0.1f, 5.0f, 0.0f);
    vary::update(0.5f);
    shaker::start(1.0f, 0.1f, 8.0f, 0.0f);  // 0.5 s left + 1 s
    for (steps = 0; steps < 200 && shaker::isShaking(); ++steps) vary::update(0.1f);
    EXPECT_EQ(steps, 15);
}

TEST_F(ShakerTest, LongFrameEndsTheShakeWithoutALastOffset) {
    shaker::setRandomSource([] { return 1.0f; });
    shaker::start(0.05f, 0.1f, 5.0f, 0.0f);
    // 0.05 / 0.1 and -0.95 / 0.1 both truncate to 0: no boundary crossed.
    vary::update(1.0f);
    EXPECT_FALSE(shaker::isShaking());
    EXPECT_EQ(offset(), glm::vec2(0.0f));
}

TEST_F(ShakerTest, NonPositiveValuesAreRefused) {
    const float cases[][3] = {{1.0f, 0.0f, 5.0f}, {0.0f, 0.1f, 5.0f}, {1.0f, 0.1f, -2.0f}};
    for (const auto& c : cases) {
        shaker::start(c[0], c[1], c[2], 0.0f);
        EXPECT_EQ(asserts.take(), Texts{"time > 0 && step > 0 && amplitude > 0"});
        EXPECT_FALSE(shaker::isShaking());
        EXPECT_FALSE(render->isShaking());
    }
}

}  // namespace
