// A cloud picture from the data folder drawn as a cloud sprite is drawn: soft white over the dark ground, its
// border clear. The frame is saved beside a failure, or always with $ZEV_SAVE_TEST_IMAGES.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ZEVEngine/native/graphics/2d/placed_sprites.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "sources/gameplay/clouds/CloudObject.h"
#include "tests/support/gl/sprite_scene.h"

namespace {

class CloudFrameTest : public support::SpriteRig {
protected:
    // The frame is as large as the cloud's size set below, so the sprite fills it and the frame's
    // corners are the picture's corners.
    CloudFrameTest() : SpriteRig(192, 96) {}
};

TEST_F(CloudFrameTest, ACloudDrawsSoftWhiteOverTheGroundWithItsBorderClear) {
    for (int index : {1, 2, 3}) {
        SCOPED_TRACE(index);
        const std::string name = "cloud_" + std::to_string(index);
        const std::filesystem::path picture =
            std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "data" / "textures" / (name + ".png");
        ASSERT_TRUE(std::filesystem::exists(picture)) << "drawn by the build";
        // The material is loaded from the test's storage, so the built picture is copied there
        // first.
        storage->writeFile(file::stData, "textures/" + name + ".png", support::slurp(picture));
        Material* material = Material::createFromFile(name.c_str(), "textures", file::stData);
        ASSERT_NE(material, nullptr);
        Sprite* cloud = placed_sprites::createSprite(name.c_str(), CloudObject::kLayer, 0.0f, 0.0f, 0, 0, true);
        ASSERT_NE(cloud, nullptr);
        cloud->setSize(192.0f, 96.0f);
        const support::Image frame = rig.drawFrame();
        // The mask leaves out the lowest byte; the other three must be zero, so nothing of the
        // cloud reaches the corners.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{191, 0}, std::pair{0, 95}, std::pair{191, 95}})
            EXPECT_EQ(frame.rgba(x, y) & 0xffffff00u, 0u) << "clear at " << x << "," << y;
        const uint8_t* middle = frame.at(96, 60);
        // The middle must be bright without having to be full white, and its blue at least as
        // strong as its red.
        EXPECT_GT(middle[0], 180) << support::pixelText(frame.rgba(96, 60));
        EXPECT_GE(middle[2], middle[0]) << "a touch of blue";
        // HasFailure covers the whole test so far: once one picture has failed, the frames of the
        // later ones are saved too.
        if (HasFailure() || std::getenv("ZEV_SAVE_TEST_IMAGES"))
            support::savePng(frame, support::imageFolder() + "/CloudFrameTest_" + name + "_actual.png");
        // Sprite and material go at the end of each round, the sprite first because it draws with
        // the material.
        cloud->destroy();
        material->release();
    }
}

}  // namespace
