#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/engine_rig.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/image.h"
#include "tests/support/gl/scene.h"

class Material;
class Mesh;
class Sprite;
class Texture;

namespace support {

// Test textures made in memory, by name: "quadrants" is 2 × 2 texels, red top-left, green top-right, blue
// bottom-left, white bottom-right; "solid_RRGGBBAA" is 2 × 2 texels of one colour.
constexpr uint32_t kQuadrantRed = 0xff0000ff;
constexpr uint32_t kQuadrantGreen = 0x00ff00ff;
constexpr uint32_t kQuadrantBlue = 0x0000ffff;
constexpr uint32_t kQuadrantWhite = 0xffffffff;
std::string solidTexture(uint32_t rgba);
// A 0xRRGGBBAA colour as the fill word of an RGBA8888 texture (little-endian: red in the low byte).
uint32_t fillWord(uint32_t rgba);

// Vertex colours of a static batch's left and right halves, 0xRRGGBBAA.
constexpr uint32_t kBatchLeftColor = 0xff9933ff;
constexpr uint32_t kBatchRightColor = 0x3399ffff;

// One sprite of a scene, in points. A mesh sprite draws a quad of its size in its own space with the mesh set-up;
// a static batch draws two halves of the sprite layout in their vertex colours with the batching set-up.
struct SceneSprite {
    float x;
    float y;
    float width;
    float height;
    int32_t layer = 0;
    uint16_t flags = 0;
    std::string texture = "quadrants";
    uint32_t color = 0xffffffff;  // 0xRRGGBBAA
    float angle = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    bool mesh = false;
    bool batch = false;
    bool colorMatrix = false;  // adjustColor with the three values below
    float hue = 0.0f;
    float saturation = -1.0f;
    float brightness = -1.0f;
};

struct SceneClip {
    int32_t minLayer;
    int32_t maxLayer;
    float x, y, width, height;  // points
    bool screenSpace;
};

struct SceneLayerScale {
    int32_t minLayer;
    int32_t maxLayer;
    float scale;
};

// One pixel the picture must have, within the tolerance.
struct ScenePixel {
    int32_t x;
    int32_t y;
    uint32_t rgba;
    int32_t tolerance = 2;
};

// A sprite scene as data, so every back-end draws the same one: renderer settings, sprites in creation order
// and the picture expected from the drawing rules, as solid quads over black (compared whole) and single pixels.
struct SpriteScene {
    std::string name;
    std::vector<SceneSprite> sprites;
    std::vector<SceneQuad> expected;
    std::vector<ScenePixel> pixels;
    float cameraX = -1.0f;  // points; negative keeps the screen-centred camera
    float cameraY = -1.0f;
    bool shaking = false;
    std::vector<SceneLayerScale> layerScales;
    std::vector<SceneClip> clips;
};

void PrintTo(const SpriteScene& scene, std::ostream* out);

// The scenes of the sprite pass, for a 64 × 64 screen.
std::vector<SpriteScene> spriteScenes();

// Builds a scene's sprites through the engine, draws one frame and takes everything down again.
class SpriteSceneDrawer {
public:
    SpriteSceneDrawer();
    ~SpriteSceneDrawer();
    SpriteSceneDrawer(const SpriteSceneDrawer&) = delete;
    SpriteSceneDrawer& operator=(const SpriteSceneDrawer&) = delete;

    Image draw(RenderRig& rig, const SpriteScene& scene);
    // A registered material over a test texture, made once.
    Material* material(const std::string& texture);

private:
    Sprite* makeSprite(const SceneSprite& s);

    std::vector<Material*> mMaterials;
    std::vector<Texture*> mTextures;
};

// The picture a sprite scene must give, and whether the drawn one matches it (whole picture and pixels).
Image expectedImage(const SpriteScene& scene, int32_t width, int32_t height);
::testing::AssertionResult sceneMatches(const Image& actual, const SpriteScene& scene);

// The engine with files, the event bus and the renderer on a GL context whose data folder holds the sprite
// shaders.
class SpriteRig : public EngineRig {
protected:
    explicit SpriteRig(int32_t width = 64, int32_t height = 64, const char* through = "file::init")
        : EngineRig({.through = through, .storage = true}), rig(width, height, false) {}
    void SetUp() override;
    void TearDown() override;

    GlRig rig;
    // Test textures and materials, kept until the renderer stops.
    std::unique_ptr<SpriteSceneDrawer> drawer;
};

// Copies the shipped shader sources of the sprite set-ups into a data folder.
void writeSpriteShaders(const StorageRoots& storage);

}  // namespace support
