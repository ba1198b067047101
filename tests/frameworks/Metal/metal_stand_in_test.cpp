// The Metal stand-in drawing on its own: fill rule, interpolation, culling, clipping, lines, points, sampling,
// blending, the tile workers and the view's drawables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frameworks/Metal/MTKView.h"
#include "frameworks/Metal/MTLDevice.h"
#include "frameworks/Metal/MTLRenderCommandEncoder.h"
#include "tests/support/gl/image.h"
#include "tests/support/metal/metal_rig.h"

namespace {

using support::Image;

// Clip-space position, then four varyings.
struct TestVertex {
    float x, y, z, w;
    float r, g, b, a;
};

// Slot 0 holds the TestVertex array indexed by vertexId and slot 1 a single float for the point
// size. The position goes out before the division by w, so clipping and perspective are left to
// the rasteriser under test. Nothing is transformed, so a test states its geometry directly in
// clip space.
void vertexPassThrough(const mtl::VertexIn& in, mtl::VertexOut& out) {
    const TestVertex v = in.buffers[0].load<TestVertex>(in.vertexId);
    const float position[4] = {v.x, v.y, v.z, v.w};
    std::copy(position, position + 4, out.position);
    const float varyings[4] = {v.r, v.g, v.b, v.a};
    std::copy(varyings, varyings + 4, out.varyings);
    // Loading the size from a buffer lets setPointSize change it between draws without building
    // another pipeline.
    out.pointSize = in.buffers[1].load<float>();
}

// The interpolated varyings become the colour unchanged, so a rendered pixel directly shows
// coverage, interpolation and blending.
bool fragmentColor(const mtl::FragmentIn& in, MTLColor4& out) {
    out = {in.varyings[0], in.varyings[1], in.varyings[2], in.varyings[3]};
    return true;
}

// Varyings 0 and 1 as texture coordinates.
bool fragmentTexture(const mtl::FragmentIn& in, MTLColor4& out) {
    out = in.sample(0, 0, 0);
    return true;
}

// The helpers chain together: pipeline() builds the state, at() places vertices by pixel, and
// draw() records, commits and reads back one pass. Tests that need several draws in a pass, or
// unusual bindings, drive an encoder themselves on the same target.
class MetalStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The argument is the number of tile workers. PicturesDoNotDependOnTheNumberOfWorkers
        // swaps in a device with one and compares the pictures.
        device = std::make_shared<MTLDevice>(4);
        queue = device->newCommandQueue();
        target = device->newTextureWithDescriptor(
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 32, 32));
        pointSize = device->newBufferWithLength(16, MTLResourceCPUCacheModeDefaultCache);
        setPointSize(1.0f);
    }

    // The vertex stage is fixed and the fragment body is the caller's choice. The 4 in the vertex
    // entry matches the four varyings that vertexPassThrough writes, and the colour format has to
    // match the target made in SetUp.
    std::shared_ptr<MTLRenderPipelineState> pipeline(mtl::FragmentFunctionBody fragment, bool additive = false) {
        MTLRenderPipelineDescriptor descriptor;
        descriptor.vertexFunction = std::make_shared<MTLFunction>(
            mtl::FunctionEntry{"v", MTLFunctionTypeVertex, vertexPassThrough, nullptr, 4});
        descriptor.fragmentFunction =
            std::make_shared<MTLFunction>(mtl::FunctionEntry{"f", MTLFunctionTypeFragment, nullptr, fragment, 0});
        descriptor.colorAttachments[0].pixelFormat = MTLPixelFormatBGRA8Unorm;
        // Only the destination factors are changed. The source factor keeps Metal's default of
        // one, so the result is source plus destination, clamped to the range of the format.
        if (additive) {
            descriptor.colorAttachments[0].blendingEnabled = true;
            descriptor.colorAttachments[0].destinationRGBBlendFactor = MTLBlendFactorOne;
            descriptor.colorAttachments[0].destinationAlphaBlendFactor = MTLBlendFactorOne;
        }
        std::string error;
        auto state = device->newRenderPipelineStateWithDescriptor(descriptor, error);
        // An ASSERT macro cannot be used in a function that returns a value, so a failed build is
        // recorded here and the null state still goes back to the caller.
        EXPECT_NE(state, nullptr) << error;
        return state;
    }

    // This writes straight into the memory of the buffer that draw() binds, so it has to be called
    // before the draw it is meant for.
    void setPointSize(float size) { *static_cast<float*>(pointSize->contents()) = size; }

    // One pass over a cleared black target: the vertices drawn as the primitive.
    Image draw(const std::vector<TestVertex>& vertices, MTLPrimitiveType primitive,
               std::shared_ptr<MTLRenderPipelineState> state, MTLCullMode cull = MTLCullModeNone,
               std::shared_ptr<MTLTexture> texture = nullptr, std::shared_ptr<MTLSamplerState> sampler = nullptr) {
        auto buffer = device->newBufferWithBytes(vertices.data(), vertices.size() * sizeof(TestVertex),
                                                 MTLResourceCPUCacheModeDefaultCache);
        MTLRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = target;
        pass.colorAttachments[0].clearColor = MTLClearColorMake(0, 0, 0, 1);
        auto commands = queue->commandBuffer();
        auto encoder = commands->renderCommandEncoderWithDescriptor(pass);
        encoder->setRenderPipelineState(state);
        encoder->setVertexBuffer(buffer, 0, 0);
        encoder->setVertexBuffer(pointSize, 0, 1);
        encoder->setFragmentTexture(texture, 0);
        encoder->setFragmentSamplerState(sampler, 0);
        encoder->setCullMode(cull);
        encoder->drawPrimitives(primitive, 0, uint32_t(vertices.size()));
        encoder->endEncoding();
        bool completed = false;
        // The handler has to be registered before the commit. The flag is read straight after
        // commit() with no wait, so draw() also checks that a commit finishes its work before
        // returning; that is what lets the handler refer to a local variable and the target be
        // read at once.
        commands->addCompletedHandler([&](MTLCommandBuffer&) { completed = true; });
        commands->commit();
        EXPECT_TRUE(completed);
        return support::imageOfTexture(*target);
    }

    // Pixel (px, py) of the 32 x 32 target to clip space, y up.
    static float clipX(float px) { return px / 16.0f - 1.0f; }
    // Pixel rows count downwards while clip-space y points up, hence the opposite sign: row 0 maps
    // to 1, row 16 to 0 and row 32 to -1.
    static float clipY(float py) { return 1.0f - py / 16.0f; }
    // A z of 0.5 keeps the vertex inside the depth range, and a w of 1 makes interpolation linear
    // across the screen. The colour is packed as 0xRRGGBBAA, so 0x40000040 gives red and alpha of
    // 64/255 and no green or blue.
    static TestVertex at(float px, float py, uint32_t rgba) {
        return {clipX(px), clipY(py), 0.5f, 1.0f, float(rgba >> 24) / 255, float((rgba >> 16) & 255) / 255,
                float((rgba >> 8) & 255) / 255, float(rgba & 255) / 255};
    }

    std::shared_ptr<MTLDevice> device;
    std::shared_ptr<MTLCommandQueue> queue;
    // Each draw() renders into this same texture and returns an Image of it, so results of earlier
    // draws stay available for comparison.
    std::shared_ptr<MTLTexture> target;
    std::shared_ptr<MTLBuffer> pointSize;
};

// The octagon's edges stay about 37 pixels from its centre (40 times the cosine of 22.5 degrees),
// while the farthest target corner is under 24 pixels away. The fan therefore covers the whole
// target, and its triangles run past the borders.
TEST_F(MetalStandInTest, TrianglesSharingEdgesCoverEachPixelOnce) {
    // A fan of eight triangles around an off-grid centre, each adding a quarter of red: a pixel covered twice
    // would show half red, a gap black.
    const float cx = 15.3f, cy = 16.7f, radius = 40.0f;
    std::vector<TestVertex> vertices;
    for (int i = 0; i < 8; ++i) {
        // The step is an eighth of a turn. One triangle's a1 and the next one's a0 come from the
        // same expression, so the shared corners are identical. The last angle falls a hair short
        // of a full turn, but that closing edge runs along y = 16.7, clear of the pixel centres at
        // 16.5 and 17.5.
        const float a0 = float(i) * 0.785398f, a1 = float(i + 1) * 0.785398f;
        vertices.push_back(at(cx, cy, 0x40000040));
        vertices.push_back(at(cx + radius * std::cos(a1), cy + radius * std::sin(a1), 0x40000040));
        vertices.push_back(at(cx + radius * std::cos(a0), cy + radius * std::sin(a0), 0x40000040));
    }
    const Image image = draw(vertices, MTLPrimitiveTypeTriangle, pipeline(fragmentColor, true));
    // Red is 0x40 from a single addition; a second one would give 0x80. Alpha starts at 255 from
    // the clear colour and stays there, because the sum is clamped.
    EXPECT_TRUE(support::imagesMatch(image, Image(32, 32, 0x400000ff), 0, "fan_once"));
}

TEST_F(MetalStandInTest, TopLeftRuleTakesPixelCentresOnTopAndLeftEdgesOnly) {
    // A square whose edges pass through pixel centres: column 4 and row 4 are in, column 12 and row 12 out.
    const std::vector<TestVertex> square = {at(4.5f, 4.5f, 0xffffffff),   at(12.5f, 4.5f, 0xffffffff),
                                            at(4.5f, 12.5f, 0xffffffff),  at(4.5f, 12.5f, 0xffffffff),
                                            at(12.5f, 4.5f, 0xffffffff),  at(12.5f, 12.5f, 0xffffffff)};
    // The diagonal shared by the two triangles, x + y = 17, also passes through pixel centres such
    // as (8.5, 8.5). A centre claimed by neither triangle would leave a black hole. Blending is
    // off, so a centre claimed twice would not show here; the fan test covers that.
    const Image image = draw(square, MTLPrimitiveTypeTriangle, pipeline(fragmentColor));
    Image expected(32, 32, 0x000000ff);
    expected.fillRect(4, 4, 8, 8, 0xffffffff);
    EXPECT_TRUE(support::imagesMatch(image, expected, 0, "top_left"));
}

TEST_F(MetalStandInTest, VaryingsArePerspectiveCorrect) {
    // The right vertex is four times as far (w = 4): halfway across the screen lies a fifth of the way in space.
    std::vector<TestVertex> strip = {{-1, 1, 0, 1, 0, 0, 0, 1},
                                     {-1, -1, 0, 1, 0, 0, 0, 1},
                                     {4, 4, 0, 4, 1, 0, 0, 1},
                                     {4, -4, 0, 4, 1, 0, 0, 1}};
    const Image image = draw(strip, MTLPrimitiveTypeTriangleStrip, pipeline(fragmentColor));
    for (int32_t x : {4, 16, 28}) {
        // A pixel centre at the fraction s of the way across holds t = (s / 4) / ((1 - s) + s / 4).
        const float s = (float(x) + 0.5f) / 32.0f;
        // For x = 16, s is 0.516 and t is 0.129 / 0.613 = 0.210. Interpolating linearly on the
        // screen would give 0.516 instead, far outside the tolerance.
        const float t = s / 4.0f / ((1.0f - s) + s / 4.0f);
        const float red = float(image.rgba(x, 16) >> 24) / 255.0f;
        // The tolerance is one and a half steps of an 8-bit channel: storing the colour rounds by
        // up to half a step, and the rest allows for float error in the interpolation.
        EXPECT_NEAR(red, t, 1.5f / 255.0f) << x;
    }
}

// With y pointing down the screen, (2,2), (30,2), (2,30) runs clockwise, which is the front face
// here. Pixel (5,5) lies well inside the triangle for either order, so it shows white when drawn
// and the clear colour when culled.
TEST_F(MetalStandInTest, BackFacesAreCulledOnlyWhenAsked) {
    const std::vector<TestVertex> clockwise = {at(2, 2, 0xffffffff), at(30, 2, 0xffffffff), at(2, 30, 0xffffffff)};
    const std::vector<TestVertex> counter = {at(2, 2, 0xffffffff), at(2, 30, 0xffffffff), at(30, 2, 0xffffffff)};
    auto state = pipeline(fragmentColor);
    EXPECT_EQ(draw(clockwise, MTLPrimitiveTypeTriangle, state, MTLCullModeBack).rgba(5, 5), 0xffffffffu);
    EXPECT_EQ(draw(counter, MTLPrimitiveTypeTriangle, state, MTLCullModeBack).rgba(5, 5), 0x000000ffu);
    EXPECT_EQ(draw(counter, MTLPrimitiveTypeTriangle, state, MTLCullModeNone).rgba(5, 5), 0xffffffffu);
    EXPECT_EQ(draw(clockwise, MTLPrimitiveTypeTriangle, state, MTLCullModeFront).rgba(5, 5), 0x000000ffu);
}

TEST_F(MetalStandInTest, PrimitivesAreClippedToDepthZeroToW) {
    // z runs from -1 at the left to 1 at the right: only the right half has 0 <= z <= w.
    std::vector<TestVertex> strip = {{-1, 1, -1, 1, 1, 1, 1, 1},
                                     {-1, -1, -1, 1, 1, 1, 1, 1},
                                     {1, 1, 1, 1, 1, 1, 1, 1},
                                     {1, -1, 1, 1, 1, 1, 1, 1}};
    const Image image = draw(strip, MTLPrimitiveTypeTriangleStrip, pipeline(fragmentColor));
    Image expected(32, 32, 0x000000ff);
    // With w = 1, z reaches 0 at clip x = 0, the border between columns 15 and 16. The cut falls
    // between pixel centres, so the comparison can be exact. A depth range from -w to w would fill
    // the whole target.
    expected.fillRect(16, 0, 16, 32, 0xffffffff);
    EXPECT_TRUE(support::imagesMatch(image, expected, 0, "depth_clip"));
}

TEST_F(MetalStandInTest, LinesAreOnePixelWideAndPointsSquare) {
    const std::vector<TestVertex> lines = {at(2, 3.5f, 0x00ff00ff),  at(20, 3.5f, 0x00ff00ff),
                                           at(6.5f, 8, 0xff0000ff),  at(6.5f, 28, 0xff0000ff)};
    Image expected(32, 32, 0x000000ff);
    // The ends lie on pixel borders: the centres 2.5 to 19.5 fall between x = 2 and x = 20, which
    // makes 18 pixels. In the same way the vertical line covers rows 8 to 27.
    expected.fillRect(2, 3, 18, 1, 0x00ff00ff);
    expected.fillRect(6, 8, 1, 20, 0xff0000ff);
    EXPECT_TRUE(support::imagesMatch(draw(lines, MTLPrimitiveTypeLine, pipeline(fragmentColor)), expected, 0, "lines"));

    setPointSize(3.0f);
    const Image points = draw({at(10.5f, 20.5f, 0xffff00ff)}, MTLPrimitiveTypePoint, pipeline(fragmentColor));
    Image square(32, 32, 0x000000ff);
    // A size of 3 around (10.5, 20.5) spans x from 9 to 12 and y from 19 to 22, so three whole
    // pixels each way.
    square.fillRect(9, 19, 3, 3, 0xffff00ff);
    EXPECT_TRUE(support::imagesMatch(points, square, 0, "points"));
}

TEST_F(MetalStandInTest, SamplingIsNearestOrBilinearAndClampsToTheEdge) {
    // Two texels, black and white: stretched over the target.
    auto texture = device->newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 2, 1));
    const uint8_t texels[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    texture->replaceRegion(MTLRegionMake2D(0, 0, 2, 1), 0, texels, 8);
    std::vector<TestVertex> strip = {{-1, 1, 0, 1, 0, 0, 0, 0},
                                     {-1, -1, 0, 1, 0, 1, 0, 0},
                                     {1, 1, 0, 1, 1, 0, 0, 0},
                                     {1, -1, 0, 1, 1, 1, 0, 0}};
    auto state = pipeline(fragmentTexture);
    MTLSamplerDescriptor nearest;
    const Image sharp = draw(strip, MTLPrimitiveTypeTriangleStrip, state, MTLCullModeNone, texture,
                             device->newSamplerStateWithDescriptor(nearest));
    // Pixel 15 has its centre at u = 15.5 / 32 = 0.484, in the first texel, and pixel 16 at 0.516,
    // in the second. Nearest sampling therefore switches between these two columns with no blend.
    EXPECT_EQ(sharp.rgba(15, 0), 0x000000ffu);
    EXPECT_EQ(sharp.rgba(16, 0), 0xffffffffu);
    MTLSamplerDescriptor linear;
    linear.minFilter = linear.magFilter = MTLSamplerMinMagFilterLinear;
    const Image smooth = draw(strip, MTLPrimitiveTypeTriangleStrip, state, MTLCullModeNone, texture,
                              device->newSamplerStateWithDescriptor(linear));
    // Clamped at both ends, a ramp between the texel centres (pixels 8 and 24).
    EXPECT_EQ(smooth.rgba(0, 0) >> 8, 0x000000u);
    // The shift drops alpha, leaving the colour channels. The centre of pixel 31 lies beyond the
    // last texel's centre, so repeating the texture instead of clamping would mix black in.
    EXPECT_EQ(smooth.rgba(31, 0) >> 8, 0xffffffu);
    // The centre of pixel 16 is 16.5, which is 8.5 of the 16 pixels between the two texel centres:
    // about 135 of 255.
    EXPECT_NEAR(double(smooth.rgba(16, 0) >> 24), 255.0 * 8.5 / 16.0, 1.0);
}

TEST_F(MetalStandInTest, PicturesDoNotDependOnTheNumberOfWorkers) {
    std::vector<TestVertex> vertices;
    uint32_t seed = 12345;
    // The fixed seed gives the same sequence on each run. Values go from -4 to 35.99 pixels, so
    // triangles also cross the borders of the target. The shift skips the lowest bits, which
    // repeat quickly in this kind of generator.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) % 4000) / 100.0f - 4.0f;
    };
    // C++ leaves open which of the two next() calls runs first, so x and y may trade places
    // between toolchains. The comparison is unaffected, because both draws use this one list.
    for (int i = 0; i < 60; ++i) vertices.push_back(at(next(), next(), 0x10203040u + uint32_t(i) * 0x01030507u));
    const Image many = draw(vertices, MTLPrimitiveTypeTriangle, pipeline(fragmentColor, true));
    // The queue has to be replaced together with the device it came from, and pipeline() builds
    // its state from whichever device is current. The target and the point size buffer carry over
    // from the first device.
    device = std::make_shared<MTLDevice>(1);
    queue = device->newCommandQueue();
    const Image one = draw(vertices, MTLPrimitiveTypeTriangle, pipeline(fragmentColor, true));
    EXPECT_TRUE(support::imagesMatch(many, one, 0, "workers"));
}

TEST_F(MetalStandInTest, ReadsPastABufferGiveZerosNotOtherMemory) {
    // Six vertices asked of a buffer of three, and an index far beyond: the missing vertices read as zeros, so
    // the second triangle collapses to the centre and nothing is read outside the buffers.
    const std::vector<TestVertex> three = {at(2, 2, 0xffffffff), at(30, 2, 0xffffffff), at(2, 30, 0xffffffff)};
    const Image image = draw({three[0], three[1], three[2]}, MTLPrimitiveTypeTriangle, pipeline(fragmentColor));
    auto buffer = device->newBufferWithBytes(three.data(), three.size() * sizeof(TestVertex),
                                             MTLResourceCPUCacheModeDefaultCache);
    // A vertex takes 32 bytes, so index 60000 asks for offset 1,920,000 in a buffer of 96 bytes.
    // The all-zero vertex has w = 0 as well: moving from a real vertex towards it merely scales x,
    // y, z and w together, which leaves the screen position unchanged, so that triangle covers no
    // area.
    const uint16_t indices[] = {0, 1, 2, 0, 1, 60000};
    auto indexBuffer = device->newBufferWithBytes(indices, sizeof(indices), MTLResourceCPUCacheModeDefaultCache);
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = target;
    auto commands = queue->commandBuffer();
    auto encoder = commands->renderCommandEncoderWithDescriptor(pass);
    encoder->setRenderPipelineState(pipeline(fragmentColor));
    encoder->setVertexBuffer(buffer, 0, 0);
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 6);
    encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, indexBuffer, 0);
    // An index buffer offset beyond its end reads zeros: vertex 0 three times, a triangle of no area.
    encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 3, MTLIndexTypeUInt16, indexBuffer, 4096);
    encoder->endEncoding();
    commands->commit();
    EXPECT_TRUE(support::imagesMatch(support::imageOfTexture(*target), image, 0, "past_the_end"));
}

TEST_F(MetalStandInTest, BoundObjectsLiveUntilThePassIsDrawn) {
    // Each half's buffer, texture and sampler are let go by the caller once bound, and other buffers are bound
    // in between; the pass still draws both halves from them when committed.
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = target;
    pass.colorAttachments[0].loadAction = MTLLoadActionClear;
    auto commands = queue->commandBuffer();
    auto encoder = commands->renderCommandEncoderWithDescriptor(pass);
    encoder->setRenderPipelineState(pipeline(fragmentTexture));
    const uint8_t texels[2][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
    for (int half = 0; half < 2; ++half) {
        auto texture = device->newTextureWithDescriptor(
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 1, 1));
        texture->replaceRegion(MTLRegionMake2D(0, 0, 1, 1), 0, texels[half], 4);
        const float x0 = float(half) * 16.0f, x1 = x0 + 16.0f;
        const TestVertex quad[6] = {at(x0, 0, 0x80800000), at(x1, 0, 0x80800000), at(x0, 32, 0x80800000),
                                    at(x0, 32, 0x80800000), at(x1, 0, 0x80800000), at(x1, 32, 0x80800000)};
        // The buffer is a temporary, so the caller's reference ends with this statement, long
        // before the commit draws from it. The pass has to keep its own hold on what was bound at
        // each draw, including the first half's objects after the second half has replaced them.
        encoder->setVertexBuffer(device->newBufferWithBytes(quad, sizeof(quad), MTLResourceCPUCacheModeDefaultCache),
                                 0, 0);
        encoder->setFragmentTexture(texture, 0);
        texture.reset();
        encoder->setFragmentSamplerState(device->newSamplerStateWithDescriptor(MTLSamplerDescriptor{}), 0);
        for (int i = 0; i < 6; ++i) {
            // vertexPassThrough does not read slot 2, so these buffers cannot change the picture.
            // They add allocations and replaced bindings between binding the real objects and
            // drawing with them.
            encoder->setVertexBuffer(device->newBufferWithLength(16, MTLResourceCPUCacheModeDefaultCache), 0, 2);
        }
        encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 6);
    }
    encoder->endEncoding();
    commands->commit();
    Image expected(32, 32, 0xff0000ff);
    expected.fillRect(16, 0, 16, 32, 0x00ff00ff);
    EXPECT_TRUE(support::imagesMatch(support::imageOfTexture(*target), expected, 0, "bound_objects"));
}

TEST_F(MetalStandInTest, DrawablesTakeBackOnlyImagesNobodyHolds) {
    MTKView view(8, 8, device);
    const std::shared_ptr<CAMetalDrawable> kept = view.currentDrawable();
    ASSERT_NE(kept, nullptr);
    kept->present();
    std::vector<const MTLTexture*> images;
    for (int frame = 0; frame < 4; ++frame) {
        // The reference is dropped at the end of each round, which frees the image for a later
        // frame. Holding on to the drawables here would stop the alternation checked below.
        const std::shared_ptr<CAMetalDrawable> drawable = view.currentDrawable();
        ASSERT_NE(drawable, nullptr);
        // A raw pointer serves for identity alone; a shared pointer would count as a holder and
        // keep the image from being reused.
        images.push_back(drawable->texture().get());
        drawable->present();
    }
    // Once the kept drawable is out of the way the frames alternate between two images; the kept one stays its
    // holder's.
    for (const MTLTexture* image : images) EXPECT_NE(image, kept->texture().get());
    EXPECT_NE(images[0], images[1]);
    EXPECT_EQ(images[2], images[0]);
    EXPECT_EQ(images[3], images[1]);
}

TEST_F(MetalStandInTest, DeviceRefusesWhatItCannotMake) {
    std::string error;
    MTLRenderPipelineDescriptor empty;
    empty.colorAttachments[0].pixelFormat = MTLPixelFormatBGRA8Unorm;
    EXPECT_EQ(device->newRenderPipelineStateWithDescriptor(empty, error), nullptr);
    EXPECT_FALSE(error.empty());
    for (MTLPixelFormat format :
         {MTLPixelFormatPVRTC_RGBA_2BPP, MTLPixelFormatPVRTC_RGBA_4BPP, MTLPixelFormatInvalid}) {
        const auto descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, 4, 4);
        EXPECT_EQ(device->newTextureWithDescriptor(descriptor), nullptr);
    }
    // At a height of 1 and four bytes a texel this is about 32 KB, so the refusal concerns the
    // length of the side and not the memory needed.
    EXPECT_EQ(device->newTextureWithDescriptor(
                  MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 8193, 1)),
              nullptr);
    EXPECT_EQ(device->newBufferWithLength(0, MTLResourceCPUCacheModeDefaultCache), nullptr);
    // A draw without a pipeline, or after the end of encoding, is dropped.
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = target;
    auto commands = queue->commandBuffer();
    auto encoder = commands->renderCommandEncoderWithDescriptor(pass);
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    encoder->endEncoding();
    encoder->setRenderPipelineState(pipeline(fragmentColor));
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    commands->commit();
    // Dropped draws do not make the command buffer fail; it still completes.
    EXPECT_EQ(commands->status(), MTLCommandBufferStatusCompleted);
}

}  // namespace
