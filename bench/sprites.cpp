// The 10,000-sprite scene through the engine's sprite pass on Mesa llvmpipe, 1024 × 768: 6,144 plain and 3,856
// one-frame animated sprites of 64 × 64 from one generated texture, linear filtering, alpha blending, seeded
// motion and rotation about their centres, each frame ending in glFinish; 1 s warm-up, 5 s counted. The same run
// measures, the same way, the fill floor: full-screen sprites of that texture adding up to the sprites' covered
// area (vs_fill_floor is the ratio), and the same moving sprites drawn by a minimal plain-GL program, one shader
// and one indexed draw call from one streamed vertex buffer (vs_plain_gl is the ratio).
// Allocations of the engine in a steady frame (operator new and zev_malloc on the drawing thread) are counted.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/2d/sprite_pass.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "bench/support/allocations.h"
#include "bench/support/thread_cpu_clock.h"
#include "tests/support/gl/gl_rig.h"

// The engine's allocator, reached through the linker's wrap of zev_malloc.
extern "C" void* __real__Z10zev_mallocj(uint32_t size);
extern "C" void* __wrap__Z10zev_mallocj(uint32_t size) {
    bench_support::allocations::count();
    return __real__Z10zev_mallocj(size);
}

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int32_t kSprites = 10000;
constexpr int32_t kSize = 64;
// Full-screen quads of the sprites' 41 Mpx.
constexpr int32_t kFillQuads = (kSprites * kSize * kSize + kWidth * kHeight / 2) / (kWidth * kHeight);
constexpr double kWarmUpSeconds = 1.0;
constexpr double kCountedSeconds = 5.0;

// Gradient colours, a checker in the blue channel and a soft alpha disc.
std::vector<uint8_t> texels() {
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            uint8_t* p = pixels.data() + (size_t(y) * kSize + size_t(x)) * 4;
            const float dx = (x + 0.5f) / kSize - 0.5f;
            const float dy = (y + 0.5f) / kSize - 0.5f;
            const float edge = std::clamp((0.5f - std::sqrt(dx * dx + dy * dy)) * 8.0f, 0.0f, 1.0f);
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 4);
            p[2] = ((x / 8 + y / 8) % 2) ? 0xff : 0x40;
            p[3] = uint8_t(edge * 255.0f);
        }
    }
    return pixels;
}

// A sprite's place, turn and motion in pixels and degrees per frame.
struct Body {
    float x, y, angle;
    float vx, vy, spin;
};

// One frame of motion: bouncing off the screen's edges, turning about the centre.
void move(Body& b) {
    b.x += b.vx;
    b.y += b.vy;
    if (b.x < -kSize || b.x > kWidth) b.vx = -b.vx;
    if (b.y < -kSize || b.y > kHeight) b.vy = -b.vy;
    b.angle = std::fmod(b.angle + b.spin, 360.0f);
}

std::vector<Body> seededBodies() {
    std::mt19937 random(20261216);
    std::uniform_real_distribution<float> across(0.0f, float(kWidth - kSize));
    std::uniform_real_distribution<float> down(0.0f, float(kHeight - kSize));
    std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
    std::vector<Body> bodies(kSprites);
    for (Body& b : bodies) {
        b.x = across(random);
        b.y = down(random);
        b.angle = speed(random) * 60.0f;
        b.vx = speed(random);
        b.vy = speed(random);
        b.spin = speed(random);
    }
    return bodies;
}

struct Mover {
    Sprite* sprite;
    Body body;
};

struct Measure {
    double msPerFrame = 0.0;
    double drawCpuMs = 0.0;  // the drawing call on this thread, per frame
    double allocsPerFrame = 0.0;
};

// Frames for the warm-up, then counted frames for the counted time. `frame(counted)` answers the CPU seconds of
// its drawing call.
template <typename Frame>
Measure timeFrames(Frame&& frame) {
    const auto warmUpEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWarmUpSeconds);
    while (std::chrono::steady_clock::now() < warmUpEnd) frame(false);
    double cpu = 0.0;
    bench_support::allocations::reset();
    int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(kCountedSeconds);
    while (std::chrono::steady_clock::now() < end) {
        cpu += frame(true);
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds / double(frames) * 1e3, cpu / double(frames) * 1e3, double(bench_support::allocations::total()) / double(frames)};
}

// The movers' sprites through the engine's frame.
Measure runEngine(support::GlRig& rig, std::vector<Mover>& movers) {
    Render* render = render::getRender();
    return timeFrames([&](bool counted) {
        for (Mover& m : movers) {
            move(m.body);
            m.sprite->setPosition(m.body.x, m.body.y);
            m.sprite->setAngle(m.body.angle);
        }
        bench_support::allocations::countOnThisThread(counted);
        rig.view().startFrame();
        render->beginFrame();
        const double start = bench_support::threadCpuSeconds();
        render->draw();
        const double cpu = bench_support::threadCpuSeconds() - start;
        render->endFrame();
        bench_support::allocations::countOnThisThread(false);
        glFinish();
        return cpu;
    });
}

// The bodies as textured quads by a minimal GLES2 program: positions and texture coordinates streamed into one
// buffer each frame, one static index buffer, one draw call, the engine's blending and filtering.
class PlainGl {
public:
    PlainGl(const std::vector<uint8_t>& pixels, const glm::mat4& projection) {
        mProgram = glCreateProgram();
        attach(GL_VERTEX_SHADER,
               "attribute vec2 position; attribute vec2 texCoord; uniform mat4 projMat; varying vec2 vTexCoord;\n"
               "void main() { gl_Position = projMat * vec4(position, 0.0, 1.0); vTexCoord = texCoord; }\n");
        attach(GL_FRAGMENT_SHADER,
               "precision mediump float; uniform sampler2D texture; varying vec2 vTexCoord;\n"
               "void main() { gl_FragColor = texture2D(texture, vTexCoord); }\n");
        glBindAttribLocation(mProgram, 0, "position");
        glBindAttribLocation(mProgram, 1, "texCoord");
        glLinkProgram(mProgram);
        GLint linked = GL_FALSE;
        glGetProgramiv(mProgram, GL_LINK_STATUS, &linked);
        mOk = linked == GL_TRUE;
        glUseProgram(mProgram);
        glUniformMatrix4fv(glGetUniformLocation(mProgram, "projMat"), 1, GL_FALSE, &projection[0][0]);
        glUniform1i(glGetUniformLocation(mProgram, "texture"), 0);

        glGenTextures(1, &mTexture);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        std::vector<uint16_t> indices;
        indices.reserve(size_t(kSprites) * 6);
        for (int32_t i = 0; i < kSprites; ++i) {
            const auto first = uint16_t(i * 4);
            for (int32_t corner : {0, 1, 2, 2, 1, 3}) indices.push_back(uint16_t(first + corner));
        }
        glGenBuffers(1, &mIndices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &mVertices);
        mQuads.resize(size_t(kSprites) * 4);
    }
    ~PlainGl() {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(1);
        glUseProgram(0);
        glDeleteBuffers(1, &mVertices);
        glDeleteBuffers(1, &mIndices);
        glDeleteTextures(1, &mTexture);
        glDeleteProgram(mProgram);
    }
    PlainGl(const PlainGl&) = delete;
    PlainGl& operator=(const PlainGl&) = delete;

    bool ok() const { return mOk; }

    void draw(const std::vector<Body>& bodies) {
        constexpr float kDegToRad = 0.017453294f;
        constexpr float h = kSize * 0.5f;
        constexpr float local[4][2] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
        constexpr float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        Vertex* out = mQuads.data();
        for (const Body& b : bodies) {
            const float cosA = std::cos(b.angle * kDegToRad);
            const float sinA = std::sin(b.angle * kDegToRad);
            for (int32_t i = 0; i < 4; ++i) {
                *out++ = {b.x + h + cosA * local[i][0] - sinA * local[i][1],
                          b.y + h + sinA * local[i][0] + cosA * local[i][1], uv[i][0], uv[i][1]};
            }
        }
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(mProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        glBindBuffer(GL_ARRAY_BUFFER, mVertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mQuads.size() * sizeof(Vertex)), mQuads.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(2 * sizeof(float)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndices);
        glDrawElements(GL_TRIANGLES, kSprites * 6, GL_UNSIGNED_SHORT, nullptr);
    }

private:
    struct Vertex {
        float x, y, u, v;
    };

    void attach(GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(mProgram, shader);
        glDeleteShader(shader);
    }

    GLuint mProgram = 0;
    GLuint mTexture = 0;
    GLuint mVertices = 0;
    GLuint mIndices = 0;
    std::vector<Vertex> mQuads;
    bool mOk = false;
};

// The bodies by the plain program into the rig's framebuffer; last in a run, as it leaves the renderer's
// cached GL state behind.
Measure runPlainGl(support::GlRig& rig, std::vector<Body> bodies, const std::vector<uint8_t>& pixels) {
    PlainGl plain(pixels, render::getRender()->getCamera2D()->getViewMatrix());
    if (!plain.ok()) return {};
    return timeFrames([&](bool) {
        for (Body& b : bodies) move(b);
        rig.view().startFrame();
        const double start = bench_support::threadCpuSeconds();
        plain.draw(bodies);
        const double cpu = bench_support::threadCpuSeconds() - start;
        glFinish();
        return cpu;
    });
}

// The batches one pass over every layer makes of the sprites as they stand.
double batchesOf(support::GlRig& rig) {
    Render* render = render::getRender();
    rig.view().startFrame();
    render->beginFrame();
    Sprite::sortZLayers();
    const glm::vec2 camera = render->getCamera2D()->getPosition();
    sprite_pass::updateVisibility(*render, INT32_MIN, INT32_MAX, int32_t(camera.x), int32_t(camera.y));
    sprite_pass::drawSprites(*render);
    const int32_t batches = sprite_pass::drawBatches(*render);
    render->endFrame();
    glFinish();
    return double(batches);
}

void BM_TenThousandSprites(benchmark::State& state) {
    EngineInitParams params{};
    std::snprintf(params.dataPath, sizeof(params.dataPath), "%s/data", ZEV_TEST_SOURCE_DIR);
    app::storeInitParams(params);
    file::init();
    {
        support::GlRig rig(kWidth, kHeight);
        if (!rig.ok()) {
            state.SkipWithError("no GL context");
            file::shutdown();
            return;
        }
        const std::vector<uint8_t> pixels = texels();
        Texture* texture = Texture::create(tfRGBA8888, kSize, kSize, 0, "bench_sprite");
        texture->updateSubImage(0, 0, kSize, kSize, pixels.data());
        Material* material = Material::create(texture, "bench_sprite");
        Material* frames[1] = {material};
        const int32_t storage = AnimSprite::addFramesStorage(frames, 1);

        for (auto _ : state) {
            std::vector<Mover> fill;
            for (int32_t i = 0; i < kFillQuads; ++i) {
                Sprite* s = Sprite::create(material, 0);
                s->setSize(kWidth, kHeight);
                fill.push_back({s, Body{}});
            }
            const Measure floor = runEngine(rig, fill);
            for (Mover& m : fill) m.sprite->destroy();

            const std::vector<Body> bodies = seededBodies();
            std::vector<Mover> movers;
            movers.reserve(kSprites);
            for (int32_t i = 0; i < kSprites; ++i) {
                Sprite* s = i < int32_t(Sprite::kPoolSize) ? Sprite::create(material, 0) : AnimSprite::create(storage, 0);
                s->setPosition(bodies[size_t(i)].x, bodies[size_t(i)].y);
                s->setAngle(bodies[size_t(i)].angle);
                movers.push_back({s, bodies[size_t(i)]});
            }
            const Measure sprites = runEngine(rig, movers);
            state.counters["batches"] = batchesOf(rig);
            for (Mover& m : movers) m.sprite->destroy();
            const Measure plain = runPlainGl(rig, bodies, pixels);
            if (plain.msPerFrame <= 0.0) state.SkipWithError("the plain GL program did not link");

            state.SetIterationTime(sprites.msPerFrame / 1e3);
            state.counters["ms_per_frame"] = sprites.msPerFrame;
            state.counters["fill_floor_ms"] = floor.msPerFrame;
            state.counters["vs_fill_floor"] = sprites.msPerFrame / floor.msPerFrame;
            state.counters["plain_gl_ms"] = plain.msPerFrame;
            state.counters["vs_plain_gl"] = sprites.msPerFrame / plain.msPerFrame;
            state.counters["draw_cpu_us_per_sprite"] = sprites.drawCpuMs * 1e3 / kSprites;
            state.counters["allocs_per_frame"] = sprites.allocsPerFrame;
            const char* lpThreads = std::getenv("LP_NUM_THREADS");
            state.counters["threads"] = lpThreads ? std::atof(lpThreads) : double(std::thread::hardware_concurrency());
        }
        AnimSprite::removeFramesStorage(storage);
        material->release();
        texture->release();
    }
    file::shutdown();
}

}  // namespace

BENCHMARK(BM_TenThousandSprites)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
