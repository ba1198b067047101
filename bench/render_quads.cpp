// Fill-rate cost of the engine's drawing path against plain OpenGL ES calls on Mesa llvmpipe: 20 full-screen
// 1024 × 768 alpha-blended textured quads per frame, each frame ending in glFinish. Both paths draw in the same
// iterations, interleaved, so they share the machine's state; vs_plain is engine time over plain time.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/scene.h"

namespace {

// Draws the same stack of full-screen quads through the engine and through a bare GL program, and
// compares the accumulated times. Both use one GL context and the same texel data, and each
// iteration runs an engine frame followed by a plain frame. The context must exist before either
// side creates its texture, and it must outlive both. Only the engine's time is reported as the
// iteration time; the plain time appears in the counters.
constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int32_t kQuads = 20;
constexpr int32_t kTextureSize = 256;

// Eight packed floats, 32 bytes. The attribute offsets 0, 8 and 16 in PlainQuads::frame depend on
// this order.
struct Vertex {
    float x, y, u, v, r, g, b, a;
};

// Half-transparent texels so that blending does real work.
std::vector<uint8_t> texels() {
    std::vector<uint8_t> pixels(size_t(kTextureSize) * kTextureSize * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Red follows the column and green the row: byte 1032 is texel 258, so red is 2 and green
        // is 1.
        pixels[i] = uint8_t(i / 4 % kTextureSize);
        pixels[i + 1] = uint8_t(i / 4 / kTextureSize);
        pixels[i + 2] = 0x80;
        // Alpha 0x60 is 96 of 255, about 0.38, so the colour already in the framebuffer
        // contributes to each blended pixel.
        pixels[i + 3] = 0x60;
    }
    return pixels;
}

GLuint compile(GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The same quads with the fewest GL calls: state once per frame, one draw per quad.
class PlainQuads {
public:
    // Needs a current GL context, since it builds the program and uploads the texture at once.
    explicit PlainQuads(const std::vector<uint8_t>& pixels) {
        mProgram = glCreateProgram();
        glAttachShader(mProgram, compile(GL_VERTEX_SHADER, support::kSceneVertexShader));
        glAttachShader(mProgram, compile(GL_FRAGMENT_SHADER, support::kSceneFragmentShader));
        glLinkProgram(mProgram);
        glGenTextures(1, &mTexture);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTextureSize, kTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Only level 0 is uploaded. The default minifying filter expects mipmaps, and without them
        // the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        const float w = kWidth;
        const float h = kHeight;
        mVertices = {{0, 0, 0, 0, 1, 1, 1, 1}, {w, 0, 1, 0, 1, 1, 1, 1}, {0, h, 0, 1, 1, 1, 1, 1},
                     {0, h, 0, 1, 1, 1, 1, 1}, {w, 0, 1, 0, 1, 1, 1, 1}, {w, h, 1, 1, 1, 1, 1, 1}};
    }
    // In the benchmark this object is declared after the rig, so it is destroyed first, while the
    // context still exists.
    ~PlainQuads() {
        glDeleteTextures(1, &mTexture);
        glDeleteProgram(mProgram);
    }

    // Sets its whole state on each call, because an engine frame ran in the same context just
    // before.
    void frame() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(mProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        const char* names[] = {"position", "texCoord", "color"};
        const GLint sizes[] = {2, 2, 4};
        const size_t offsets[] = {0, 8, 16};
        for (int i = 0; i < 3; ++i) {
            const GLint location = glGetAttribLocation(mProgram, names[i]);
            glEnableVertexAttribArray(GLuint(location));
            // The pointer refers to client memory, so mVertices must stay unchanged until the
            // draws are issued, and no buffer may be bound to GL_ARRAY_BUFFER, or the address
            // would be taken as an offset.
            glVertexAttribPointer(GLuint(location), sizes[i], GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const uint8_t*>(mVertices.data()) + offsets[i]);
        }
        // Pixel space to clip space, y down: the 2D camera's matrix at the screen centre.
        const float vp[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
        // GL reads the array column by column, so x becomes 2x/1024 - 1 and y becomes 1 - 2y/768.
        // Pixel (0, 0) lands on (-1, 1) and pixel (1024, 768) on (1, -1).
        glUniformMatrix4fv(glGetUniformLocation(mProgram, "vp"), 1, GL_FALSE, vp);
        glUniform1i(glGetUniformLocation(mProgram, "tex"), 0);
        // All draws cover the same pixels. With the depth test off none is rejected, so every
        // pixel is blended 20 times.
        for (int32_t i = 0; i < kQuads; ++i) glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        // Waits until the drawing is complete. Without it the timer could stop after the commands
        // were merely queued.
        glFinish();
    }

private:
    GLuint mProgram = 0;
    GLuint mTexture = 0;
    std::vector<Vertex> mVertices;
};

// Takes a plain function pointer and a context, which lambdas without captures convert to, so both
// paths are timed through the same call.
double secondsOf(void (*run)(void*), void* context) {
    const auto start = std::chrono::steady_clock::now();
    run(context);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FullScreenQuads(benchmark::State& state) {
    support::GlRig rig(kWidth, kHeight);
    if (!rig.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    const std::vector<uint8_t> pixels = texels();
    Texture* texture = createTexture("bench_quad");
    texture->createImpl(tfRGBA8888, kTextureSize, kTextureSize, pixels.data(), uint32_t(pixels.size()));
    // The scene's quads refer to the texture by the name "bench_quad", so it is registered before
    // the first frame.
    addTexture(texture);
    support::Scene scene{"quads", {}};
    for (int32_t i = 0; i < kQuads; ++i) {
        scene.quads.push_back({0, 0, float(kWidth), float(kHeight), 0xffffffff, bmNormal, 0xffffffff, "bench_quad"});
    }
    // Bundles what an engine frame needs, because the callback receives a single pointer.
    struct Engine {
        support::GlRig* rig;
        support::SceneDrawer drawer;
        support::Scene* scene;
    } engine{&rig, {}, &scene};
    PlainQuads plain(pixels);

    auto engineFrame = [](void* context) {
        auto* e = static_cast<Engine*>(context);
        Render* render = render::getRender();
        e->rig->view().startFrame();
        render->beginFrame();
        render->draw();
        e->drawer.drawQuads(*e->scene);
        render->endFrame();
        glFinish();
    };
    auto plainFrame = [](void* context) { static_cast<PlainQuads*>(context)->frame(); };

    double engineSeconds = 0.0;
    double plainSeconds = 0.0;
    for (auto _ : state) {
        const double engineTime = secondsOf(engineFrame, &engine);
        plainSeconds += secondsOf(plainFrame, &plain);
        engineSeconds += engineTime;
        state.SetIterationTime(engineTime);
    }
    const double frames = double(state.iterations());
    // 1024 × 768 × 20 is 15,728,640 pixels a frame; at 10 ms a frame that is about 1,573 Mpx/s.
    const double pixelsPerFrame = double(kWidth) * kHeight * kQuads;
    state.counters["engine_ms_per_frame"] = engineSeconds / frames * 1e3;
    state.counters["plain_ms_per_frame"] = plainSeconds / frames * 1e3;
    state.counters["engine_Mpx_per_s"] = pixelsPerFrame * frames / engineSeconds / 1e6;
    state.counters["plain_Mpx_per_s"] = pixelsPerFrame * frames / plainSeconds / 1e6;
    // A ratio of sums over all iterations; 1.5 means the engine needs half as much time again as
    // plain GL.
    state.counters["vs_plain"] = engineSeconds / plainSeconds;
    texture->release();
}

}  // namespace

BENCHMARK(BM_FullScreenQuads)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
