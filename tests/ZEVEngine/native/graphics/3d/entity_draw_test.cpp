// Entities drawn through the sprites that carry them, read back from the GL context.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ZEVEngine/native/graphics/Render.h"
#include "tests/support/gl/entity_scene.h"

namespace {

// Draws small scenes of sprites that carry entities and compares the pixels read back with those
// each scene lists. The table-driven test takes its scenes from a shared list, while the log tests
// build their own or pick one and check what a single frame cannot show: the log, and state
// carried from one draw to the next.
class EntityDrawTest : public support::EntityRig, public ::testing::WithParamInterface<support::EntityScene> {};

TEST_P(EntityDrawTest, SceneReadsBackAsExpected) {
    const support::EntityScene& scene = GetParam();
    // Captured around the draw so that a pixel mismatch prints what the renderer logged.
    logCapture.start();
    const support::Image image = draw(scene);
    const std::string log = logCapture.take();
    EXPECT_TRUE(support::entityPixelsMatch(image, scene)) << log;
}

// The scene name becomes the test name, so gtest needs it unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Scenes, EntityDrawTest, ::testing::ValuesIn(support::entityScenes()),
                         [](const auto& info) { return info.param.name; });

using EntityDrawLogTest = support::EntityRig;

TEST_F(EntityDrawLogTest, AnEntityWithoutMaterialIsLoggedAndTheFrameGoesOn) {
    // Relies on the scene without a material staying last in the list.
    const support::EntityScene scene = support::entityScenes().back();
    logCapture.start();
    draw(scene);
    EXPECT_THAT(logCapture.take(),
                ::testing::HasSubstr("Entity with model with name 'cube.obj' has no any material and skip for render!"));
}

// An entity that does not write depth leaves depth writing on, so the next frame's depth clear holds.
TEST_F(EntityDrawLogTest, TheDepthClearHoldsAfterAnEntityWithDepthWritesOff) {
    // The red entity leaves depth at z 50; the last one has depth writes off, and glClear obeys
    // the depth mask.
    support::EntityScene near{"near", {{28, 28, 8, 8, 0, 0, support::solidTexture(0xffffffff)}}, 0,
                              {{32, 32, 50, 16, 0xff0000ff}, {10, 10, 0, 6, 0x0000ffff, false}}, {}};
    draw(near);
    // At z -50 green shows only if the old depth is gone.
    support::EntityScene far{"far_after_near", near.sprites, 0, {{32, 32, -50, 16, 0x00ff00ff}},
                             {{32, 32, 0x00ff00ff}}};
    EXPECT_TRUE(support::entityPixelsMatch(draw(far), far));
}

// Entities are drawn with the scale of the renderer's entity layer, whatever the layer of their carrier.
TEST_F(EntityDrawLogTest, EntitiesTakeTheScaleOfTheEntityLayer) {
    constexpr uint32_t kRed = 0xff0000ff;
    constexpr uint32_t kBlack = 0x000000ff;
    Render* render = render::getRender();
    const int32_t halfScale = render->addLayerScale(10, 10, 0.5f);
    const support::SceneSprite carrier{28, 28, 8, 8, 0, 0, support::solidTexture(kBlack)};
    // Side 16 around 32 covers 24 to 40: 38 is red, 16 is not.
    const support::EntityScene unscaled{"entity_layer_unscaled", {carrier}, 0, {{32, 32, 0, 16, kRed}},
                                        {{32, 32, kRed}, {38, 38, kRed}, {16, 16, kBlack}}};
    EXPECT_TRUE(support::entityPixelsMatch(draw(unscaled), unscaled));
    render->setEntityLayer(10);
    EXPECT_EQ(render->getEntityLayer(), 10);
    // Halved, the square covers 12 to 20 around 16, so 19 is red and 24 black.
    const support::EntityScene scaled{"entity_layer_half_scale", {carrier}, 0, {{32, 32, 0, 16, kRed}},
                                      {{16, 16, kRed}, {19, 19, kRed}, {38, 38, kBlack}, {24, 24, kBlack}}};
    EXPECT_TRUE(support::entityPixelsMatch(draw(scaled), scaled));
    // EXPECT does not return on failure, so this cleanup still runs after a mismatch.
    render->setEntityLayer(0);
    render->removeLayerScale(halfScale);
}

}  // namespace
