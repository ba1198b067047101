// The Metal stand-in against Mesa llvmpipe on the same scene, each with the same number of threads: 1,000 and
// 10,000 sprite-sized (48 x 48) alpha-blended textured quads at 1024 x 768 through the engine's renderer and
// Mesh::drawVertices. Each frame ends when its pixels are done (glFinish; the command buffer's commit).
// vs_llvmpipe is Metal time over llvmpipe time; the goal is 3 or less.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "frameworks/Metal/MTLDevice.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/scene.h"
#include "tests/support/metal/metal_rig.h"

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr float kSpriteSize = 48.0f;
constexpr uint32_t kTextureSize = 64;
constexpr int32_t kGLFrames = 20;

// Threads of both rasterisers: $ZEV_BENCH_THREADS, else 4. llvmpipe reads its count when its first context is
// made, so this runs before any.
uint32_t rasterThreads() {
    static const uint32_t threads = [] {
        const char* text = std::getenv("ZEV_BENCH_THREADS");
        const long n = text ? std::strtol(text, nullptr, 10) : 4;
        const uint32_t chosen = n > 0 && n <= 64 ? uint32_t(n) : 4;
        setenv("LP_NUM_THREADS", std::to_string(chosen).c_str(), 1);
        mtl::setRasterThreads(chosen);
        return chosen;
    }();
    return threads;
}

support::Scene spriteScene(int32_t count) {
    support::Scene scene{"sprites", {}};
    std::vector<uint8_t> pixels(size_t(kTextureSize) * kTextureSize * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = uint8_t(i / 4 % kTextureSize * 4);
        pixels[i + 1] = uint8_t(i / 4 / kTextureSize * 4);
        pixels[i + 2] = 0x80;
        pixels[i + 3] = (i / 4) % 3 ? 0xff : 0x60;
    }
    scene.textures.push_back({"bench_sprite", tfRGBA8888, kTextureSize, kTextureSize, pixels});
    uint32_t seed = 7;
    auto next = [&seed](float range) {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24) * range;
    };
    for (int32_t i = 0; i < count; ++i) {
        scene.quads.push_back({next(kWidth - kSpriteSize), next(kHeight - kSpriteSize), kSpriteSize, kSpriteSize,
                               0xffffffff, bmNormal, 0xffffffff, "bench_sprite"});
    }
    return scene;
}

double msOf(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One frame of the scene on the rig's renderer; finish makes sure its pixels are done.
template <class Finish>
double frameMs(support::RenderRig& rig, support::SceneDrawer& drawer, const support::Scene& scene, Finish finish) {
    Render* render = render::getRender();
    const auto start = std::chrono::steady_clock::now();
    rig.startFrame();
    render->beginFrame();
    render->draw();
    drawer.drawQuads(scene);
    render->endFrame();
    finish();
    rig.finishFrame();
    return msOf(start);
}

// The scene's textures for the frames to come; released by the caller.
std::vector<Texture*> makeTextures(const support::Scene& scene) {
    std::vector<Texture*> made;
    for (const support::SceneTexture& texture : scene.textures) {
        Texture* created = createTexture(texture.name.c_str());
        created->createImpl(texture.format, texture.width, texture.height, texture.pixels.data(),
                            uint32_t(texture.pixels.size()));
        made.push_back(addTexture(created));
    }
    return made;
}

double llvmpipeMsPerFrame(const support::Scene& scene) {
    support::GlRig rig(kWidth, kHeight);
    if (!rig.ok()) return 0.0;
    std::vector<Texture*> textures = makeTextures(scene);
    double total = 0.0;
    {
        support::SceneDrawer drawer;
        frameMs(rig, drawer, scene, [] { glFinish(); });
        for (int32_t i = 0; i < kGLFrames; ++i) total += frameMs(rig, drawer, scene, [] { glFinish(); });
    }
    for (Texture* texture : textures) texture->release();
    return total / kGLFrames;
}

void BM_SpritesMetalVsLlvmpipe(benchmark::State& state) {
    const uint32_t threads = rasterThreads();
    const support::Scene scene = spriteScene(int32_t(state.range(0)));
    const double glMs = llvmpipeMsPerFrame(scene);
    support::MetalRig rig(kWidth, kHeight);
    if (!rig.ok() || glMs <= 0.0) {
        state.SkipWithError("no renderer");
        return;
    }
    std::vector<Texture*> textures = makeTextures(scene);
    double metalTotal = 0.0;
    {
        support::SceneDrawer drawer;
        frameMs(rig, drawer, scene, [] {});
        for (auto _ : state) {
            const double ms = frameMs(rig, drawer, scene, [] {});
            metalTotal += ms;
            state.SetIterationTime(ms / 1e3);
        }
    }
    for (Texture* texture : textures) texture->release();
    const double metalMs = metalTotal / double(state.iterations());
    const double mpx = double(state.range(0)) * kSpriteSize * kSpriteSize / 1e6;
    state.counters["threads"] = threads;
    state.counters["metal_ms_per_frame"] = metalMs;
    state.counters["llvmpipe_ms_per_frame"] = glMs;
    state.counters["metal_Mpx_per_s"] = mpx / (metalMs / 1e3);
    state.counters["llvmpipe_Mpx_per_s"] = mpx / (glMs / 1e3);
    state.counters["vs_llvmpipe"] = metalMs / glMs;
}

}  // namespace

BENCHMARK(BM_SpritesMetalVsLlvmpipe)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
