/*
 * Draws small scenes of sprites and cube entities, described as data, and checks chosen pixels of
 * the result. The fixture first puts the shaders and the cube model into the data folder, then
 * starts the renderer and creates the drawer that supplies materials. Drawing a scene loads the
 * model, creates the sprites, chains the entities behind one of them, takes one frame and then
 * removes what it created. The comparison looks only at the pixels a scene lists.
 */
#include "tests/support/gl/entity_scene.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/3d/Entity.h"
#include "ZEVEngine/native/graphics/3d/Model.h"
#include "ZEVEngine/native/graphics/Material.h"

namespace support {

namespace {

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Copies the shaders from the source tree into the test's data folder under the same relative
// path. Only files directly in the folder are copied; subfolders are passed over.
void writeModelShaders(const StorageRoots& storage) {
    const std::filesystem::path folder = std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "data/shaders/glsl/3d";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            storage.writeFile(file::stData, "shaders/glsl/3d/" + entry.path().filename().string(), slurp(entry.path()));
        }
    }
}

// The carrier's texture is white, a colour none of the cubes has, so a carrier drawn as a plain
// sprite would stand out from its entities.
SceneSprite carrierAt(float x, float y) { return SceneSprite{x, y, 8, 8, 0, 0, solidTexture(0xffffffff)}; }

}  // namespace

// OBJ counts from 1, so the eight corners are 1 to 8, and each side is two triangles, twelve in
// all. Every corner names the single normal (0, 0, 1), whatever side it belongs to.
std::string cubeObj() {
    return "# unit cube\n"
           "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
           "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
           "vt 0 0 0\nvt 1 0 0\nvt 1 1 0\n"
           "vn 0 0 1\n"
           // Corners are read in reverse order, so each face lists them clockwise seen from outside.
           "f 7/3/1 6/2/1 5/1/1\nf 8/3/1 7/2/1 5/1/1\n"   // +z
           "f 2/3/1 3/2/1 4/1/1\nf 1/3/1 2/2/1 4/1/1\n"   // -z
           "f 7/3/1 3/2/1 2/1/1\nf 6/3/1 7/2/1 2/1/1\n"   // +x
           "f 4/3/1 8/2/1 5/1/1\nf 1/3/1 4/2/1 5/1/1\n"   // -x
           "f 3/3/1 7/2/1 8/1/1\nf 4/3/1 3/2/1 8/1/1\n"   // +y
           "f 6/3/1 2/2/1 1/1/1\nf 5/3/1 6/2/1 1/1/1\n";  // -y
}

// GoogleTest finds this overload by argument lookup and prints a scene by its name instead of
// dumping its bytes.
void PrintTo(const EntityScene& scene, std::ostream* out) { *out << scene.name; }

// Cubes are placed by their centre, as the model's corners lie at ±0.5 and are scaled by the size.
// The flags after an entity's colour are depthWrite, hidden and material in that order: "true,
// true" is a hidden cube, and "true, false, false" a visible one without material.
std::vector<EntityScene> entityScenes() {
    constexpr uint32_t kRed = 0xff0000ff;
    constexpr uint32_t kGreen = 0x00ff00ff;
    constexpr uint32_t kBlue = 0x0000ffff;
    constexpr uint32_t kBlack = 0x000000ff;
    std::vector<EntityScene> scenes;
    // The cube of size 16 at (14, 44) covers x 6 to 22 and y 36 to 52. The red pixels (8, 38) and
    // (20, 50) lie near two opposite corners and the four black ones just beyond each side, so a
    // wrong size or place shows up.
    scenes.push_back({"cube_where_its_sprite_is",
                      {carrierAt(10, 40)},
                      0,
                      {{14, 44, 0, 16, kRed}},
                      {{14, 44, kRed}, {8, 38, kRed}, {20, 50, kRed}, {3, 44, kBlack}, {25, 44, kBlack},
                       {14, 34, kBlack}, {14, 54, kBlack}}});
    // The nearer cube (larger z) hides the farther one where they overlap, whatever the draw order.
    scenes.push_back({"overlapping_cubes_in_depth_order",
                      {carrierAt(30, 30)},
                      0,
                      {{30, 30, -10, 16, kRed}, {38, 30, 10, 16, kGreen}},
                      {{25, 30, kRed}, {34, 30, kGreen}, {44, 30, kGreen}}});
    // These are the two cubes of the scene before, listed the other way round with the same
    // expected pixels. Red covers x 22 to 38 and green 30 to 46, so x 34 is in the overlap and
    // must be green in both orders.
    scenes.push_back({"nearer_cube_drawn_first",
                      {carrierAt(30, 30)},
                      0,
                      {{38, 30, 10, 16, kGreen}, {30, 30, -10, 16, kRed}},
                      {{25, 30, kRed}, {34, 30, kGreen}, {44, 30, kGreen}}});
    // A sprite after the carrier with the same texture is drawn, not swallowed by the entity batch.
    scenes.push_back({"sprite_after_carrier_with_its_texture",
                      {carrierAt(4, 4), SceneSprite{40, 40, 12, 12, 0, 0, solidTexture(0xffffffff)}},
                      0,
                      {{10, 10, 0, 8, kBlue}},
                      {{10, 10, kBlue}, {46, 46, 0xffffffff}, {4 + 2, 4 + 12, kBlack}}});
    // A hidden entity and one without material are skipped; the chain goes on.
    scenes.push_back({"hidden_and_materialless_entities_skipped",
                      {carrierAt(30, 30)},
                      0,
                      {{14, 14, 0, 10, kRed, true, true}, {30, 30, 0, 10, kRed, true, false, false}, {48, 48, 0, 10, kGreen}},
                      {{14, 14, kBlack}, {30, 30, kBlack}, {48, 48, kGreen}}});
    return scenes;
}

void writeEntityFiles(const StorageRoots& storage) {
    writeSpriteShaders(storage);
    writeModelShaders(storage);
    storage.writeFile(file::stData, "models/cube.obj", cubeObj());
}

void EntityRig::SetUp() {
    EngineRig::SetUp();
    writeEntityFiles(*storage);
    // A failed assertion returns from SetUp with the drawer still empty. TearDown runs even then
    // and copes: resetting an empty pointer does nothing, and stopRenderer returns at once if the
    // renderer never started.
    ASSERT_TRUE(rig.ok());
    ASSERT_TRUE(rig.startRenderer());
    // The first frame after the renderer starts shows no entities on Mesa; the scenes start from the second.
    rig.drawFrame();
    drawer = std::make_unique<SpriteSceneDrawer>();
}

// Undoes SetUp in reverse: the drawer goes while the renderer is still running, then the renderer,
// then the base rig.
void EntityRig::TearDown() {
    drawer.reset();
    rig.stopRenderer();
    EngineRig::TearDown();
}

Image EntityRig::draw(const EntityScene& scene) { return drawEntityScene(rig, *drawer, scene); }

Image drawEntityScene(RenderRig& rig, SpriteSceneDrawer& drawer, const EntityScene& scene) {
    Model* model = Model::load("cube.obj", "models", false);
    // Kept in the order of scene.sprites, because scene.carrier is an index into that list and is
    // used on this one below.
    std::vector<Sprite*> sprites;
    for (const SceneSprite& s : scene.sprites) {
        Sprite* sprite = Sprite::create(drawer.material(s.texture), s.layer);
        sprite->setPosition(s.x, s.y);
        sprite->setSize(s.width, s.height);
        sprites.push_back(sprite);
    }
    Entity* first = nullptr;
    Entity* last = nullptr;
    // If the model didn't load, no entity is made and the frame shows the sprites alone.
    for (size_t i = 0; model && i < scene.entities.size(); ++i) {
        const SceneEntity& e = scene.entities[i];
        Entity* entity = Entity::create(model, ("e" + std::to_string(i)).c_str(), 2);
        entity->setPosition(e.x, e.y, e.z);
        entity->setScale(e.size, e.size, e.size);
        entity->setRenderState(true, e.depthWrite, 6);
        entity->setHidden(e.hidden);
        // The cube's colour comes from a one-colour texture. Without this call the entity has no
        // material, which is the case one scene tests.
        if (e.material) entity->setMaterial(drawer.material(solidTexture(e.color)));
        if (!first) {
            first = entity;
        } else {
            entity->setParent(last, -1);  // linked behind the previous one; not updated, so it stays put
        }
        last = entity;
    }
    // Only the head of the chain is attached; the other entities hang behind it through setParent.
    // The carrier index must be valid for the scene's sprites, as it isn't checked here.
    if (first) sprites[size_t(scene.carrier)]->setAttachedEntity(first);
    Image image = rig.drawFrame();
    // Detached before the entity is removed, so the sprite doesn't keep a pointer to it.
    if (first) sprites[size_t(scene.carrier)]->setAttachedEntity(nullptr);
    if (first) Entity::remove(first);
    for (Sprite* sprite : sprites) sprite->destroy();
    if (model) model->release();
    return image;
}

::testing::AssertionResult entityPixelsMatch(const Image& actual, const EntityScene& scene) {
    // Starting from the actual picture and changing only the listed pixels keeps the rest equal,
    // so a saved difference picture marks nothing but the listed places.
    Image expected = actual;
    std::ostringstream failures;
    for (const ScenePixel& p : scene.pixels) {
        expected.set(p.x, p.y, p.rgba);
        const uint32_t seen = actual.rgba(p.x, p.y);
        // Compares the four bytes separately, since a difference of the whole values would let the
        // high channels swamp the low ones. The break reports a pixel once even if several
        // channels are off.
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = int((seen >> shift) & 0xff);
            const int b = int((p.rgba >> shift) & 0xff);
            if (std::abs(a - b) > p.tolerance) {
                failures << " (" << p.x << ", " << p.y << ") is " << pixelText(seen) << " not " << pixelText(p.rgba);
                break;
            }
        }
    }
    if (failures.str().empty()) return imagesMatch(actual, expected, 0, scene.name);
    imagesMatch(actual, expected, 0, scene.name);  // saves the pictures
    return ::testing::AssertionFailure() << scene.name << ":" << failures.str();
}

}  // namespace support
