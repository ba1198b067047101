// The map's background tiles drawn on the headless GL context: each at its place and at its material's size, a
// missing one left out.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Camera.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/star_base_mode.h"
#include "sources/gameplay/map/map.h"
#include "tests/support/gl/image.h"
#include "tests/support/gl/sprite_scene.h"
#include "tests/support/profile_builder/profile_builder.h"
#include "tests/support/texture_files/texture_files.h"

namespace {

using support::Image;

// Checks which background tiles the map turns into sprites and where they appear. Tile materials
// are made first, either from PNG files or straight from a small texture, and the map finds them
// by name when it creates its sprites. The first test compares rendered frames with images
// computed from the tile table, the second counts sprites and logged errors for each surface kind,
// and the third loads a whole scene and reads the sprite list. The sprites are global, so they are
// destroyed between rounds and before the fixture releases its materials.
constexpr int32_t kView = 64;
constexpr int32_t kMissingTile = 4;
// Tile i at its place on the map; the lower row ends with the map at 3601 points.
struct Tile {
    // Place and size are in map points, with y growing downwards in the drawn frame.
    int32_t x, y, width, height;
    uint32_t rgba;
};
// Three columns of 2048 give a width of 6144, and the rows give 2048 + 1553 = 3601. Neighbours
// differ in colour, so a shifted or wrongly sized tile shows at a corner.
const Tile kTiles[] = {
    {0, 0, 2048, 2048, 0xc04020ff},    {2048, 0, 2048, 2048, 0x20c040ff},    {4096, 0, 2048, 2048, 0x2040c0ff},
    {0, 2048, 2048, 1553, 0xc0c020ff}, {2048, 2048, 2048, 1553, 0x20c0c0ff}, {4096, 2048, 2048, 1553, 0xc020c0ff},
};

class MapTilesTest : public support::SpriteRig {
protected:
    // The argument is handed on to SpriteRig; the scene fixture below passes "plist::init" because
    // it also reads property lists.
    explicit MapTilesTest(const char* through = "file::init") : SpriteRig(kView, kView, through) {}
    // Tile images in the data folder, all but the missing one, and their materials from the files.
    // The missing tile's file is cut short in the middle of its picture.
    void loadTileFiles() {
        for (int32_t i = 0; i < 6; ++i) {
            const Tile& t = kTiles[i];
            // Takes red, green and blue from the top three bytes and drops alpha, since the PNG is
            // written without it: 0xc04020ff becomes c0, 40, 20.
            const std::vector<uint8_t> rgb = {uint8_t(t.rgba >> 24), uint8_t(t.rgba >> 16), uint8_t(t.rgba >> 8)};
            const std::string name = "map_tile_" + std::to_string(i);
            std::string png = texture_files::png(t.width, t.height, PNG_COLOR_TYPE_RGB,
                                                 texture_files::solid(t.width, t.height, rgb));
            // Half a file still exists and begins as a PNG, so this covers a failed decode rather
            // than an absent file.
            if (i == kMissingTile) png.resize(png.size() / 2);
            storage->writeFile(file::stData, "textures/" + name + ".png", png);
            Material* material = Material::createFromFile(name.c_str(), "textures", file::stData);
            if (i == kMissingTile) {
                // An ASSERT here leaves only this helper, so the caller wraps the call in
                // ASSERT_NO_FATAL_FAILURE to stop the test as well.
                ASSERT_EQ(material, nullptr);
                continue;
            }
            ASSERT_NE(material, nullptr);
            materials.push_back(material);
        }
    }
    void TearDown() override {
        // The sprites go first, then the materials they draw with, then the rig.
        map::destroySprites();
        for (Material* material : materials) material->release();
        SpriteRig::TearDown();
    }

    // The 64 x 64 frame around the map point.
    Image drawAround(int32_t x, int32_t y) {
        // The camera position is the middle of the view, so the frame begins 32 points to the left
        // of and above the given point.
        render::getRender()->getCamera2D()->setPosition(float(x), float(y));
        return rig.drawFrame();
    }

    std::vector<Material*> materials;
};

TEST_F(MapTilesTest, EachTileLiesAtItsPlaceAtItsSizeAndAMissingOneIsLeftOut) {
    ASSERT_NO_FATAL_FAILURE(loadTileFiles());
    logCapture.start();
    // One missing tile makes the result false, yet the other five sprites are still created.
    EXPECT_FALSE(map::createSprites(0));
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Map tile 'map_tile_4' did not load; the map is drawn without it"), std::string::npos) << log;
    EXPECT_TRUE(asserts.take().empty());
    EXPECT_EQ(map::getNumTileSprites(), 5);

    // Views centred on tile corners and on the map's lower right corner.
    struct View {
        int32_t x, y;
    };
    // The first view meets the missing tile's corner, the third shows where the map ends to the
    // right and below, and the fourth shows its upper edge.
    const View views[] = {{2048, 2048}, {4096, 2048}, {6144, 3601}, {2048, 0}};
    for (const View& v : views) {
        SCOPED_TRACE(std::to_string(v.x) + "," + std::to_string(v.y));
        // Pixels that no tile covers keep this opaque black, including the missing tile's part.
        Image expected(kView, kView, 0x000000ff);
        const int32_t left = v.x - kView / 2;
        const int32_t top = v.y - kView / 2;
        for (int32_t i = 0; i < 6; ++i) {
            if (i == kMissingTile) continue;
            const Tile& t = kTiles[i];
            // Cuts the tile to the frame. In the view at 2048,2048 left and top are 2016, so tile
            // 0 runs from clamp(-2016) = 0 to clamp(32) = 32 on both axes, the upper left quarter.
            // Tile 2 starts at clamp(2080) = 64 and ends at 64, so it has no width and is skipped.
            const int32_t x0 = std::clamp(t.x - left, 0, kView);
            const int32_t y0 = std::clamp(t.y - top, 0, kView);
            const int32_t x1 = std::clamp(t.x + t.width - left, 0, kView);
            const int32_t y1 = std::clamp(t.y + t.height - top, 0, kView);
            if (x1 > x0 && y1 > y0) expected.fillRect(x0, y0, x1 - x0, y1 - y0, t.rgba);
        }
        EXPECT_TRUE(support::imagesMatch(drawAround(v.x, v.y), expected, 2,
                                         "tiles_" + std::to_string(v.x) + "_" + std::to_string(v.y)));
    }

    // The materials are still held by the fixture, so an empty frame shows that the sprites
    // themselves are gone.
    map::destroySprites();
    EXPECT_EQ(map::getNumTileSprites(), 0);
    EXPECT_TRUE(support::imagesMatch(drawAround(2048, 2048), Image(kView, kView, 0x000000ff), 0, "tiles_destroyed"));
}

TEST_F(MapTilesTest, SurfaceKindsPickTheirPrefixAndOtherKindsThePlainTiles) {
    // Plain tiles but the fifth, all winter ones, no crystal ones; kind 7 falls back to the plain names.
    Texture* texture = Texture::create(tfRGBA8888, 4, 4, 0xffffffff, "tile_texels");
    for (const char* prefix : {"", "winter_"}) {
        for (int32_t i = 0; i < 6; ++i) {
            if (*prefix == 0 && i == kMissingTile) continue;
            // No tile files are needed here: a material registered under the right name is enough
            // for the map to find it.
            materials.push_back(Material::create(texture, (prefix + ("map_tile_" + std::to_string(i))).c_str()));
        }
    }
    // Gives up the test's own reference once the materials are made; those are released in
    // TearDown.
    texture->release();
    struct Case {
        int32_t kind;
        bool all;
        int32_t sprites;
        size_t errors;
    };
    // Kind 2 finds its whole winter set. Kind 1 has a prefix but no materials, and does not fall
    // back to the plain tiles, so it gives 0 sprites and 6 errors. Kind 7 uses the plain names and
    // lacks one, giving 5 and 1.
    const Case cases[] = {{2, true, 6, 0}, {1, false, 0, 6}, {7, false, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        logCapture.start();
        EXPECT_EQ(map::createSprites(c.kind), c.all);
        EXPECT_EQ(map::getNumTileSprites(), c.sprites);
        const std::string log = logCapture.take();
        size_t errors = 0;
        // Counts the log's failed tiles; searching on from at + 1 steps past the match just
        // counted.
        for (size_t at = log.find("did not load"); at != std::string::npos; at = log.find("did not load", at + 1))
            ++errors;
        EXPECT_EQ(errors, c.errors);
        EXPECT_TRUE(asserts.take().empty());
        map::destroySprites();
    }
}

// With the property lists, for the map's description and a star base.
class MapSceneTilesTest : public MapTilesTest {
protected:
    MapSceneTilesTest() : MapTilesTest("plist::init") {}
};

TEST_F(MapSceneTilesTest, TheSceneDrawsTheTilesOfTheLoadedBasesSurface) {
    Texture* texture = Texture::create(tfRGBA8888, 4, 4, 0xffffffff, "tile_texels");
    for (const char* prefix : {"", "lava_"})
        for (int32_t i = 0; i < 6; ++i)
            materials.push_back(Material::create(texture, (prefix + ("map_tile_" + std::to_string(i))).c_str()));
    texture->release();
    storage->writeFile(file::stData, "configs/map.plist",
                       support::xmlPlist("<dict><key>width</key><integer>84</integer><key>height</key>"
                                         "<integer>84</integer></dict>"));
    ASSERT_TRUE(map::loadFromPlist("configs/map.plist"));
    auto answer = support::profile_builder::answerForMode(gameAPI::modeGuest);
    // Without buildings the base brings only its surface into the scene.
    answer.mutable_star_base()->clear_builds();
    answer.mutable_star_base()->set_selected_surface(3);
    // Without a base the plain tiles; with one, its surface's.
    for (const char* prefix : {"map_tile_", "lava_map_tile_"}) {
        SCOPED_TRACE(prefix);
        // The first round runs with no base; the base is created only for the second, where
        // surface 3 selects the lava names.
        if (std::string(prefix) != "map_tile_") gameAPI::profile::createStarBase(answer);
        EXPECT_TRUE(map::loadScene());
        int32_t tiles = 0;
        // Walks the global sprite list, since the scene may hold sprites other than tiles; one
        // without a material gets an empty name and is passed over.
        for (Sprite* sprite = Sprite::getRoot(); sprite; sprite = sprite->getNext()) {
            const std::string name = sprite->getMaterial() ? sprite->getMaterial()->getName() : "";
            if (name.find("map_tile_") == std::string::npos) continue;
            // The name must begin with the prefix, not merely contain it: "lava_map_tile_0"
            // contains "map_tile_" and is counted, but would fail this check in the plain round.
            EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
            ++tiles;
        }
        EXPECT_EQ(tiles, 6);
        // Clears this round's tiles so that the next round counts only its own six.
        map::destroySprites();
    }
    gameAPI::profile::releaseStarBase();
    map::shutdown();
    asserts.take();
}


}  // namespace
