#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/engine_rig.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/image.h"
#include "tests/support/gl/sprite_scene.h"

class Model;

namespace support {

// A unit cube (corners at ±0.5) as a Wavefront OBJ text, faces wound counter-clockwise seen from outside.// A unit cube (corners at ±0.5) as a Wavefront OBJ text.
std::string cubeObj();

// One cube entity of a scene: its place in world points (z toward the viewer), its size in points and the colour
// of its texture, chained behind the carrier's first entity in order.
struct SceneEntity {
    float x;
    float y;
    float z;
    float size;
    uint32_t color;  // 0xRRGGBBAA
    bool depthWrite = true;
    bool hidden = false;
    bool material = true;  // false: neither the entity nor the model has one
};

// A scene of sprites and cube entities as data, so every back-end draws the same one: the sprite at index carrier
// carries the entities (drawn where it would have been); the pixels expected over black.
struct EntityScene {
    std::string name;
    std::vector<SceneSprite> sprites;
    int32_t carrier = 0;
    std::vector<SceneEntity> entities;
    std::vector<ScenePixel> pixels;
};

void PrintTo(const EntityScene& scene, std::ostream* out);

// The entity scenes, for a 64 × 64 screen.
std::vector<EntityScene> entityScenes();

// The sprite and model shaders and the cube model "models/cube.obj" in the data folder.
void writeEntityFiles(const StorageRoots& storage);

// Builds the scene on the rig's running renderer, draws one frame, takes the scene down and answers the picture.
Image drawEntityScene(RenderRig& rig, SpriteSceneDrawer& drawer, const EntityScene& scene);

// The engine with files and the renderer on a GL context whose data folder holds the sprite and model shaders and
// the cube model "models/cube.obj".
class EntityRig : public EngineRig {
protected:
    EntityRig() : EngineRig({.through = "file::init", .storage = true}), rig(64, 64, false) {}
    void SetUp() override;
    void TearDown() override;
    // Builds the scene, draws one frame, takes the scene down and answers the picture.
    Image draw(const EntityScene& scene);

    GlRig rig;
    std::unique_ptr<SpriteSceneDrawer> drawer;
};

// Pixels of a drawn scene against the expected ones; saves the picture beside a failure.
::testing::AssertionResult entityPixelsMatch(const Image& actual, const EntityScene& scene);

}  // namespace support
