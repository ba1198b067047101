// Every scene drawn through OpenGL ES (API 0) and the Metal stand-in (API 1) in one process, compared with each
// other and with the picture computed from the scene; the intended differences of the two back-ends, one table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/debug_draw.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "ZEVEngine/native/graphics/render/Shader.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/gl/entity_scene.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/renderer_scenes.h"
#include "tests/support/gl/scene.h"
#include "tests/support/gl/sprite_scene.h"
#include "tests/support/metal/metal_rig.h"

namespace {

using support::Image;
using support::Scene;

constexpr int32_t kSize = 64;
constexpr int32_t kTolerance = 2;
// Pixel centres this close to a quad's edge may fall either way under the two fill rules.
constexpr float kEdgeBand = 0.1f;

std::unique_ptr<support::RenderRig> makeRig(int32_t api) {
    if (api == raMetal) return std::make_unique<support::MetalRig>(kSize, kSize);
    return std::make_unique<support::GlRig>(kSize, kSize);
}

// Runs body with the renderer of the API started on its own view, a scene drawer ready.
void withBackEnd(int32_t api, const std::function<void(support::RenderRig&, support::SceneDrawer&)>& body) {
    std::unique_ptr<support::RenderRig> rig = makeRig(api);
    ASSERT_TRUE(rig->ok()) << "API " << api;
    support::SceneDrawer drawer;
    ASSERT_TRUE(drawer.ok()) << "API " << api;
    body(*rig, drawer);
}

Image drawScene(int32_t api, const Scene& scene) {
    Image image;
    withBackEnd(api, [&](support::RenderRig& rig, support::SceneDrawer& drawer) {
        image = drawer.drawFrame(rig, scene);
    });
    return image;
}

// The scene as OpenGL ES must draw it to give Metal's picture: Metal honours blend modes 0 and 1 only, any
// other mode keeps the set-up stored last (normal from the start).
Scene metalEquivalent(const Scene& scene) {
    Scene equivalent = scene;
    int32_t last = bmNormal;
    for (support::SceneQuad& quad : equivalent.quads) {
        if (quad.blendMode == bmNormal || quad.blendMode == bmAdditive) {
            last = quad.blendMode;
        } else {
            quad.blendMode = last;
        }
    }
    return equivalent;
}

// Two 0xRRGGBBAA pixels within the tolerance in every channel.
bool near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int32_t((a >> shift) & 0xff) - int32_t((b >> shift) & 0xff)) > kTolerance) return false;
    }
    return true;
}

bool nearEdge(const Scene& scene, int32_t x, int32_t y) {
    const float cx = float(x) + 0.5f;
    const float cy = float(y) + 0.5f;
    for (const support::SceneQuad& quad : scene.quads) {
        const float right = quad.x + quad.width;
        const float bottom = quad.y + quad.height;
        const bool spanX = cx > quad.x - kEdgeBand && cx < right + kEdgeBand;
        const bool spanY = cy > quad.y - kEdgeBand && cy < bottom + kEdgeBand;
        if (spanY && (std::fabs(cx - quad.x) < kEdgeBand || std::fabs(cx - right) < kEdgeBand)) return true;
        if (spanX && (std::fabs(cy - quad.y) < kEdgeBand || std::fabs(cy - bottom) < kEdgeBand)) return true;
    }
    return false;
}

// actual compared with reference within the tolerance, pixels on the band of the scene's edges left out.
::testing::AssertionResult agree(const Image& actual, const Image& reference, const Scene& scene,
                                 const std::string& name) {
    Image masked = actual;
    if (masked.width == reference.width && masked.height == reference.height) {
        for (int32_t y = 0; y < masked.height; ++y) {
            for (int32_t x = 0; x < masked.width; ++x) {
                if (nearEdge(scene, x, y)) masked.set(x, y, reference.rgba(x, y));
            }
        }
    }
    return support::imagesMatch(masked, reference, kTolerance, name);
}

class BackEndsCompareTest : public support::AssertionTest {};

// Sprite scenes: the engine with files (the GLSL set-ups read theirs from the data folder; Metal's come from the
// default library), the sprite pass drawn on each back-end in turn.
class SpriteScenesCompareTest : public support::EngineRig,
                                public ::testing::WithParamInterface<support::SpriteScene> {
protected:
    SpriteScenesCompareTest() : EngineRig({.through = "file::init", .storage = true}) {}
    void SetUp() override {
        EngineRig::SetUp();
        support::writeSpriteShaders(*storage);
    }

    Image drawSprites(int32_t api, const support::SpriteScene& scene) {
        Image image;
        std::unique_ptr<support::RenderRig> rig = makeRig(api);
        EXPECT_TRUE(rig->ok()) << "API " << api;
        if (!rig->ok()) return image;
        support::SpriteSceneDrawer drawer;
        image = drawer.draw(*rig, scene);
        return image;
    }
};

// Entity scenes: sprites carrying cube entities (the GLSL model set-ups read their files, Metal's come from the
// default library), each drawn on a fresh renderer after one empty frame.
class EntityScenesCompareTest : public support::EngineRig,
                                public ::testing::WithParamInterface<support::EntityScene> {
protected:
    EntityScenesCompareTest() : EngineRig({.through = "file::init", .storage = true}) {}
    void SetUp() override {
        EngineRig::SetUp();
        support::writeEntityFiles(*storage);
    }

    Image drawEntities(int32_t api, const support::EntityScene& scene) {
        std::unique_ptr<support::RenderRig> rig = makeRig(api);
        EXPECT_TRUE(rig->ok()) << "API " << api;
        if (!rig->ok()) return Image{};
        support::SpriteSceneDrawer drawer;
        rig->drawFrame();
        return support::drawEntityScene(*rig, drawer, scene);
    }
};

// Metal draws entities without depth, so a nearer cube drawn first is covered by a farther one drawn later:
// the pixels where that shows, per scene.
struct DepthlessPixels {
    const char* scene;
    std::vector<support::ScenePixel> pixels;
};

const DepthlessPixels kDepthlessPixels[] = {
    {"nearer_cube_drawn_first", {{34, 30, 0xff0000ff}}},
};

// The scene as Metal must draw it: its expected pixels with the depthless ones in place.
support::EntityScene metalPixels(const support::EntityScene& scene) {
    support::EntityScene metal = scene;
    for (const DepthlessPixels& entry : kDepthlessPixels) {
        if (scene.name != entry.scene) continue;
        for (const support::ScenePixel& p : entry.pixels) {
            for (support::ScenePixel& expected : metal.pixels) {
                if (expected.x == p.x && expected.y == p.y) expected = p;
            }
        }
    }
    metal.name += "_metal";
    return metal;
}

// The scene as OpenGL ES must draw it to give Metal's picture: no entity writes depth.
support::EntityScene depthless(const support::EntityScene& scene) {
    support::EntityScene equivalent = scene;
    for (support::SceneEntity& entity : equivalent.entities) entity.depthWrite = false;
    return equivalent;
}

// The outlines of the scene's sprites and cubes (seen face on), whose edge pixels may fall either way.
Scene outlines(const support::EntityScene& scene) {
    Scene edges{scene.name, {}};
    for (const support::SceneSprite& s : scene.sprites) edges.quads.push_back({s.x, s.y, s.width, s.height, 0, 0});
    for (const support::SceneEntity& e : scene.entities) {
        edges.quads.push_back({e.x - e.size / 2, e.y - e.size / 2, e.size, e.size, 0, 0});
    }
    return edges;
}

TEST_P(EntityScenesCompareTest, MatchesAcrossBackEndsAndItsPixels) {
    const support::EntityScene& scene = GetParam();
    const Image gl = drawEntities(raOpenGLES, scene);
    const Image metal = drawEntities(raMetal, scene);
    ASSERT_FALSE(metal.pixels.empty());
    EXPECT_TRUE(support::entityPixelsMatch(gl, scene));
    EXPECT_TRUE(support::entityPixelsMatch(metal, metalPixels(scene)));
    EXPECT_TRUE(agree(metal, drawEntities(raOpenGLES, depthless(scene)), outlines(scene), scene.name + "_metal_vs_gl"));
}

INSTANTIATE_TEST_SUITE_P(EntityScenes, EntityScenesCompareTest, ::testing::ValuesIn(support::entityScenes()),
                         [](const ::testing::TestParamInfo<support::EntityScene>& info) { return info.param.name; });

// Debug drawing: each scene's primitives added in the 2D debug handler of one frame, through each back-end's debug
// shader (GLSL files from the data folder, Metal's from the default library).
struct DebugPrimitives {
    int32_t kind;
    std::vector<glm::vec3> points;
    glm::vec4 color;
    float pointSize = 0.0f;
};

struct DebugScene {
    std::string name;
    std::vector<DebugPrimitives> primitives;
    std::vector<support::ScenePixel> pixels;  // over black
};

const DebugScene* gDebugScene = nullptr;

void onDebugDraw2D(unsigned char, void*) {
    if (!gDebugScene) return;
    for (const DebugPrimitives& p : gDebugScene->primitives) {
        debugDraw::setColor(p.color.r, p.color.g, p.color.b, p.color.a);
        debugDraw::setPointSize(p.pointSize);
        debugDraw::addPrimitives(p.kind, p.points.data(), uint32_t(p.points.size()));
    }
}

std::vector<DebugScene> debugScenes() {
    constexpr uint32_t kBlack = 0x000000ff;
    const glm::vec4 green{0, 1, 0, 1}, magenta{1, 0, 1, 1}, red{1, 0, 0, 1}, halfBlue{0, 0, 1, 0.5f};
    return {
        {"lines_and_strip",
         {{debugDraw::pkLineList, {{4, 10.5f, 0}, {60, 10.5f, 0}, {20.5f, 14, 0}, {20.5f, 30, 0}}, green},
          {debugDraw::pkLineStrip, {{30.5f, 40, 0}, {30.5f, 60.5f, 0}, {60, 60.5f, 0}}, magenta}},
         {{4, 10, 0x00ff00ff}, {59, 10, 0x00ff00ff}, {20, 14, 0x00ff00ff}, {20, 29, 0x00ff00ff}, {30, 45, 0xff00ffff},
          {45, 60, 0xff00ffff}, {3, 10, kBlack}, {21, 20, kBlack}, {31, 45, kBlack}}},
        {"loop_closes",
         {{debugDraw::pkLineLoop, {{10.5f, 30.5f, 0}, {50.5f, 30.5f, 0}, {50.5f, 60.5f, 0}, {10.5f, 60.5f, 0}}, red}},
         {{30, 30, 0xff0000ff}, {50, 45, 0xff0000ff}, {30, 60, 0xff0000ff}, {10, 45, 0xff0000ff}, {30, 45, kBlack}}},
        {"points_of_two_sizes_blended",
         {{debugDraw::pkPoints, {{8.5f, 8.5f, 0}}, red}, {debugDraw::pkPoints, {{32, 40, 0}}, halfBlue, 4}},
         // Alpha blends with the source alpha too: 0.5 × 0.5 + 1 × 0.5.
         {{8, 8, 0xff0000ff}, {9, 8, kBlack}, {30, 38, 0x000080bf}, {33, 41, 0x000080bf}, {29, 38, kBlack},
          {34, 41, kBlack}}},
    };
}

// Where a segment starts or ends on a pixel centre the two rasterisers' line rules may light either pixel: the
// pixels around every line vertex are left out of the comparison.
Image withoutLineEnds(const Image& image, const Image& reference, const DebugScene& scene) {
    Image masked = image;
    for (const DebugPrimitives& p : scene.primitives) {
        if (p.kind == debugDraw::pkPoints) continue;
        for (const glm::vec3& v : p.points) {
            for (int32_t y = int32_t(v.y) - 1; y <= int32_t(v.y) + 1; ++y) {
                for (int32_t x = int32_t(v.x) - 1; x <= int32_t(v.x) + 1; ++x) {
                    if (x >= 0 && y >= 0 && x < masked.width && y < masked.height) masked.set(x, y, reference.rgba(x, y));
                }
            }
        }
    }
    return masked;
}

class DebugScenesCompareTest : public support::EngineRig {
protected:
    DebugScenesCompareTest() : EngineRig({.through = "file::init", .storage = true}) {}
    void SetUp() override {
        EngineRig::SetUp();
        for (const char* file : {"shaders/debugDraw.vs", "shaders/debugDraw.ps"}) {
            storage->writeFile(file::stData, file, support::slurp(std::string(ZEV_TEST_SOURCE_DIR "/data/") + file));
        }
    }

    Image drawDebug(int32_t api, const DebugScene& scene) {
        std::unique_ptr<support::RenderRig> rig = makeRig(api);
        EXPECT_TRUE(rig->ok()) << "API " << api;
        if (!rig->ok()) return Image{};
        // The rig's event bus takes the handler.
        event::subscribeHandler(EVENT_DEBUG_DRAW_2D, onDebugDraw2D);
        debugDraw::init();
        gDebugScene = &scene;
        Image image = rig->drawFrame();
        gDebugScene = nullptr;
        debugDraw::shutdown();
        event::unsubscribeHandler(EVENT_DEBUG_DRAW_2D, onDebugDraw2D);
        return image;
    }
};

// Pixels of a picture against the expected ones (within their tolerance); the picture saved beside a failure.
::testing::AssertionResult pixelsMatch(const Image& actual, const std::vector<support::ScenePixel>& pixels,
                                       const std::string& name) {
    Image expected = actual;
    for (const support::ScenePixel& p : pixels) {
        if (!near(actual.rgba(p.x, p.y), p.rgba)) expected.set(p.x, p.y, p.rgba);
    }
    return support::imagesMatch(actual, expected, 0, name);
}

TEST_F(DebugScenesCompareTest, EveryDebugSceneMatchesAcrossBackEndsAndItsPixels) {
    for (const DebugScene& scene : debugScenes()) {
        SCOPED_TRACE(scene.name);
        const Image gl = drawDebug(raOpenGLES, scene);
        const Image metal = drawDebug(raMetal, scene);
        ASSERT_FALSE(metal.pixels.empty());
        EXPECT_TRUE(pixelsMatch(gl, scene.pixels, scene.name + "_gl_pixels"));
        EXPECT_TRUE(pixelsMatch(metal, scene.pixels, scene.name + "_metal_pixels"));
        EXPECT_TRUE(support::imagesMatch(withoutLineEnds(metal, gl, scene), gl, kTolerance, scene.name + "_metal_vs_gl"));
    }
}

TEST_F(BackEndsCompareTest, EveryRendererSceneMatchesAcrossBackEndsAndItsFormula) {
    for (const Scene& scene : support::rendererScenes()) {
        SCOPED_TRACE(scene.name);
        const Image gl = drawScene(raOpenGLES, scene);
        const Image metal = drawScene(raMetal, scene);
        const Scene equivalent = metalEquivalent(scene);
        // Both pictures from the formulas, so that both back-ends can't be wrong alike.
        EXPECT_TRUE(agree(gl, support::expectedImage(scene, kSize, kSize), scene, scene.name + "_gl_formula"));
        EXPECT_TRUE(
            agree(metal, support::expectedImage(equivalent, kSize, kSize), scene, scene.name + "_metal_formula"));
        // Metal's picture is OpenGL ES's picture of the scene with only the listed differences applied.
        EXPECT_TRUE(agree(metal, drawScene(raOpenGLES, equivalent), scene, scene.name + "_metal_vs_gl"));
    }
}

TEST_P(SpriteScenesCompareTest, MatchesAcrossBackEndsAndItsRules) {
    const support::SpriteScene& scene = GetParam();
    const Image gl = drawSprites(raOpenGLES, scene);
    const Image metal = drawSprites(raMetal, scene);
    ASSERT_FALSE(metal.pixels.empty());
    EXPECT_TRUE(support::sceneMatches(metal, scene));
    // The edges of the expected boxes may fall either way under the two fill rules.
    const Scene edges{scene.name, scene.expected};
    EXPECT_TRUE(agree(metal, gl, edges, scene.name + "_metal_vs_gl"));
}

TEST_F(SpriteScenesCompareTest, SetUpShadersGoByTheirNamesOnEachBackEnd) {
    struct Names {
        const char* gles;
        const char* metal;
    };
    const Names names[] = {
        {"sprite", "sprite"}, {"hue_sprite", "hue_sprite"}, {"meshSprite", "mesh_sprite"},
        {"sprite_batching", "sprite_batching"}};
    for (int32_t api : {int32_t(raOpenGLES), int32_t(raMetal)}) {
        std::unique_ptr<support::RenderRig> rig = makeRig(api);
        ASSERT_TRUE(rig->ok()) << "API " << api;
        for (const Names& n : names) {
            const char* name = api == raMetal ? n.metal : n.gles;
            const Shader* shader = findShader(name);
            ASSERT_NE(shader, nullptr) << name << " on API " << api;
            EXPECT_EQ(shader->getState(), ssReady) << name << " on API " << api;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SpriteScenes, SpriteScenesCompareTest, ::testing::ValuesIn(support::spriteScenes()),
                         [](const ::testing::TestParamInfo<support::SpriteScene>& info) { return info.param.name; });

TEST_F(BackEndsCompareTest, AnAlteredSceneFailsNamingItsDiffPictures) {
    const Scene scene = support::rendererScenes()[1];
    Scene altered = scene;
    altered.quads[0].color ^= 0x00300000;
    const ::testing::AssertionResult result =
        agree(drawScene(raMetal, altered), drawScene(raOpenGLES, scene), scene, "altered");
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("altered_{actual,expected,diff}.png"), std::string::npos) << message;
}

struct Difference {
    const char* name;
    // Checks one back-end's side of the difference; api tells which.
    std::function<void(int32_t api, support::RenderRig&, support::SceneDrawer&)> check;
};

TEST_F(BackEndsCompareTest, IntendedDifferencesDifferOnlyAsListed) {
    const Difference differences[] = {
        {"blend modes 2 to 6 keep the last set-up on Metal",
         [](int32_t api, support::RenderRig& rig, support::SceneDrawer& drawer) {
             // Opaque columns in normal blending, then a half-transparent quad in each mode 0 to 7.
             Scene scene{"modes", {}};
             for (int32_t mode = 0; mode < 8; ++mode) {
                 scene.quads.push_back({float(mode) * 8, 0, 8, 64, 0x4080c0ff, bmNormal});
                 scene.quads.push_back({float(mode) * 8, 16, 8, 32, 0xc0603080, mode});
             }
             const Image image = drawer.drawFrame(rig, scene);
             const Image listed = support::expectedImage(scene, kSize, kSize);
             const Image kept = support::expectedImage(metalEquivalent(scene), kSize, kSize);
             for (int32_t mode = 0; mode < 8; ++mode) {
                 const int32_t x = mode * 8 + 4;
                 const bool differs = api == raMetal && mode >= bmMultiply && mode <= bmReplace;
                 EXPECT_TRUE(near(image.rgba(x, 20), (differs ? kept : listed).rgba(x, 20))) << "mode " << mode;
                 EXPECT_EQ(differs, !near(image.rgba(x, 20), listed.rgba(x, 20))) << "mode " << mode;
             }
         }},
        {"depth is ignored on Metal",
         [](int32_t api, support::RenderRig& rig, support::SceneDrawer& drawer) {
             Render* render = render::getRender();
             rig.startFrame();
             render->beginFrame();
             render->draw();
             render->setDepthTest(true, true);
             render->setDepthWrite(true);
             drawer.drawQuads({"", {{0, 0, 64, 64, 0xff0000ff, bmReplace}}});
             // The same depth again: the default test lets it through only where depth is ignored.
             drawer.drawQuads({"", {{0, 0, 64, 64, 0x00ff00ff, bmReplace}}});
             render->setDepthTest(false, false);
             render->endFrame();
             const Image image = rig.readPixels();
             rig.finishFrame();
             EXPECT_EQ(image.rgba(32, 32), api == raMetal ? 0x00ff00ffu : 0xff0000ffu);
         }},
        {"fans and loops are refused on Metal",
         [](int32_t api, support::RenderRig& rig, support::SceneDrawer&) {
             const float vertices[4 * 8] = {};
             for (int32_t primitive : {int32_t(ptTriangleFan), int32_t(ptLineLoop)}) {
                 Mesh* mesh = Mesh::create(vertices, 4, primitive, vertex_layout::kSprite);
                 ASSERT_NE(mesh, nullptr);
                 EXPECT_EQ(mesh->getState(), api == raMetal ? msUnsupportedType : msReady) << primitive;
                 mesh->release();
             }
             Shader* shader = findShader("sceneQuad");
             rig.startFrame();
             render::getRender()->beginFrame();
             render::getRender()->setShader(shader, vertices);
             EXPECT_EQ(Mesh::drawVertices(vertices, 4, ptTriangleFan), api != raMetal);
             render::getRender()->endFrame();
             rig.finishFrame();
         }},
        {"RGB 8-8-8 is stored as RGBA on Metal",
         [](int32_t api, support::RenderRig&, support::SceneDrawer&) {
             Texture* texture = Texture::create(tfRGB888, 4, 4, 0x00102030, "rgb_stored");
             ASSERT_NE(texture, nullptr);
             EXPECT_EQ(texture->getError(), teOK);
             EXPECT_EQ(texture->getFormat(), api == raMetal ? uint32_t(tfRGBA8888) : uint32_t(tfRGB888));
             texture->release();
         }},
        {"textures beyond 2,048 pixels are refused only on OpenGL ES",
         [](int32_t api, support::RenderRig&, support::SceneDrawer&) {
             Texture* texture = Texture::create(tfRGBA8888, 4096, 1, 0, "wide");
             ASSERT_NE(texture, nullptr);
             EXPECT_EQ(texture->getError(), api == raMetal ? teOK : teInvalidParam);
             texture->release();
         }},
        {"copyFromScreen does nothing on Metal",
         [](int32_t api, support::RenderRig& rig, support::SceneDrawer& drawer) {
             drawer.drawFrame(rig, {"", {{0, 0, 64, 64, 0xff0000ff, bmReplace}}});
             Texture* texture = Texture::create(tfRGBA8888, 64, 64, 0xffff0000, "copied");  // opaque blue
             ASSERT_NE(texture, nullptr);
             // OpenGL ES copies from the bound framebuffer, which still holds the red frame.
             texture->copyFromScreen({0, 0}, {64, 64}, {0, 0});
             const Image image =
                 drawer.drawFrame(rig, {"", {{0, 0, 64, 64, 0xffffffff, bmNormal, 0xffffffff, "copied"}}});
             EXPECT_EQ(image.rgba(10, 10), api == raMetal ? 0x0000ffffu : 0xff0000ffu);
             texture->release();
         }},
    };
    for (const Difference& difference : differences) {
        SCOPED_TRACE(difference.name);
        for (int32_t api : {int32_t(raOpenGLES), int32_t(raMetal)}) {
            SCOPED_TRACE(api);
            withBackEnd(api, [&](support::RenderRig& rig, support::SceneDrawer& drawer) {
                difference.check(api, rig, drawer);
            });
        }
    }
    // The refusals are asserted as the back-ends report them.
    asserts.take();
}

}  // namespace
