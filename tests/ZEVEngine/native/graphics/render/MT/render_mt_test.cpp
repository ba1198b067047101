// The Metal back-end on the stand-in: render::init(1), pipeline states and samplers, meshes, the frame's upload
// buffer, missing functions, textures and debug drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/ios/app/ZEVMTKView.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/debug_draw.h"
#include "ZEVEngine/native/graphics/render/MT/ShaderMT.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "ZEVEngine/native/graphics/render/Shader.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/gl/scene.h"
#include "tests/support/metal/metal_rig.h"

namespace {

using support::Image;

// These tests drive the Metal renderer through a rig that stands in for the device and view, and
// look at the results in two ways. Some read the view's frame state, where the current encoder,
// sampler, pipeline description and upload buffer are stored; others compare the pixels of a
// finished frame. A frame runs in a fixed order: the view starts it, the renderer begins and ends
// it, and the view finishes it. Most tests share a fixture with a 64 x 64 rig, while the view
// tests at the end build their own.
struct Vertex {
    float x, y, u, v, r, g, b, a;
};

// Unpacks the colour as red, green, blue, alpha from the highest byte down, so 0xff0000ff gives
// (1, 0, 0, 1). The corners come out top-left, top-right, bottom-left, bottom-right; the index
// lists 0, 1, 2 and 2, 1, 3 used below rely on this order to cover the rectangle.
std::vector<Vertex> corners(float x, float y, float w, float h, uint32_t rgba) {
    const float r = float(rgba >> 24) / 255.0f;
    const float g = float((rgba >> 16) & 0xff) / 255.0f;
    const float b = float((rgba >> 8) & 0xff) / 255.0f;
    const float a = float(rgba & 0xff) / 255.0f;
    return {{x, y, 0, 0, r, g, b, a}, {x + w, y, 1, 0, r, g, b, a}, {x, y + h, 0, 1, r, g, b, a},
            {x + w, y + h, 1, 1, r, g, b, a}};
}

class RenderMTTest : public support::AssertionTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ok());
        drawer = std::make_unique<support::SceneDrawer>();
        ASSERT_TRUE(drawer->ok());
        render = render::getRender();
        // A pointer into the view, not a copy, so each test sees the state as it is after its
        // latest call.
        state = &rig.view().frameState();
    }
    // The drawer goes while the rig, and with it the renderer, is still there.
    void TearDown() override { drawer.reset(); }

    // Built with the fixture, before SetUp runs, so SetUp can already ask for the renderer.
    support::MetalRig rig{64, 64};
    std::unique_ptr<support::SceneDrawer> drawer;
    Render* render = nullptr;
    MetalFrameState* state = nullptr;
};

TEST_F(RenderMTTest, InitOnApiOneGivesTheMetalRendererAndItsDefaultLibrary) {
    EXPECT_EQ(render->getAPI(), raMetal);
    EXPECT_EQ(render->getScreenWidthPixels(), 64);
    ASSERT_NE(state->storedDefaultLibrary, nullptr);
    // The application's eleven functions.
    EXPECT_EQ(state->storedDefaultLibrary->functionNames(),
              (std::vector<std::string>{"vertexSprite", "fragmentSprite", "fragmentSpriteHUE", "fragmentSpriteColor",
                                        "vertexSpriteMesh", "fragmentSpriteMesh", "vertexSimple3D", "vertexSkinned3D",
                                        "fragmentSimple3D", "vertexDebugDraw", "fragmentDebugDraw"}));
    ASSERT_NE(state->storedPipelineStateDescriptor, nullptr);
    EXPECT_EQ(state->storedPipelineStateDescriptor->label, "ZEVMetalPipeline");
    EXPECT_EQ(state->storedPipelineStateDescriptor->colorAttachments[0].pixelFormat, MTLPixelFormatBGRA8Unorm);
    // This back-end answers 0 for the size limit, so 0 must not be taken as a real maximum.
    EXPECT_EQ(Texture::getMaxTextureSize(), 0u);
}

TEST_F(RenderMTTest, PipelineStatesAreMadeOncePerShaderAndBlendSetUp) {
    auto* shader = static_cast<ShaderMT*>(findShader("sceneQuad"));
    ASSERT_NE(shader, nullptr);
    const support::Scene normal{"", {{0, 0, 8, 8, 0xffffffff, bmNormal}}};
    drawer->drawFrame(rig, normal);
    // A frame drawn only with bmNormal makes state 0 and leaves state 1 unmade: states appear on
    // first use, not when the shader is created. The additive quad in the next frame brings state
    // 1.
    EXPECT_TRUE(shader->hasPipelineState(0));
    EXPECT_FALSE(shader->hasPipelineState(1));
    const support::Scene both{"", {{0, 0, 8, 8, 0xffffffff, bmAdditive}, {0, 0, 8, 8, 0xffffffff, bmNormal}}};
    drawer->drawFrame(rig, both);
    EXPECT_TRUE(shader->hasPipelineState(1));
    // The same states serve later frames: the encoder is handed the very objects made first.
    rig.startFrame();
    render->beginFrame();
    render->setBlendMode(bmAdditive);
    render->setShader(shader, nullptr);
    const auto additive = state->storedFrameRenderEncoder->state().pipeline;
    render->setBlendMode(bmNormal);
    // Clearing the shader makes the next setShader a real change of shader, made after the new
    // blend mode is in place.
    render->setShader(nullptr, nullptr);
    render->setShader(shader, nullptr);
    const auto normalState = state->storedFrameRenderEncoder->state().pipeline;
    render->endFrame();
    rig.finishFrame();
    // Set between two frames, so the check below also shows that the blend mode carries over into
    // the next frame.
    render->setBlendMode(bmAdditive);
    rig.startFrame();
    render->beginFrame();
    render->setShader(shader, nullptr);
    EXPECT_EQ(state->storedFrameRenderEncoder->state().pipeline, additive);
    EXPECT_NE(additive, normalState);
    render->endFrame();
    rig.finishFrame();
}

TEST_F(RenderMTTest, BadFilterAssertsAndKeepsTheSampler) {
    render->setTextureFilter(tfNearest, tfNearest);
    const auto kept = state->storedSamplerState;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->descriptor().minFilter, MTLSamplerMinMagFilterNearest);
    // This pair is refused with one assertion, and the sampler stored before must stay the very
    // same object.
    render->setTextureFilter(1, 2);
    EXPECT_EQ(asserts.take(), Texts{"!\"WTF?!\""});
    EXPECT_EQ(state->storedSamplerState, kept);
    // One sampler per combination: asking again gives the same object.
    render->setTextureFilter(tfLinear, tfNearest);
    const auto linearNearest = state->storedSamplerState;
    EXPECT_EQ(linearNearest->descriptor().minFilter, MTLSamplerMinMagFilterLinear);
    // The mixed pair shows the order of the arguments: the first is the minifying filter, the
    // second the magnifying one.
    EXPECT_EQ(linearNearest->descriptor().magFilter, MTLSamplerMinMagFilterNearest);
    render->setTextureFilter(tfNearest, tfNearest);
    EXPECT_EQ(state->storedSamplerState, kept);
}

TEST_F(RenderMTTest, FanMeshIsRefusedAndEightBitIndicesDrawAsSixteenBitOnes) {
    const float none[32] = {};
    // The refused mesh is still an object with an error state, so it must be released like any
    // other.
    Mesh* fan = Mesh::create(none, 4, ptTriangleFan, vertex_layout::kSprite);
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->getState(), msUnsupportedType);
    EXPECT_EQ(asserts.take(), Texts{"0"});
    fan->release();

    Shader* shader = findShader("sceneQuad");
    Texture* white = Texture::create(tfRGBA8888, 1, 1, 0xffffffff, "white");
    const std::vector<Vertex> red = corners(0, 0, 32, 64, 0xff0000ff);
    const uint16_t indices16[] = {0, 1, 2, 2, 1, 3};
    Mesh* mesh16 = Mesh::createIndexed(red.data(), 4, ptTriangleList, vertex_layout::kSprite, indices16, 6, itUInt16);
    // The same rectangle moved 32 pixels to the right, so the two meshes together fill the 64 x 64
    // target. Indices read at the wrong width would leave the right half incomplete.
    const std::vector<Vertex> red8 = corners(32, 0, 32, 64, 0xff0000ff);
    const uint8_t indices8[] = {0, 1, 2, 2, 1, 3};
    Mesh* mesh8 = Mesh::createIndexed(red8.data(), 4, ptTriangleList, vertex_layout::kSprite, indices8, 6, itUInt8);
    for (Mesh* mesh : {mesh16, mesh8}) {
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getState(), msReady);
    }
    rig.startFrame();
    render->beginFrame();
    // The vertices are in pixels, so each draw needs the 2D camera's matrix to reach the screen.
    const glm::mat4 matrix = render->getCamera2D()->getViewMatrix();
    render->bindTexture(white, 0);
    for (Mesh* mesh : {mesh16, mesh8}) {
        render->setMesh(mesh);
        render->setShader(shader, nullptr);
        shader->setUniformParam(1, &matrix[0][0], utMatrix4, 1, false);
        mesh->draw();
    }
    render->endFrame();
    // The pixels are read after the renderer has ended the frame and before the view finishes it.
    const Image image = rig.readPixels();
    rig.finishFrame();
    Image expected(64, 64, 0xff0000ff);
    EXPECT_TRUE(support::imagesMatch(image, expected, 0, "indexed_meshes"));
    for (Mesh* mesh : {mesh16, mesh8}) mesh->release();
    white->release();
}

TEST_F(RenderMTTest, UploadsAreAlignedAndAWriteReachingTheEndMovesToALargerBuffer) {
    ZEVMTKView& view = rig.view();
    view.startFrame();
    EXPECT_EQ(view.getCurrentFrameBufferIndex(), 1);  // the rig's first frame used slot 0
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(view.writeDataToCommonBuffer(five, 5), 0);
    // Five bytes were written, yet the next write starts at 16: offsets are rounded up to
    // multiples of 16. This one ends at 21, so the following write would start at 32, which is why
    // the rest is the length less 32.
    EXPECT_EQ(view.writeDataToCommonBuffer(five, 5), 16);
    const auto first = state->storedCommonBuffer;
    ASSERT_EQ(first->length(), ZEVMTKView::kInitialCommonBufferLength);
    // Exactly the rest of the buffer: its end reaches the length, so it goes to offset 0 of a new one.
    std::vector<uint8_t> rest(first->length() - 32, 7);
    EXPECT_EQ(view.writeDataToCommonBuffer(rest.data(), uint32_t(rest.size())), 0);
    ASSERT_NE(state->storedCommonBuffer, first);
    // The new buffer is twice as long, and the write that did not fit starts it at offset 0.
    EXPECT_EQ(state->storedCommonBuffer->length(), 2 * ZEVMTKView::kInitialCommonBufferLength);
    EXPECT_EQ(static_cast<const uint8_t*>(state->storedCommonBuffer->contents())[0], 7);
    // The first buffer's bytes stay for the draws already recorded.
    EXPECT_EQ(static_cast<const uint8_t*>(first->contents())[16], 1);
    view.finishFrame();
    // The larger buffer stays with slot 1 after the frame, so the growth is not repeated each time
    // the slot comes round.
    EXPECT_EQ(view.getCommonBuffer(1)->length(), 2 * ZEVMTKView::kInitialCommonBufferLength);
}

TEST_F(RenderMTTest, AFrameUploadingTwoMegabytesDrawsEveryQuad) {
    // 1,024 rows of 64 one-pixel quads would be too many pixels; 8,192 small quads carry ~2 MB of vertices and
    // matrices. Each lands on its own pixel of a 64 x 128 grid, every other one drawn.
    support::Scene scene{"many", {}};
    // The row number wraps at 64, so quad 4095 lands on (63, 63) and quad 4096 on (0, 0) again.
    // Each half of 4,096 quads covers the whole 64 x 64 target once, red first and green second.
    for (int32_t i = 0; i < 8192; ++i) {
        const float x = float(i % 64);
        const float y = float((i / 64) % 64);
        scene.quads.push_back({x, y, 1, 1, (i / 4096) ? 0x00ff00ffu : 0xff0000ffu, bmReplace});
    }
    const Image image = drawer->drawFrame(rig, scene);
    // The later half (green) lies over the first: every pixel green means no draw of either half was lost.
    EXPECT_TRUE(support::imagesMatch(image, Image(64, 64, 0x00ff00ff), 0, "two_megabytes"));
    const int64_t slot = rig.view().getCurrentFrameBufferIndex();
    // 2,097,152 is 2 x 1,024 x 1,024 bytes. The frame's slot must hold a buffer at least this long
    // by the end.
    EXPECT_GE(rig.view().getCommonBuffer(int32_t(slot))->length(), 2097152u);
}

TEST_F(RenderMTTest, MissingFunctionFailsTheShaderAtCreation) {
    Shader* shader = createShaderFromFunctions("missing", "vertexSprite", "fragmentNowhere", vertex_layout::kSprite);
    ASSERT_NE(shader, nullptr);
    // A function name absent from the library counts as a compile failure, and it shows at
    // creation, before anything is drawn with the shader.
    EXPECT_EQ(shader->getState(), ssCompileFailed);
    shader->release();
}

TEST_F(RenderMTTest, TextureOfSizeZeroOrUnknownFormatIsInvalidParam) {
    const uint8_t pixels[64] = {};
    struct Case {
        uint32_t format, width, height;
    };
    // Each case has one thing wrong: no width, no height, the first value past the valid formats,
    // and one further out. The 64 bytes are right for 4 x 4 pixels of 4 bytes, so the data size is
    // not what is refused.
    for (const Case& c : {Case{tfRGBA8888, 0, 4}, Case{tfRGBA8888, 4, 0}, Case{numFormats, 4, 4},
                          Case{numFormats + 7, 4, 4}}) {
        Texture* texture = createTexture("bad");
        ASSERT_NE(texture, nullptr);
        texture->createImpl(c.format, c.width, c.height, pixels, sizeof(pixels));
        EXPECT_EQ(texture->getError(), teInvalidParam) << c.format << " " << c.width << "x" << c.height;
        texture = addTexture(texture);
        texture->release();
    }
    // The Metal stand-in refuses PVRTC as Mesa does.
    Texture* pvrtc = createTexture("pvrtc");
    pvrtc->createImpl(tfPVRTC4, 4, 4, pixels, 8);
    // The parameters themselves are accepted here; it is the API that refuses, hence a different
    // error from the cases above.
    EXPECT_EQ(pvrtc->getError(), teAPIError);
    addTexture(pvrtc)->release();
}

// Runs as the handler of the 2D debug-draw event, inside the frame. Colour and point size are set
// before the primitive they apply to, so the line is green and the point red.
void drawDebugLines(unsigned char, void*) {
    debugDraw::setColor(0, 1, 0, 1);
    const glm::vec3 line[2] = {{4, 10, 0}, {60, 10, 0}};
    debugDraw::addPrimitives(debugDraw::pkLineList, line, 2);
    debugDraw::setPointSize(4);
    debugDraw::setColor(1, 0, 0, 1);
    debugDraw::drawPoint2D({32, 40});
}

TEST_F(RenderMTTest, DebugLinesAndPointsShowOnMetal) {
    debugDraw::init();
    // Subscribed only for the one frame, and removed again before debugDraw is shut down, so no
    // later event reaches the handler.
    event::subscribeHandler(EVENT_DEBUG_DRAW_2D, drawDebugLines);
    const Image image = rig.drawFrame();
    event::unsubscribeHandler(EVENT_DEBUG_DRAW_2D, drawDebugLines);
    debugDraw::shutdown();
    Image expected(64, 64, 0x000000ff);
    // The line from x 4 to x 60 covers 56 pixels, 4 to 59. The point of size 4 is centred on (32,
    // 40), so it starts 2 pixels up and left, at (30, 38).
    expected.fillRect(4, 10, 56, 1, 0x00ff00ff);
    expected.fillRect(30, 38, 4, 4, 0xff0000ff);
    EXPECT_TRUE(support::imagesMatch(image, expected, 0, "debug_draw"));
}

TEST(ZEVMTKViewTest, NoDeviceMeansNoViewAndRenderInitFailsCleanly) {
    support::LogCapture log;
    log.start();
    mtl::testing::setDeviceAvailable(false);
    EXPECT_EQ(ZEVMTKView::create(host::HostFolders{}, 32, 32), nullptr);
    EXPECT_EQ(ZEVView::get(), nullptr);
    // The switch is shared by the whole process and must be set back. Doing so before render::init
    // also makes the second failure come from the missing view, not from a missing device.
    mtl::testing::setDeviceAvailable(true);
    // No rig is alive here, so the event module is started and stopped by hand around the failing
    // render::init.
    event::init();
    EXPECT_FALSE(render::init(raMetal));
    EXPECT_EQ(render::getRender(), nullptr);
    event::shutdown();
    const std::string text = log.take();
    EXPECT_NE(text.find("Fail to initialize Metal Device!"), std::string::npos);
    EXPECT_NE(text.find("there is no Metal view with a device"), std::string::npos);
    // The renderer's modules are shut down again: the next start on a view works.
    support::MetalRig rig(16, 16);
    EXPECT_TRUE(rig.ok());
}

TEST_F(RenderMTTest, ANewViewSizeReachesTheRendererAndTheNextDrawable) {
    // Width and height differ from each other and from the rig's 64 x 64, so swapped or stale
    // values would show.
    rig.view().layoutSubviews(48, 32);
    EXPECT_EQ(render->getScreenWidthPixels(), 48);
    EXPECT_EQ(render->getScreenHeightPixels(), 32);
    const Image image = drawer->drawFrame(rig, {"", {{0, 0, 48, 32, 0x0000ffff, bmNormal}}});
    EXPECT_TRUE(support::imagesMatch(image, Image(48, 32, 0x0000ffff), 0, "resized"));
}

TEST(ZEVMTKViewTest, FramesThatCommitNothingStillFreeTheirSlots) {
    auto view = ZEVMTKView::create(host::HostFolders{}, 16, 16);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->onInitGraphics(), raMetal);
    // No slot is in use before the first frame.
    EXPECT_EQ(view->getCurrentFrameBufferIndex(), -1);
    // Without a renderer no command buffer is ever made: ten frames must not wait on the three slots.
    for (int i = 0; i < 10; ++i) {
        view->startFrame();
        view->finishFrame();
    }
    // Slots are handed out in turn from 0, so the tenth frame, number 9, is back on slot 0. If
    // slots stayed taken, the fourth startFrame would already wait for good.
    EXPECT_EQ(view->getCurrentFrameBufferIndex(), 9 % 3);
}

}  // namespace
