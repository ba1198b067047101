// Pixels drawn through the OpenGL ES back-end and read back: meshes, drawing from memory, blend modes, depth.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "ZEVEngine/native/graphics/render/Shader.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/renderer_scenes.h"
#include "tests/support/gl/scene.h"

namespace {

using support::Image;
using support::Scene;
using support::SceneQuad;

// Draws known shapes into a 64×64 target, reads the pixels back and compares them with images
// built by hand. Tests that run a frame themselves call startFrame and beginFrame first and read
// pixels only after endFrame; the blend-mode test hands a whole scene to drawFrame. Most quads use
// bmReplace, so what was in the target cannot leak into the result. The render state is shared by
// the draws of a frame, and two tests check that state set earlier does not spoil a later draw or
// clear.
struct Vertex {
    float x, y, u, v, r, g, b, a;
};

// Two triangles of one colour over a rectangle, corners in the order top-left, top-right, bottom-left,
// bottom-right.
std::vector<Vertex> corners(float x, float y, float w, float h, uint32_t rgba) {
    // The colour is packed with red in the high byte and alpha in the low one: 0xff0000ff gives r
    // = 1, g = 0, b = 0, a = 1.
    const float r = float(rgba >> 24) / 255.0f;
    const float g = float((rgba >> 16) & 0xff) / 255.0f;
    const float b = float((rgba >> 8) & 0xff) / 255.0f;
    const float a = float(rgba & 0xff) / 255.0f;
    // In this order the four corners work unchanged as a triangle strip (0,1,2 and 1,2,3), or as a
    // triangle list through the indices 0,1,2,2,1,3.
    return {{x, y, 0, 0, r, g, b, a}, {x + w, y, 1, 0, r, g, b, a}, {x, y + h, 0, 1, r, g, b, a},
            {x + w, y + h, 1, 1, r, g, b, a}};
}

class DrawTest : public support::AssertionTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ok());
        drawer = std::make_unique<support::SceneDrawer>();
        ASSERT_TRUE(drawer->ok());
        render = render::getRender();
    }
    void TearDown() override { drawer.reset(); }

    // Declared before the drawer, so it is built first and outlives it.
    support::GlRig rig{64, 64};
    std::unique_ptr<support::SceneDrawer> drawer;
    Render* render = nullptr;
};

TEST_F(DrawTest, BufferMeshesWith8And16BitIndicesAndTrianglesFromMemoryLandOnTheirPixels) {
    Shader* shader = findShader("sceneQuad");
    ASSERT_NE(shader, nullptr);
    Texture* white = Texture::create(tfRGBA8888, 1, 1, 0xffffffff, "white");
    const int32_t vp = shader->getUniformID("vp");

    const std::vector<Vertex> red = corners(0, 0, 32, 32, 0xff0000ff);
    // Two triangles, 0,1,2 and 2,1,3, share the diagonal from top-right to bottom-left and fill
    // the rectangle.
    const uint16_t indices16[] = {0, 1, 2, 2, 1, 3};
    Mesh* mesh16 = Mesh::createIndexed(red.data(), 4, ptTriangleList, vertex_layout::kSprite, indices16, 6, itUInt16);
    const std::vector<Vertex> green = corners(32, 0, 32, 32, 0x00ff00ff);
    const uint8_t indices8[] = {0, 1, 2, 2, 1, 3};
    Mesh* mesh8 = Mesh::createIndexed(green.data(), 4, ptTriangleList, vertex_layout::kSprite, indices8, 6, itUInt8);
    const std::vector<Vertex> blue = corners(0, 32, 32, 32, 0x0000ffff);
    Mesh* strip = Mesh::create(blue.data(), 4, ptTriangleStrip, vertex_layout::kSprite);
    for (Mesh* mesh : {mesh16, mesh8, strip}) {
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getState(), msReady);
        // Both ways of counting give two: six list indices make 6 / 3 triangles, and a strip of
        // four vertices makes 4 - 2.
        EXPECT_EQ(mesh->getNumPrimitives(), 2u);
    }
    const std::vector<Vertex> yellow = corners(32, 32, 32, 32, 0xffff00ff);
    // A list drawn without indices has to repeat the two corners on the diagonal, so four corners
    // become six vertices.
    const Vertex fromMemory[6] = {yellow[0], yellow[1], yellow[2], yellow[2], yellow[1], yellow[3]};

    rig.view().startFrame();
    render->beginFrame();
    render->draw();
    const glm::mat4 matrix = render->getCamera2D()->getViewMatrix();
    render->bindTexture(white, 0);
    render->setTextureFilter(tfNearest, tfNearest);
    render->setBlendMode(bmReplace);
    for (Mesh* mesh : {mesh16, mesh8, strip}) {
        render->setMesh(mesh);
        render->setShader(shader, nullptr);
        // The matrix is set while the shader is bound, and again for each mesh, because the end of
        // the loop body unbinds the shader.
        shader->setUniformParam(vp, &matrix[0][0], utMatrix4, 1, false);
        mesh->draw();
        // With the mesh cleared after each draw, no buffer mesh is still set when the draw from
        // memory starts below.
        render->setMesh(nullptr);
        render->setShader(nullptr, nullptr);
    }
    // The second argument, null for buffer meshes, is here the array itself, the same one that
    // drawVertices gets.
    render->setShader(shader, fromMemory);
    shader->setUniformParam(vp, &matrix[0][0], utMatrix4, 1, false);
    EXPECT_TRUE(Mesh::drawVertices(fromMemory, 6, ptTriangleList));
    // numPrimitiveTypes is not a type that can be drawn, so the call must return false; the exact
    // comparison below also shows that it left no pixels.
    EXPECT_FALSE(Mesh::drawVertices(fromMemory, 6, numPrimitiveTypes));
    render->endFrame();
    const Image actual = rig.readPixels();

    Image expected(64, 64);
    expected.fillRect(0, 0, 32, 32, 0xff0000ff);
    expected.fillRect(32, 0, 32, 32, 0x00ff00ff);
    expected.fillRect(0, 32, 32, 32, 0x0000ffff);
    expected.fillRect(32, 32, 32, 32, 0xffff00ff);
    EXPECT_TRUE(support::imagesMatch(actual, expected, 0, "meshes"));
    for (Mesh* mesh : {mesh16, mesh8, strip}) mesh->release();
    white->release();
    EXPECT_EQ(mesh_registry::getCount(), 0u);
}

TEST_F(DrawTest, BlendModesGiveTheBlendedColoursOfKnownPixels) {
    const Scene scene = support::blendModesScene();
    const Image actual = drawer->drawFrame(rig, scene);
    EXPECT_TRUE(support::imagesMatch(actual, support::expectedImage(scene, 64, 64), 1, scene.name));
    // The two normal-blend columns agree, so mode 7 blends as 0.
    EXPECT_EQ(actual.rgba(2, 20), actual.rgba(58, 20));
}

TEST_F(DrawTest, SettingFactorsDirectlyDoesNotHideTheNextBlendMode) {
    rig.view().startFrame();
    render->beginFrame();
    render->draw();
    render->setBlendMode(bmAdditive);
    // The raw factors replace the additive ones while the mode last asked for is still bmAdditive.
    // If the renderer skipped the quad's bmAdditive as already set, the source would be written as
    // it stands and the pixel would read 0x404040.
    render->setBlendFunc(GL_ONE, GL_ZERO);
    drawer->drawQuads({"", {{0, 0, 64, 64, 0x40404080, bmAdditive}}});
    render->endFrame();
    // Additive: source × alpha added to the frame's black, not the source as it stands.
    EXPECT_EQ(rig.readPixels().rgba(10, 10) >> 8, 0x202020u);
}

TEST_F(DrawTest, DepthClearBetweenPassesHoldsAfterDrawingWithDepthWritesOff) {
    const Scene first{"", {{0, 0, 64, 64, 0xff0000ff, bmReplace}}};
    const Scene second{"", {{16, 16, 32, 32, 0x00ff00ff, bmReplace}}};
    rig.view().startFrame();
    render->beginFrame();
    // A quad writes depth 0.5 over the whole screen, then depth writes go off.
    render->setDepthTest(true, true);
    render->setDepthWrite(true);
    drawer->drawQuads(first);
    // OpenGL clears depth only while depth writes are on, so a clear made under this setting would
    // leave the 0.5 in place unless writes are turned on for it.
    render->setDepthWrite(false);
    // The frame's passes clear the depth buffer between them.
    render->draw();
    // Depth 0.5 against the cleared 1.0 passes; against a kept 0.5 it would fail.
    render->setDepthTest(true, false);
    drawer->drawQuads(second);
    render->setDepthTest(false, false);
    render->endFrame();
    const Image actual = rig.readPixels();
    // Red is expected around the green square: the clear between the passes takes the depth but
    // keeps the colour of the first quad.
    Image expected(64, 64, 0xff0000ff);
    expected.fillRect(16, 16, 32, 32, 0x00ff00ff);
    EXPECT_TRUE(support::imagesMatch(actual, expected, 0, "depth_clear"));
}

}  // namespace
