/*
 * Holds a table of sprite scenes with the pictures they must give, draws them through the engine
 * and judges the result. spriteScenes builds the data; SpriteSceneDrawer::draw applies a scene's
 * renderer settings, makes its sprites, takes one frame from the rig and undoes the settings;
 * sceneMatches then checks single pixels and the whole picture. Textures and materials are made on
 * demand from names that describe their content, and stay with the drawer for later scenes.
 * SpriteRig sets the order around this: shader files are written before the renderer starts, and
 * the drawer goes before it stops.
 */
#include "tests/support/gl/sprite_scene.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "ZEVEngine/native/graphics/2d/MeshSprite.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteBatching.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteMesh.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "ZEVEngine/native/graphics/render/Texture.h"

namespace support {

// Reverses the four bytes: opaque blue 0x0000ffff becomes 0xffff0000, which lies in little-endian
// memory as 00 00 ff ff, the r, g, b, a order of the texture.
uint32_t fillWord(uint32_t rgba) {
    return (rgba >> 24) | ((rgba >> 8) & 0xff00) | ((rgba << 8) & 0xff0000) | (rgba << 24);
}

namespace {

// The colour goes in as vertex colour and the texture colour keeps its white default, so an opaque
// rgba reaches the picture unchanged.
SceneQuad solid(float x, float y, float w, float h, uint32_t rgba) { return SceneQuad{x, y, w, h, rgba, bmNormal}; }

// The four texels of "quadrants" drawn nearest over a box, in the given corner order (TL, TR, BL, BR).
void quadrants(std::vector<SceneQuad>& out, float x, float y, float size, uint32_t tl, uint32_t tr, uint32_t bl,
               uint32_t br) {
    // Each texel covers half the box, so at size 32 the seams lie 16 pixels in.
    const float h = size / 2;
    out.push_back(solid(x, y, h, h, tl));
    out.push_back(solid(x + h, y, h, h, tr));
    out.push_back(solid(x, y + h, h, h, bl));
    out.push_back(solid(x + h, y + h, h, h, br));
}

void plainQuadrants(std::vector<SceneQuad>& out, float x, float y, float size) {
    quadrants(out, x, y, size, kQuadrantRed, kQuadrantGreen, kQuadrantBlue, kQuadrantWhite);
}

// Clamping comes first because a value outside 0..255 would not survive the cast to a byte.
uint8_t channel(float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

// Bilinear sampling of "quadrants" (clamped at the edges) at pixel p of a size-pixel magnification, per channel.
uint32_t linearQuadrants(float px, float py, float size) {
    const uint32_t texels[2][2] = {{kQuadrantRed, kQuadrantGreen}, {kQuadrantBlue, kQuadrantWhite}};
    // Texel centres lie at half steps, hence the - 0.5. Pixel 15 of 32 gives 15.5 / 32 * 2 - 0.5 =
    // 0.469, nearly an even mix; pixel 1 gives a negative value, clamped to 0, which is the first
    // texel alone.
    const float tx = std::clamp((px + 0.5f) / size * 2.0f - 0.5f, 0.0f, 1.0f);
    const float ty = std::clamp((py + 0.5f) / size * 2.0f - 0.5f, 0.0f, 1.0f);
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        // Channel 0 is red in the top byte, and the same shift puts the result back below.
        auto at = [&](int row, int col) { return float((texels[row][col] >> (24 - 8 * c)) & 0xff) / 255.0f; };
        const float top = at(0, 0) * (1 - tx) + at(0, 1) * tx;
        const float bottom = at(1, 0) * (1 - tx) + at(1, 1) * tx;
        out |= uint32_t(channel(top * (1 - ty) + bottom * ty)) << (24 - 8 * c);
    }
    return out;
}

// Two 0xRRGGBBAA colours multiplied channel by channel.
uint32_t modulate(uint32_t a, uint32_t b) {
    // Both inputs are scaled to 0..1 first, so 0xff leaves the other colour as it is: 0x33 times
    // 0x40 is 51 * 64 / 255 = 12.8, stored as 13.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float product = float((a >> shift) & 0xff) / 255.0f * float((b >> shift) & 0xff) / 255.0f;
        out |= uint32_t(channel(product)) << shift;
    }
    return out;
}

// The sprite takes its own reference to the set-up; none when the set-up was not made.
void setShaderInfo(Sprite* sprite, SpriteShaderInfo* info) {
    sprite->setShaderInfo(info);
    if (info) info->release();
}

// Vertices (x, y, u, v, r, g, b, a) of a box in the sprite's own space, in one colour.
void appendBox(std::vector<float>& out, float x0, float x1, float h, uint32_t rgba) {
    // Two triangles, six vertices of eight floats each; makeSprite's vertex count of 12 for two
    // boxes depends on this.
    const float corners[6][2] = {{x0, 0}, {x1, 0}, {x0, h}, {x0, h}, {x1, 0}, {x1, h}};
    for (const auto& c : corners) {
        // All corners sample the middle of the texture, so only the vertex colours vary over the
        // batch.
        out.insert(out.end(), {c[0], c[1], 0.5f, 0.5f});
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(float((rgba >> shift) & 0xff) / 255.0f);
    }
}

// Nearest filtering is the default because the expected quads have hard texel edges. Given flags
// replace it, so callers that add flips must pass sfNearestFilter again, and 0 asks for linear
// filtering.
SceneSprite quadSprite(float x, float y, float size, uint16_t flags = sfNearestFilter) {
    SceneSprite s{x, y, size, size};
    s.flags = flags;
    return s;
}

}  // namespace

// GoogleTest finds this overload through the namespace and prints the scene's name in place of its
// raw bytes.
void PrintTo(const SpriteScene& scene, std::ostream* out) { *out << scene.name; }

// The name carries the colour: material() cuts off the six characters of the prefix and parses the
// eight hex digits back.
std::string solidTexture(uint32_t rgba) {
    char name[32];
    std::snprintf(name, sizeof(name), "solid_%08x", rgba);
    return name;
}

// Each block adds one scene, laid out for a 64 × 64 picture. A scene that lists neither expected
// quads nor pixels must come out wholly black. The name also goes into the file name of the
// picture saved on a pixel mismatch.
std::vector<SpriteScene> spriteScenes() {
    std::vector<SpriteScene> scenes;
    {
        SpriteScene s;
        s.name = "alpha";
        SceneSprite under{0, 0, 32, 32};
        under.texture = solidTexture(0x0000ffff);
        SceneSprite over{16, 16, 32, 32, 1};
        over.texture = solidTexture(0xff0000ff);
        over.color = 0xffffff80;
        s.sprites = {under, over};
        // The expected quad repeats the split into tint and texture colour. Where the two overlap,
        // alpha 0x80 gives red 128 and leaves 127 of the blue.
        s.expected = {solid(0, 0, 32, 32, 0x0000ffff), SceneQuad{16, 16, 32, 32, 0xffffff80, bmNormal, 0xff0000ff}};
        scenes.push_back(s);
    }
    {
        SpriteScene s;
        s.name = "additive";
        SceneSprite under{0, 0, 32, 32};
        under.texture = solidTexture(0x0000ffff);
        SceneSprite over{16, 16, 32, 32, 1, sfAdditive};
        over.texture = solidTexture(0xff0000ff);
        over.color = 0xffffff80;
        s.sprites = {under, over};
        // Adding keeps the blue below whole, so the overlap is (128, 0, 255) where the alpha scene
        // has (128, 0, 127).
        s.expected = {solid(0, 0, 32, 32, 0x0000ffff), SceneQuad{16, 16, 32, 32, 0xffffff80, bmAdditive, 0xff0000ff}};
        scenes.push_back(s);
    }
    {
        SpriteScene s;
        s.name = "flips";
        s.sprites = {quadSprite(0, 0, 32), quadSprite(32, 0, 32, sfNearestFilter | sfFlipX),
                     quadSprite(0, 32, 32, sfNearestFilter | sfFlipY),
                     quadSprite(32, 32, 32, sfNearestFilter | sfFlipX | sfFlipY)};
        plainQuadrants(s.expected, 0, 0, 32);
        // A flip in x swaps the columns, one in y swaps the rows, and the last sprite has both
        // swapped.
        quadrants(s.expected, 32, 0, 32, kQuadrantGreen, kQuadrantRed, kQuadrantWhite, kQuadrantBlue);
        quadrants(s.expected, 0, 32, 32, kQuadrantBlue, kQuadrantWhite, kQuadrantRed, kQuadrantGreen);
        quadrants(s.expected, 32, 32, 32, kQuadrantWhite, kQuadrantBlue, kQuadrantGreen, kQuadrantRed);
        scenes.push_back(s);
    }
    // A quarter turn about the centre, y down: top-left goes to top-right, and so on clockwise.
    std::vector<SceneQuad> turned;
    // Shared by rotation_90 and rotated_inside_clip_drawn, which must give the same picture.
    quadrants(turned, 16, 16, 32, kQuadrantBlue, kQuadrantRed, kQuadrantWhite, kQuadrantGreen);
    {
        SpriteScene s;
        s.name = "rotation_90";
        SceneSprite sprite = quadSprite(16, 16, 32);
        sprite.angle = 90.0f;
        s.sprites = {sprite};
        s.expected = turned;
        scenes.push_back(s);
    }
    {
        SpriteScene s;
        s.name = "nearest_and_linear";
        s.sprites = {quadSprite(0, 0, 32), quadSprite(32, 0, 32, 0)};
        // The first four pixels sit on both sides of the nearest sprite's seams. The linear sprite
        // starts at x 32, so screen pixel 47 is its own pixel 15; (33, 1) lies in the clamped
        // corner and stays pure red. The blended pixels get a tolerance of 3.
        s.pixels = {{15, 15, kQuadrantRed}, {16, 15, kQuadrantGreen}, {15, 16, kQuadrantBlue}, {16, 16, kQuadrantWhite},
                    {47, 15, linearQuadrants(15, 15, 32), 3},
                    {33, 1, kQuadrantRed, 3}, {52, 20, linearQuadrants(20, 20, 32), 3}};
        scenes.push_back(s);
    }
    {
        SpriteScene s;
        s.name = "nearest_unless_shaking";
        s.sprites = {quadSprite(0, 0, 32, sfNearestUnlessShaking)};
        plainQuadrants(s.expected, 0, 0, 32);
        scenes.push_back(s);
    }
    {
        SpriteScene s;
        s.name = "nearest_unless_shaking_while_shaking";
        s.shaking = true;
        s.sprites = {quadSprite(0, 0, 32, sfNearestUnlessShaking)};
        // Linear filtering mixes all four texels at (15, 15) to about (128, 120, 120), where
        // nearest filtering would leave pure red.
        s.pixels = {{15, 15, linearQuadrants(15, 15, 32), 3}, {20, 9, linearQuadrants(20, 9, 32), 3}};
        scenes.push_back(s);
    }
    {
        // Saturation 0: every channel becomes the luminance 0.3086 r + 0.6094 g + 0.082 b.
        SpriteScene s;
        s.name = "grey_from_adjust_color";
        SceneSprite sprite{8, 8, 32, 32};
        sprite.texture = solidTexture(0xff8040ff);
        sprite.colorMatrix = true;
        sprite.saturation = 0.0f;
        s.sprites = {sprite};
        // 0.3086 + 0.6094 * 0.502 + 0.082 * 0.251 = 0.635, which is stored as 162 in all three
        // channels.
        const uint8_t grey = channel(0.3086f * 1.0f + 0.6094f * (128.0f / 255.0f) + 0.082f * (64.0f / 255.0f));
        s.expected = {solid(8, 8, 32, 32, (uint32_t(grey) << 24) | (uint32_t(grey) << 16) | (uint32_t(grey) << 8) | 0xff)};
        scenes.push_back(s);
    }
    {
        // The camera at (132, 132) shows the world from (100, 100); a screen-space sprite stays where it is.
        SpriteScene s;
        s.name = "screen_space_under_moved_camera";
        s.cameraX = s.cameraY = 132.0f;
        SceneSprite world{100, 100, 16, 16};
        world.texture = solidTexture(0xff0000ff);
        SceneSprite fixed{40, 40, 16, 16, 0, sfScreenSpace};
        fixed.texture = solidTexture(0x00ff00ff);
        // With the camera moved this sprite lands at (-90, -90), off the screen. Its white would
        // show at (10, 10) if the camera were ignored.
        SceneSprite outside{10, 10, 16, 16};
        outside.texture = solidTexture(0xffffffff);
        s.sprites = {world, fixed, outside};
        s.expected = {solid(0, 0, 16, 16, 0xff0000ff), solid(40, 40, 16, 16, 0x00ff00ff)};
        scenes.push_back(s);
    }
    {
        // Layer 5 scaled by 2 about the world origin: the box (8, 8)-(16, 16) covers (16, 16)-(32, 32).
        SpriteScene s;
        s.name = "layer_scale_2";
        // The range holds layer 5 alone, so the plain sprite on layer 0 keeps its place and size.
        s.layerScales = {{5, 5, 2.0f}};
        SceneSprite scaled{8, 8, 8, 8, 5};
        scaled.texture = solidTexture(0xff0000ff);
        SceneSprite plain{40, 40, 8, 8, 0};
        plain.texture = solidTexture(0x00ff00ff);
        s.sprites = {plain, scaled};
        s.expected = {solid(16, 16, 16, 16, 0xff0000ff), solid(40, 40, 8, 8, 0x00ff00ff)};
        scenes.push_back(s);
    }
    {
        // A 16 × 16 mesh scaled (2, 1) along its own axes, then turned 90°: (x, y) lands at (32 - y, 16 + 2x).
        SpriteScene s;
        s.name = "mesh_sprite_angle_90_scale_2_1";
        SceneSprite mesh{32, 16, 16, 16};
        mesh.mesh = true;
        mesh.flags = sfNearestFilter;
        mesh.angle = 90.0f;
        mesh.scaleX = 2.0f;
        s.sprites = {mesh};
        // The sprite's own corner (0, 0) stays at its position (32, 16). The red quarter, x and y
        // from 0 to 8, lands at x 24..32 and y 16..32, hence 8 wide and 16 high.
        s.expected = {solid(24, 16, 8, 16, kQuadrantRed), solid(24, 32, 8, 16, kQuadrantGreen),
                      solid(16, 16, 8, 16, kQuadrantBlue), solid(16, 32, 8, 16, kQuadrantWhite)};
        scenes.push_back(s);
    }
    {
        // Cut to x 8..24: texture u 0.25..0.75, a quarter of each texel column left.
        SpriteScene s;
        s.name = "clipped_uvs";
        // The values are the layer range 0..0, then x, y, width and height, then the screen-space
        // flag.
        s.clips = {{0, 0, 8, 0, 16, 64, false}};
        s.sprites = {quadSprite(0, 0, 32)};
        s.expected = {solid(8, 0, 8, 16, kQuadrantRed), solid(16, 0, 8, 16, kQuadrantGreen),
                      solid(8, 16, 8, 16, kQuadrantBlue), solid(16, 16, 8, 16, kQuadrantWhite)};
        scenes.push_back(s);
    }
    {
        SpriteScene s;
        s.name = "clip_below_half_pixel_rejected";
        // No expected quads and no pixels follow, so the comparison is against an all-black
        // picture: the sprite must be gone entirely.
        s.clips = {{0, 0, 0, 0, 0.4f, 64, false}};
        s.sprites = {quadSprite(0, 0, 32)};
        scenes.push_back(s);
    }
    {
        SpriteScene s;
        s.name = "rotated_inside_clip_drawn";
        // The clip is the whole screen, so the turned sprite lies fully inside and nothing has to
        // be cut.
        s.clips = {{0, 0, 0, 0, 64, 64, true}};
        SceneSprite sprite = quadSprite(16, 16, 32);
        sprite.angle = 90.0f;
        s.sprites = {sprite};
        s.expected = turned;
        scenes.push_back(s);
    }
    {
        SpriteScene s;
        s.name = "rotated_crossing_clip_rejected";
        // The clip ends at x 40 while the turned sprite reaches 48, and the whole sprite is
        // expected to vanish, not just the part outside.
        s.clips = {{0, 0, 0, 0, 40, 64, false}};
        SceneSprite sprite = quadSprite(16, 16, 32);
        sprite.angle = 90.0f;
        // On layer 1, outside the clip's layer range, so it must still be drawn; it also tells a
        // rejected sprite from a frame that drew nothing.
        SceneSprite other{0, 48, 16, 16, 1};
        other.texture = solidTexture(0x00ff00ff);
        s.sprites = {sprite, other};
        s.expected = {solid(0, 48, 16, 16, 0x00ff00ff)};
        scenes.push_back(s);
    }
    {
        // The batch colour tints the vertex colours; the batch sits at the sprite's position.
        SpriteScene s;
        s.name = "static_batch_colors";
        SceneSprite batch{8, 16, 48, 32};
        batch.batch = true;
        batch.texture = solidTexture(0xffffffff);
        batch.color = 0x80ff40ff;
        s.sprites = {batch};
        // The left half gives 0x80990dff and the right half 0x1a9940ff; blue on the left, for one,
        // is 0x33 * 0x40 / 0xff = 0x0d.
        s.expected = {solid(8, 16, 24, 32, modulate(kBatchLeftColor, batch.color)),
                      solid(32, 16, 24, 32, modulate(kBatchRightColor, batch.color))};
        scenes.push_back(s);
    }
    return scenes;
}

// Passes the solid quads on to the software blend of plain scenes. No textures go along, so a quad
// that names one would be left out.
Image expectedImage(const SpriteScene& scene, int32_t width, int32_t height) {
    return expectedImage(Scene{scene.name, scene.expected}, width, height);
}

::testing::AssertionResult sceneMatches(const Image& actual, const SpriteScene& scene) {
    // Pixels are checked before the whole picture, and the first channel that is off by more than
    // the tolerance ends the check after saving the picture.
    for (const ScenePixel& p : scene.pixels) {
        const uint32_t got = actual.rgba(p.x, p.y);
        for (int c = 0; c < 4; ++c) {
            // Signed, so that the difference below can go negative before abs.
            const int32_t a = int32_t((got >> (24 - 8 * c)) & 0xff);
            const int32_t e = int32_t((p.rgba >> (24 - 8 * c)) & 0xff);
            if (std::abs(a - e) > p.tolerance) {
                savePng(actual, imageFolder() + "/" + scene.name + "_actual.png");
                return ::testing::AssertionFailure() << scene.name << ": pixel (" << p.x << ", " << p.y << ") is "
                                                     << pixelText(got) << ", expected " << pixelText(p.rgba);
            }
        }
    }
    // A scene with pixels alone is done here, since comparing it with an empty quad list would
    // demand black. With both lists given both are checked, and with neither the picture must be
    // black.
    if (!scene.pixels.empty() && scene.expected.empty()) return ::testing::AssertionSuccess();
    return imagesMatch(actual, expectedImage(scene, actual.width, actual.height), 2, scene.name);
}

SpriteSceneDrawer::SpriteSceneDrawer() = default;

SpriteSceneDrawer::~SpriteSceneDrawer() {
    // Materials are released before the textures they were made over.
    for (Material* m : mMaterials) m->release();
    for (Texture* t : mTextures) t->release();
}

Material* SpriteSceneDrawer::material(const std::string& name) {
    // A material already registered is returned without being noted in the lists, so the
    // destructor releases just what this drawer made.
    if (Material* found = Material::get(name.c_str())) return found;
    Texture* texture = nullptr;
    if (name == "quadrants") {
        texture = Texture::create(tfRGBA8888, 2, 2, 0, name.c_str());
        // Rows run top-down: red and green first, then blue and white.
        const uint32_t texels[4] = {fillWord(kQuadrantRed), fillWord(kQuadrantGreen), fillWord(kQuadrantBlue),
                                    fillWord(kQuadrantWhite)};
        texture->updateSubImage(0, 0, 2, 2, texels);
    } else {
        // Any name other than "quadrants" must be six characters followed by hex digits; stoul
        // throws when no number follows.
        const uint32_t rgba = uint32_t(std::stoul(name.substr(6), nullptr, 16));
        texture = Texture::create(tfRGBA8888, 2, 2, fillWord(rgba), name.c_str());
    }
    mTextures.push_back(texture);
    Material* material = Material::create(texture, name.c_str());
    mMaterials.push_back(material);
    return material;
}

// Picks one of three ways to make the sprite, then applies position, flags, angle, scale and
// colour alike to each. The mesh and batch kinds get their size at creation, the plain kind
// through setSize. The caller destroys the sprite.
Sprite* SpriteSceneDrawer::makeSprite(const SceneSprite& s) {
    Sprite* sprite = nullptr;
    const float w = s.width;
    const float h = s.height;
    if (s.mesh) {
        // x, y, u, v per vertex in the sprite's own space, with no colour, as
        // vertex_layout::kMeshSprite is used here.
        const float vertices[6][4] = {{0, 0, 0, 0}, {w, 0, 1, 0}, {0, h, 0, 1}, {0, h, 0, 1}, {w, 0, 1, 0}, {w, h, 1, 1}};
        Mesh* mesh = Mesh::create(vertices, 6, ptTriangleList, vertex_layout::kMeshSprite);
        sprite = MeshSprite::create(mesh, material(s.texture)->getTexture(), s.layer, w, h);
        // The sprite has been made with the mesh by now, so the local reference is given up.
        mesh->release();
        setShaderInfo(sprite, SSISpriteMesh::obtain());
    } else if (s.batch) {
        std::vector<float> vertices;
        appendBox(vertices, 0, w / 2, h, kBatchLeftColor);
        appendBox(vertices, w / 2, w, h, kBatchRightColor);
        // Two boxes of six vertices; the count must follow the appendBox calls above.
        Mesh* mesh = Mesh::create(vertices.data(), 12, ptTriangleList, vertex_layout::kSprite);
        sprite = MeshSprite::create(mesh, material(s.texture)->getTexture(), s.layer, w, h);
        mesh->release();
        setShaderInfo(sprite, SSISpriteBatching::obtain());
    } else {
        sprite = Sprite::create(material(s.texture), s.layer);
        sprite->setSize(s.width, s.height);
    }
    sprite->setPosition(s.x, s.y);
    sprite->setFlags(s.flags);
    sprite->setAngle(s.angle);
    sprite->setScale(s.scaleX, s.scaleY);
    sprite->setColorRGBA(float(s.color >> 24) / 255.0f, float((s.color >> 16) & 0xff) / 255.0f,
                         float((s.color >> 8) & 0xff) / 255.0f, float(s.color & 0xff) / 255.0f);
    if (s.colorMatrix) sprite->getColorMatrixShaderInfo()->adjustColor(s.hue, s.saturation, s.brightness);
    return sprite;
}

// Settings go in before the sprites are made and come out after the picture is taken, so that
// scenes drawn one after another by the same renderer do not affect each other.
Image SpriteSceneDrawer::draw(RenderRig& rig, const SpriteScene& scene) {
    Render* render = render::getRender();
    // Kept as a copy, to be put back at the end whether or not the scene moves the camera.
    const glm::vec2 camera = render->getCamera2D()->getPosition();
    // Only the sign of cameraX decides; cameraY is then used as it stands.
    if (scene.cameraX >= 0.0f) render->getCamera2D()->setPosition(scene.cameraX, scene.cameraY);
    render->setShaking(scene.shaking);
    // The ids are kept so that exactly the scales and clips added here are removed again.
    std::vector<int32_t> scales;
    for (const SceneLayerScale& l : scene.layerScales) scales.push_back(render->addLayerScale(l.minLayer, l.maxLayer, l.scale));
    std::vector<int32_t> clips;
    for (const SceneClip& c : scene.clips) {
        clips.push_back(render->addClipRect(c.minLayer, c.maxLayer, c.x, c.y, c.width, c.height, c.screenSpace));
    }
    std::vector<Sprite*> sprites;
    for (const SceneSprite& s : scene.sprites) sprites.push_back(makeSprite(s));

    Image image = rig.drawFrame();

    for (Sprite* sprite : sprites) sprite->destroy();
    for (int32_t id : clips) render->removeClipRect(id);
    for (int32_t id : scales) render->removeLayerScale(id);
    // Shaking is switched off, not set back to an earlier value as the camera is.
    render->setShaking(false);
    render->getCamera2D()->setPosition(camera.x, camera.y);
    return image;
}

void writeSpriteShaders(const StorageRoots& storage) {
    const std::filesystem::path folder = std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "data/shaders/glsl";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Subfolders are passed over, and the iteration does not descend into them.
        if (!entry.is_regular_file()) continue;
        storage.writeFile(file::stData, "shaders/glsl/" + entry.path().filename().string(), slurp(entry.path()));
    }
}

// The base class comes first because it provides the storage, and the shader files must be in
// place before the renderer starts. A failed assertion returns early and leaves the drawer null.
void SpriteRig::SetUp() {
    EngineRig::SetUp();
    writeSpriteShaders(*storage);
    ASSERT_TRUE(rig.ok());
    ASSERT_TRUE(rig.startRenderer());
    drawer = std::make_unique<SpriteSceneDrawer>();
}

// Undoes SetUp in reverse. The drawer goes first, so that its materials and textures are released
// while the renderer still runs; reset does nothing when SetUp stopped before making it.
void SpriteRig::TearDown() {
    drawer.reset();
    rig.stopRenderer();
    EngineRig::TearDown();
}

}  // namespace support
