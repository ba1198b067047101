// The game camera over a real renderer: conversions and clamps, drags with fling, pinch and wheel zoom, script
// zooms, arrow keys and freezing. Touches are built as the shell's touch records.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "ZEVEngine/native/graphics/Render.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "sources/gameplay/map/map.h"
#include "tests/support/gl/sprite_scene.h"

namespace {

constexpr float kWidth = 320.0f;
constexpr float kHeight = 240.0f;

// Builds a touch record with the points' present and previous places. Without `before` the
// previous places equal the present ones, so the fingers count as resting. The count comes from
// `now` alone, so a given `before` must hold as many points, and an empty `now` makes a record
// without touches, as the wheel tests need.
TouchEvent touch(int32_t kind, std::initializer_list<Vec2> now, std::initializer_list<Vec2> before = {}) {
    TouchEvent t{};
    t.kind = kind;
    int32_t i = 0;
    for (const Vec2& p : now) t.allPoints[i++] = {p.x, p.y};
    t.numAll = i;
    i = 0;
    for (const Vec2& p : before.size() ? before : now) t.allPrevPoints[i++] = {p.x, p.y};
    return t;
}

// Value initialisation leaves the point count at zero, so a key record carries no touches.
TouchEvent key(int32_t kind, int32_t code) {
    TouchEvent t{};
    t.kind = kind;
    t.keyCode = code;
    return t;
}

void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

class CameraTest : public support::SpriteRig {
protected:
    CameraTest() : SpriteRig(int32_t(kWidth), int32_t(kHeight), "plist::init") {}
    // The expected positions are worked out from kWidth and kHeight, so the renderer has to report
    // that very size. The scale is not set here: the tests start from the 0.5 that init leaves.
    void SetUp() override {
        SpriteRig::SetUp();
        float w = 0, h = 0;
        render::getRender()->getScreenSize(w, h);
        ASSERT_EQ(Vec2(w, h), Vec2(kWidth, kHeight));
        camerahlx::init();
        camerahlx::setPos(camerahlx::aForce, 1000.0f, 800.0f);
    }
    void TearDown() override {
        camerahlx::shutdown();
        SpriteRig::TearDown();
    }
    // The larger of the two ratios makes the scaled map cover the screen in both directions; with
    // the smaller one a strip beyond the map would show.
    static float minScale() { return std::max(kWidth / map::kMapWidth, kHeight / map::kMapHeight); }
};

TEST_F(CameraTest, ConversionsInvertAndPositionsStayOnTheScaledMap) {
    EXPECT_FLOAT_EQ(camerahlx::getScale(), 0.5f);
    struct Row {
        Vec2 asked, expected;
    };
    // The furthest centre lies half a screen inside the scaled map's edge, just as (-500, -500)
    // comes back as (160, 120).
    const float right = map::kMapWidth * 0.5f - kWidth / 2;
    const float bottom = map::kMapHeight * 0.5f - kHeight / 2;
    for (const Row& row : {Row{{1000, 800}, {1000, 800}}, Row{{-500, -500}, {160, 120}},
                           Row{{99999, 99999}, {right, bottom}}}) {
        camerahlx::setPos(camerahlx::aForce, row.asked.x, row.asked.y);
        expectNear(camerahlx::getPos(), row.expected);
        for (const Vec2& p : {Vec2(0, 0), Vec2(160, 120), Vec2(300, 17)})
            expectNear(camerahlx::convertWorldToScreen(camerahlx::convertScreenToWorld(p)), p);
    }
    camerahlx::setPos(camerahlx::aForce, 1000.0f, 800.0f);
    // The screen's middle shows the camera's own position. Positions are in scaled space, so at
    // scale 0.5 the position (1000, 800) is the world point (2000, 1600).
    expectNear(camerahlx::convertScreenToWorld(Vec2(160, 120)), Vec2(2000, 1600));
    // Fully zoomed out the scaled map is as high as the screen: the camera stays at half its height.
    camerahlx::setScaleAt(Vec2(160, 120), 0.0f);
    // The scale of 0 asked for is raised to the smallest one that still fills the screen.
    EXPECT_FLOAT_EQ(camerahlx::getScale(), minScale());
    camerahlx::setPos(camerahlx::aForce, 200.0f, 9999.0f);
    EXPECT_NEAR(camerahlx::getPos().y, 120.0f, 1e-2f);
}

TEST_F(CameraTest, ADragPansOnlyPastItsThresholdThenFollowsAndFlings) {
    const Vec2 start = camerahlx::getPos();
    camerahlx::onTouch(touch(TouchEvent::kBegan, {{100, 100}}));
    // 5 points are 10 world units at scale 0.5, which is still below the threshold: the update
    // must neither pan nor report a drag.
    camerahlx::onTouch(touch(TouchEvent::kMoved, {{105, 100}}, {{100, 100}}));
    camerahlx::update(0.02f);
    EXPECT_FALSE(camerahlx::isDragging());
    expectNear(camerahlx::getPos(), start);
    // This move alone is 35 points; together with the 5 before it makes the 40 that count, since
    // the threshold is measured from where the touch began.
    camerahlx::onTouch(touch(TouchEvent::kMoved, {{140, 100}}, {{105, 100}}));
    EXPECT_TRUE(camerahlx::isDragging()) << "40 points are 80 world units, past the threshold";
    // The move that crossed the threshold pans nothing itself. This one takes the finger 10 points
    // left, so the camera has 10 to go to the right: 3 in the first update, then 0.3 of the
    // remaining 7, which makes 5.1.
    camerahlx::onTouch(touch(TouchEvent::kMoved, {{130, 100}}, {{140, 100}}));
    std::vector<float> xs;
    for (int i = 0; i < 2; ++i) {
        camerahlx::update(0.02f);
        xs.push_back(camerahlx::getPos().x - start.x);
    }
    EXPECT_NEAR(xs[0], 3.0f, 1e-3f) << "0.3 of the remaining 10";
    EXPECT_NEAR(xs[1], 5.1f, 1e-3f);
    camerahlx::onTouch(touch(TouchEvent::kEnded, {{130, 100}}));
    EXPECT_FALSE(camerahlx::isDragging());
    // After release the fling velocity (3.75) moves the camera once per update and decays by 0.9.
    float previous = camerahlx::getPos().x;
    // Letting go moves nothing by itself; the camera stands at 5.1 until the next update.
    EXPECT_NEAR(previous - start.x, 5.1f, 1e-3f);
    // Each step is measured from the position before it: 3.75 * 0.9 = 3.375, and 3.375 * 0.9 =
    // 3.0375.
    for (float velocity : {3.75f, 3.375f, 3.0375f}) {
        camerahlx::update(0.02f);
        EXPECT_NEAR(camerahlx::getPos().x - previous, velocity, 1e-3f);
        previous = camerahlx::getPos().x;
    }
}

TEST_F(CameraTest, APinchKeepsTheWorldPointUnderItsMidpointAndTheScaleInRange) {
    camerahlx::onTouch(touch(TouchEvent::kBegan, {{100, 120}, {220, 120}}));
    // The distance grows from 120 to 240 points, yet this move only starts the gesture: the scale
    // stays 0.5, which is why the next expectation starts from 0.5 and not from 1.
    camerahlx::onTouch(touch(TouchEvent::kMoved, {{40, 120}, {280, 120}}, {{100, 120}, {220, 120}}));
    ASSERT_TRUE(camerahlx::isDragging()) << "the fingers' distance changed by more than the threshold";
    // Both fingers move by equal amounts in each step, so their midpoint stays at (160, 120) and
    // the world point there must not change.
    const Vec2 under = camerahlx::convertScreenToWorld(Vec2(160, 120));
    camerahlx::onTouch(touch(TouchEvent::kMoved, {{20, 120}, {300, 120}}, {{40, 120}, {280, 120}}));
    EXPECT_NEAR(camerahlx::getScale(), 0.5f * 280.0f / 240.0f, 1e-5f);
    expectNear(camerahlx::convertScreenToWorld(Vec2(160, 120)), under, 1e-2f);
    // The ratio is taken from the record's own previous points, 320 / 2 = 160, and not from the
    // last event's. 0.583 * 160 is far above the limit, so the scale stops at 1; the reverse move
    // below stops at the smallest scale.
    camerahlx::onTouch(touch(TouchEvent::kMoved, {{0, 120}, {320, 120}}, {{159, 120}, {161, 120}}));
    EXPECT_FLOAT_EQ(camerahlx::getScale(), 1.0f);
    camerahlx::onTouch(touch(TouchEvent::kMoved, {{159, 120}, {161, 120}}, {{0, 120}, {320, 120}}));
    EXPECT_FLOAT_EQ(camerahlx::getScale(), minScale());
}

TEST_F(CameraTest, ScriptAndWheelZoomsApproachTheirScaleAndSnapWithinOneHundredth) {
    struct Row {
        bool slow;
        int updates;
    };
    // A fast zoom covers a quarter of the remaining way per update, a slow one 0.06 of it. From
    // 0.5 to 0.9 the gap after 12 fast updates is 0.4 * 0.75^12 = 0.0127 and after 13 it is
    // 0.0095, below one hundredth, so the 13th snaps. The slow zoom has 0.0104 left after 59
    // updates and snaps at the 60th.
    for (const Row& row : {Row{false, 13}, Row{true, 60}}) {
        SCOPED_TRACE(row.slow);
        // Forcing the scale takes effect at once and gives both rows the same start; the animated
        // call below sets only the goal, so the scale is still 0.5 until an update.
        camerahlx::setTargetScale(0.5f, Vec2(160, 120), camerahlx::aForce);
        camerahlx::setScaleSlow(row.slow);
        camerahlx::setTargetScale(0.9f, Vec2(160, 120), camerahlx::aAnimate);
        EXPECT_FLOAT_EQ(camerahlx::getScale(), 0.5f);
        camerahlx::update(0.02f);
        EXPECT_NEAR(camerahlx::getScale(), row.slow ? 0.524f : 0.6f, 1e-5f);
        // One update is done and one is kept for the snap, so this loop runs two fewer than the
        // row says: 11 times for 13.
        for (int i = 1; i < row.updates - 1; ++i) camerahlx::update(0.02f);
        EXPECT_LT(camerahlx::getScale(), 0.9f);
        camerahlx::update(0.02f);
        EXPECT_FLOAT_EQ(camerahlx::getScale(), 0.9f);
    }
    camerahlx::setScaleSlow(false);
    TouchEvent wheel = touch(TouchEvent::kWheel, {});
    wheel.wheelDelta = {0.0f, 1.0f};
    camerahlx::onTouch(wheel);
    for (int i = 0; i < 40; ++i) camerahlx::update(0.02f);
    // One wheel turn moves the goal by a quarter of the range between the smallest scale and 1.
    EXPECT_NEAR(camerahlx::getScale(), 0.9f - (1.0f - minScale()) * 0.25f, 1e-5f);
}

TEST_F(CameraTest, AWheelTurnUpZoomsInAroundThePointer) {
    camerahlx::setTargetScale(0.6f, Vec2(160, 120), camerahlx::aForce);
    // The position is set after the scale because it is in scaled space: the same numbers mean
    // another world point at another scale.
    camerahlx::setPos(camerahlx::aForce, 1000.0f, 800.0f);
    const Vec2 pointer(60, 200);
    const Vec2 under = camerahlx::convertScreenToWorld(pointer);
    TouchEvent wheel = touch(TouchEvent::kWheel, {});
    wheel.wheelPoint = {pointer.x, pointer.y};
    // Only the sign of the turn counts: -4 moves the goal by the same quarter of the range as the
    // 1 in the test above, in the other direction. From 0.6 that is at most 0.85, so the limit of
    // 1 does not interfere.
    wheel.wheelDelta = {0.0f, -4.0f};
    camerahlx::onTouch(wheel);
    for (int i = 0; i < 40; ++i) camerahlx::update(0.02f);
    EXPECT_NEAR(camerahlx::getScale(), 0.6f + (1.0f - minScale()) * 0.25f, 1e-5f);
    expectNear(camerahlx::convertScreenToWorld(pointer), under, 0.5f);
}

TEST_F(CameraTest, ArrowKeysScrollAThousandUnitsASecond) {
    struct Row {
        int32_t code;
        Vec2 move;
    };
    // Two codes stand for each direction. An update of 0.1 s at 1000 units a second gives the 100
    // units; 65 is no arrow and must move nothing.
    for (const Row& row : {Row{37, {-100, 0}}, Row{1104, {-100, 0}}, Row{38, {0, -100}}, Row{1106, {0, -100}},
                           Row{39, {100, 0}}, Row{1103, {100, 0}}, Row{40, {0, 100}}, Row{1105, {0, 100}},
                           Row{65, {0, 0}}}) {
        SCOPED_TRACE(row.code);
        camerahlx::setPos(camerahlx::aForce, 1000.0f, 800.0f);
        camerahlx::onTouch(key(TouchEvent::kKeyDown, row.code));
        camerahlx::update(0.1f);
        expectNear(camerahlx::getPos(), Vec2(1000, 800) + row.move, 1e-2f);
        // After the release a further update must add nothing, and no key stays held for the next
        // row.
        camerahlx::onTouch(key(TouchEvent::kKeyUp, row.code));
        camerahlx::update(0.1f);
        expectNear(camerahlx::getPos(), Vec2(1000, 800) + row.move, 1e-2f);
    }
}

TEST_F(CameraTest, AFrozenCameraIgnoresTouchesButNotScripts) {
    camerahlx::setFreeze(true);
    camerahlx::onTouch(touch(TouchEvent::kBegan, {{100, 100}}));
    // Unfrozen, this move would pass the threshold, the next would pan, and the key would add 100
    // units to the right.
    camerahlx::onTouch(touch(TouchEvent::kMoved, {{300, 200}}, {{100, 100}}));
    camerahlx::onTouch(touch(TouchEvent::kMoved, {{200, 200}}, {{300, 200}}));
    camerahlx::onTouch(key(TouchEvent::kKeyDown, 39));
    camerahlx::update(0.1f);
    EXPECT_FALSE(camerahlx::isDragging());
    expectNear(camerahlx::getPos(), Vec2(1000, 800));
    camerahlx::setPos(camerahlx::aForce, 1200.0f, 900.0f);
    expectNear(camerahlx::getPos(), Vec2(1200, 900));
    // Freezing is undone here because the fixture's TearDown does no more than shut the camera
    // down.
    camerahlx::setFreeze(false);
}

}  // namespace
