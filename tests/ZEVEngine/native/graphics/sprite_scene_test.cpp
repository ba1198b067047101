// The sprite scenes drawn through the renderer's sprite pass on the OpenGL ES back-end and compared with the
// pictures the drawing rules give.
#include <gtest/gtest.h>

#include "tests/support/gl/sprite_scene.h"

namespace {

class SpriteSceneTest : public support::SpriteRig, public ::testing::WithParamInterface<support::SpriteScene> {};

TEST_P(SpriteSceneTest, DrawsThePictureOfItsRules) {
    const support::Image image = drawer->draw(rig, GetParam());
    EXPECT_TRUE(support::sceneMatches(image, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Scenes, SpriteSceneTest, ::testing::ValuesIn(support::spriteScenes()),
                         [](const ::testing::TestParamInfo<support::SpriteScene>& info) { return info.param.name; });

}  // namespace
