// Debug drawing (tools/debug_draw) through the engine's frame on the OpenGL ES back-end, with the shipped
// "debugDraw" shaders.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/debug_draw.h"
#include "ZEVEngine/native/graphics/render/Shader.h"
#include "tests/support/engine_rig.h"
#include "tests/support/gl/gl_rig.h"

namespace {

using support::Image;

// Draws lines, points and circles from inside the debug-draw events of a real frame, then checks
// the resulting pixels and the number of vertices still waiting. Each test puts its drawing code
// in one of these two globals, because the event callback is a plain function that can't capture
// anything. The fixture subscribes that callback, and a rendered frame raises the events that run
// it. Vertex counts are read inside the handler, while the vertices are still pending.
std::function<void()> gOn2D;
std::function<void()> gOn3D;

// Serves both subscriptions. A frame raises the 2D and the 3D event even when a test sets just one
// handler, so an empty one is skipped; calling an empty std::function would throw.
void onDebugDraw(unsigned char event, void*) {
    const std::function<void()>& handler = event == EVENT_DEBUG_DRAW_2D ? gOn2D : gOn3D;
    if (handler) handler();
}

constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kBlack = 0x000000ff;

// The shader files have to be in the data folder before debugDraw::init, after which SetUp
// requires the shader to be ready. The rig is a member, so it is already running when SetUp
// subscribes the handlers.
class DebugDrawTest : public support::EngineRig {
protected:
    DebugDrawTest() : EngineRig({.through = "file::init", .storage = true}) {}
    void SetUp() override {
        EngineRig::SetUp();
        for (const char* file : {"shaders/debugDraw.vs", "shaders/debugDraw.ps"}) {
            storage->writeFile(file::stData, file, support::slurp(std::string(ZEV_TEST_SOURCE_DIR "/data/") + file));
        }
        ASSERT_TRUE(rig.ok());
        debugDraw::init();
        ASSERT_NE(findShader("debugDraw"), nullptr);
        ASSERT_EQ(findShader("debugDraw")->getState(), ssReady);
        event::subscribeHandler(EVENT_DEBUG_DRAW_2D, onDebugDraw);
        event::subscribeHandler(EVENT_DEBUG_DRAW_3D, onDebugDraw);
    }
    void TearDown() override {
        // The handlers capture test locals by reference and the globals outlive the test, so both
        // are emptied here.
        gOn2D = nullptr;
        gOn3D = nullptr;
        debugDraw::shutdown();
        EngineRig::TearDown();
    }
    // One frame with the handler on event 21; the picture.
    Image frame(std::function<void()> on2D) {
        gOn2D = std::move(on2D);
        Image image = rig.drawFrame();
        // The closure refers to the caller's locals, so it must not survive into a later frame.
        // gOn3D is left as it was.
        gOn2D = nullptr;
        return image;
    }

    support::GlRig rig{64, 64};
};

TEST_F(DebugDrawTest, LineLoopsCloseAndStripsOfOnePointAddNothing) {
    uint32_t afterTriangle = 0;
    uint32_t afterEmpty = 0;
    const Image image = frame([&] {
        const glm::vec3 triangle[] = {{5, 5, 0}, {20, 5, 0}, {10, 20, 0}};
        debugDraw::addPrimitives(debugDraw::pkLineLoop, triangle, 3);
        afterTriangle = debugDraw::testing::getPendingVertexCount();
        // With no points there is no closing segment to add either, and a strip of one point has
        // no segment at all.
        debugDraw::addPrimitives(debugDraw::pkLineLoop, triangle, 0);
        debugDraw::addPrimitives(debugDraw::pkLineStrip, triangle, 1);
        afterEmpty = debugDraw::testing::getPendingVertexCount();
        const glm::vec3 square[] = {{10.5f, 30.5f, 0}, {50.5f, 30.5f, 0}, {50.5f, 60.5f, 0}, {10.5f, 60.5f, 0}};
        debugDraw::setColor(1, 0, 0, 1);
        debugDraw::addPrimitives(debugDraw::pkLineLoop, square, 4);
    });
    // Loops are stored as separate segments: 3 sides × 2 vertices = 6.
    EXPECT_EQ(afterTriangle, 6u);
    EXPECT_EQ(afterEmpty, 6u);
    // Every side of the square, the closing one too, and nothing inside.
    for (const auto& [x, y] : {std::pair{30, 30}, {50, 45}, {30, 60}, {10, 45}}) {
        EXPECT_EQ(image.rgba(x, y), 0xff0000ffu) << x << ", " << y;
    }
    EXPECT_EQ(image.rgba(30, 45), kBlack);
    // The triangle was added before setColor, so it keeps the starting white while the square is
    // red.
    EXPECT_EQ(image.rgba(12, 5), kWhite);
}

TEST_F(DebugDrawTest, PointAfterLinesDrawsTheLinesFirst) {
    uint32_t pending = 0;
    const Image image = frame([&] {
        const glm::vec3 line[] = {{0, 32.5f, 0}, {64, 32.5f, 0}};
        debugDraw::setColor(1, 0, 0, 1);
        debugDraw::addPrimitives(debugDraw::pkLineList, line, 2);
        debugDraw::setColor(0, 1, 0, 1);
        debugDraw::drawPoint2D({32.5f, 32.5f});
        pending = debugDraw::testing::getPendingVertexCount();
    });
    // Points and lines can't share a pending set: adding the point draws the two line vertices and
    // leaves one.
    EXPECT_EQ(pending, 1u);
    // Both primitives cover this pixel, so green shows that the point came second; red at (20, 32)
    // shows that the line was not dropped.
    EXPECT_EQ(image.rgba(32, 32), 0x00ff00ffu);
    EXPECT_EQ(image.rgba(20, 32), 0xff0000ffu);
}

TEST_F(DebugDrawTest, PendingVerticesAreDrawnFirstWhenACallMightNotFit) {
    struct Case {
        uint32_t pendingSegments;  // line-list pairs already collected
        uint32_t pendingAfter;     // after adding 10 points
    };
    // 4,080 + 2 × 10 > 4,095: drawn first, the 10 points start a new set; 4,070 + 20 fits.
    const Case cases[] = {{2040, 10}, {2035, 4080}};
    for (const Case& c : cases) {
        uint32_t before = 0;
        uint32_t after = 0;
        frame([&] {
            const glm::vec3 segment[] = {{1, 1, 0}, {2, 2, 0}};
            // None of these calls triggers a draw itself: the last of 2,040 finds 4,078 pending,
            // and 4,078 + 2 × 2 = 4,082 stays within 4,095.
            for (uint32_t i = 0; i < c.pendingSegments; ++i) debugDraw::addPrimitives(debugDraw::pkLineList, segment, 2);
            before = debugDraw::testing::getPendingVertexCount();
            const std::vector<glm::vec3> ten(10, glm::vec3(3, 3, 0));
            debugDraw::addPrimitives(debugDraw::pkLineList, ten.data(), 10);
            after = debugDraw::testing::getPendingVertexCount();
        });
        EXPECT_EQ(before, c.pendingSegments * 2);
        EXPECT_EQ(after, c.pendingAfter);
    }
}

TEST_F(DebugDrawTest, CallsOutsideTheHandlersAreIgnored) {
    debugDraw::setColor(1, 0, 0, 1);
    debugDraw::drawCircle2D({32, 32}, 10);
    debugDraw::drawPoint2D({32.5f, 32.5f});
    EXPECT_EQ(debugDraw::testing::getPendingVertexCount(), 0u);
    const Image image = frame([] {});
    EXPECT_TRUE(support::imagesMatch(image, Image(64, 64, kBlack), 0, "nothing"));
    // The colour set outside did not stick either: a circle drawn inside the handler is white.
    const Image circle = frame([] { debugDraw::drawCircle2D({32.5f, 32.5f}, 20); });
    // The circle's top is at y = 32.5 - 20 = 12.5, the centre of pixel row 12. The black centre
    // shows that just the outline is drawn.
    EXPECT_EQ(circle.rgba(32, 12), kWhite);
    EXPECT_EQ(circle.rgba(32, 32), kBlack);
}

TEST_F(DebugDrawTest, StripOf5000PointsIsDrawnWhole) {
    // A snake over 16 rows, 4 pixels apart, sampled at 5,000 points: more than one buffer's worth.
    std::vector<glm::vec3> points;
    const float rowLength = 59.0f;
    // 16 rows of 59 and 15 turns of 4 make 1,004 pixels, so neighbouring points lie about 0.2
    // apart.
    const float total = 16 * rowLength + 15 * 4.0f;
    for (int32_t i = 0; i < 5000; ++i) {
        float d = total * float(i) / 4999.0f;
        int32_t row = 0;
        // Takes off whole row-plus-turn lengths of 63 to find the row; what remains in d is the
        // distance within it.
        while (row < 15 && d > rowLength + 4.0f) {
            d -= rowLength + 4.0f;
            ++row;
        }
        // Beyond 59 the point has reached the row's end: x stays put and the excess moves y down.
        // For d = 61 in row 0 that gives (61.5, 4.5). Odd rows run right to left, so the snake
        // stays connected.
        const float along = std::min(d, rowLength);
        const float x = row % 2 == 0 ? 2.5f + along : 61.5f - along;
        const float y = 2.5f + float(row) * 4.0f + std::max(0.0f, d - rowLength);
        points.emplace_back(x, y, 0.0f);
    }
    const Image image = frame([&] { debugDraw::addPrimitives(debugDraw::pkLineStrip, points.data(), 5000); });
    Image expected(64, 64, kBlack);
    // Columns 4 to 59 keep clear of the turns, which run down columns 2 and 61.
    for (int32_t row = 0; row < 16; ++row) expected.fillRect(4, 2 + row * 4, 56, 1, kWhite);
    // Row pixels only: the turns between rows are drawn too but not compared.
    Image rows(64, 64, kBlack);
    for (int32_t row = 0; row < 16; ++row) {
        for (int32_t x = 4; x < 60; ++x) rows.set(x, 2 + row * 4, image.rgba(x, 2 + row * 4));
    }
    EXPECT_TRUE(support::imagesMatch(rows, expected, 0, "strip_5000"));
}

TEST_F(DebugDrawTest, ThreeDHandlersDrawBeforeTwoDOnes) {
    std::vector<int> order;
    // frame() sets the 2D handler only, so this one is stored directly and stays until TearDown.
    gOn3D = [&] { order.push_back(22); };
    frame([&] { order.push_back(21); });
    EXPECT_EQ(order, (std::vector<int>{22, 21}));
}

}  // namespace
