// The 2D and 3D cameras' matrices (column-major, as GLM).
#include <gtest/gtest.h>

#include <glm/vec4.hpp>

#include "ZEVEngine/native/graphics/Camera.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/gl/gl_rig.h"

namespace {

// Checks the camera matrices by pushing known points through them and by comparing single elements
// with hand-computed values. The fixture starts a 16 × 16 OpenGL ES renderer. Its tests set the
// screen size before asking for a matrix, since the results depend on it. The last test uses no
// fixture and covers cameras that have no renderer to ask.
class CameraTest : public support::AssertionTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ok());
        render = render::getRender();
    }
    support::GlRig rig{16, 16};
    Render* render = nullptr;
};

// Takes a point on the z = 0 plane through the matrix and divides by w, leaving clip x and y in -1
// to 1 for visible points.
glm::vec2 toClip(const glm::mat4& m, float x, float y) {
    const glm::vec4 p = m * glm::vec4(x, y, 0.0f, 1.0f);
    return {p.x / p.w, p.y / p.w};
}

TEST_F(CameraTest, TwoDViewMapsTheScreensPixelCornersToClipCorners) {
    struct Case {
        float scale;
        int32_t width;
        int32_t height;
        glm::vec2 position;
        glm::vec2 topLeft;  // pixel mapped to (-1, 1)
        glm::vec2 bottomRight;
    };
    // Each corner is the position in whole pixels minus or plus half the screen: 512 × 2 - 2048 /
    // 2 = 0 on the left, 1024 + 1024 = 2048 on the right.
    const Case cases[] = {
        // 1024 × 768 points at scale 2, centred.
        {2.0f, 2048, 1536, {512, 384}, {0, 0}, {2048, 1536}},
        // A position of (10.7, 3.2) at scale 1 is used as pixel (10, 3).
        {1.0f, 100, 50, {10.7f, 3.2f}, {10 - 50, 3 - 25}, {10 + 50, 3 + 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        render->setContentScale(c.scale);
        render->setScreenSize(c.width, c.height);
        render->getCamera2D()->setPosition(c.position.x, c.position.y);
        const glm::mat4 view = render->getCamera2D()->getViewMatrix();
        const glm::vec2 tl = toClip(view, c.topLeft.x, c.topLeft.y);
        const glm::vec2 br = toClip(view, c.bottomRight.x, c.bottomRight.y);
        EXPECT_NEAR(tl.x, -1.0f, 1e-6);
        EXPECT_NEAR(tl.y, 1.0f, 1e-6);
        EXPECT_NEAR(br.x, 1.0f, 1e-6);
        EXPECT_NEAR(br.y, -1.0f, 1e-6);
        // Column 2, row 2 scales z, so the view flips its sign.
        EXPECT_FLOAT_EQ(view[2][2], -1.0f);
    }
}

TEST_F(CameraTest, ThreeDMatricesWithTheDefaults) {
    render->setScreenSize(200, 100);
    Camera3D* camera = render->getCamera3D();
    const glm::mat4 perspective = camera->getPerspectiveProjection();
    EXPECT_NEAR(perspective[1][1], 1.0f, 1e-6);  // tan 45° = 1
    EXPECT_NEAR(perspective[0][0], 0.5f, 1e-6);  // aspect 2
    EXPECT_FLOAT_EQ(perspective[2][3], -1.0f);
    EXPECT_NEAR(perspective[2][2], -(0.1f + 10000.0f) / (10000.0f - 0.1f), 1e-6);

    // The frame puts the 3D camera where the 2D one is.
    render->getCamera2D()->setPosition(30.6f, 40.2f);
    render->draw();
    EXPECT_EQ(camera->getPosition(), glm::vec3(30.6f, 40.2f, 0.0f));
    const glm::mat4 ortho = camera->getOrthoProjection();
    EXPECT_FLOAT_EQ(ortho[0][0], 2.0f / 200.0f);
    EXPECT_FLOAT_EQ(ortho[1][1], 2.0f / 100.0f);  // y grows upward
    // The translation uses whole pixels although the camera keeps its fraction: 30.6 counts as 30,
    // giving -0.3, and 40.2 as 40, giving -0.8.
    EXPECT_FLOAT_EQ(ortho[3][0], -2.0f * 30.0f / 200.0f);
    EXPECT_FLOAT_EQ(ortho[3][1], -2.0f * 40.0f / 100.0f);

    // Looking along +z from the camera's position: the eye maps to the origin, +x to -x (right-handed).
    const glm::mat4 view = camera->getViewMatrix();
    const glm::vec4 eye = view * glm::vec4(30.6f, 40.2f, 0.0f, 1.0f);
    EXPECT_NEAR(glm::length(glm::vec3(eye)), 0.0f, 1e-4);
    const glm::vec4 ahead = view * glm::vec4(30.6f, 40.2f, 5.0f, 1.0f);
    // View space looks down -z, so a point 5 in front of the eye lands at -5.
    EXPECT_NEAR(ahead.z, -5.0f, 1e-4);
    const glm::vec4 right = view * glm::vec4(31.6f, 40.2f, 0.0f, 1.0f);
    EXPECT_NEAR(right.x, -1.0f, 1e-4);
}

TEST(CameraWithoutRendererTest, MatricesAreIdentity) {
    Camera2D camera2D;
    Camera3D camera3D;
    EXPECT_EQ(camera2D.getViewMatrix(), glm::mat4(1.0f));
    EXPECT_EQ(camera3D.getPerspectiveProjection(), glm::mat4(1.0f));
    EXPECT_EQ(camera3D.getOrthoProjection(), glm::mat4(1.0f));
}

}  // namespace
