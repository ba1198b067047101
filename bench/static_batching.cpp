// A base-like scene of 6,000 static sprites (10 textures of 32 × 32, 3 layers, spread over 1024 × 768) on Mesa
// llvmpipe, drawn once with static batching and once one by one in the same run: the renderer's CPU time per steady
// frame (Render::draw, thread CPU clock, 200 frames after 20 warm-up frames), and a rebuild after moving one sprite
// against a rebuild after moving all (means of 20). vs_unbatched (goal ≤ 0.2) and one_vs_all are the ratios.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/2d/static_batching.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "bench/support/thread_cpu_clock.h"
#include "tests/support/gl/gl_rig.h"

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int32_t kSprites = 6000;
constexpr int32_t kTextures = 10;
constexpr int32_t kLayers = 3;
constexpr int32_t kSize = 32;
constexpr int32_t kWarmUpFrames = 20;
constexpr int32_t kCountedFrames = 200;

double cpuMs() { return bench_support::threadCpuSeconds() * 1e3; }

// Renderer CPU per frame: begin (which rebuilds changed batches), draw, end; the GPU is waited for outside.
double drawCpuMsPerFrame(support::GlRig& rig) {
    Render* render = render::getRender();
    double total = 0.0;
    for (int32_t frame = 0; frame < kWarmUpFrames + kCountedFrames; ++frame) {
        rig.startFrame();
        const double start = cpuMs();
        render->beginFrame();
        render->draw();
        render->endFrame();
        if (frame >= kWarmUpFrames) total += cpuMs() - start;
        glFinish();
        rig.finishFrame();
    }
    return total / kCountedFrames;
}

// Mean over kRebuilds rebuilds, each after moving the sprites by one point.
constexpr int32_t kRebuilds = 20;

double rebuildMs(const std::vector<Sprite*>& moved) {
    double total = 0.0;
    for (int32_t i = 0; i < kRebuilds; ++i) {
        const float dx = i % 2 ? -1.0f : 1.0f;
        for (Sprite* s : moved) s->setPosition(s->getX() + dx, s->getY());
        const double start = cpuMs();
        staticBatching::rebuild();
        total += cpuMs() - start;
    }
    return total / kRebuilds;
}

void BM_StaticBatchingBaseScene(benchmark::State& state) {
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
        std::vector<Texture*> textures;
        std::vector<Material*> materials;
        for (int32_t t = 0; t < kTextures; ++t) {
            const std::string name = "bench_static_" + std::to_string(t);
            std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4, uint8_t(40 + 20 * t));
            Texture* texture = Texture::create(tfRGBA8888, kSize, kSize, 0, name.c_str());
            texture->updateSubImage(0, 0, kSize, kSize, pixels.data());
            textures.push_back(texture);
            materials.push_back(Material::create(texture, name.c_str()));
        }
        for (auto _ : state) {
            std::mt19937 random(20261216);
            std::uniform_real_distribution<float> across(0.0f, float(kWidth - kSize));
            std::uniform_real_distribution<float> down(0.0f, float(kHeight - kSize));
            std::vector<Sprite*> sprites;
            for (int32_t i = 0; i < kSprites; ++i) {
                Sprite* s = Sprite::create(materials[size_t(i % kTextures)], (i / kTextures) % kLayers);
                s->setPosition(across(random), down(random));
                sprites.push_back(s);
            }
            const double unbatched = drawCpuMsPerFrame(rig);
            for (Sprite* s : sprites) s->setSBatchingEnabled(true);
            const double batched = drawCpuMsPerFrame(rig);
            const double one = rebuildMs({sprites[kSprites / 2]});
            const double all = rebuildMs(sprites);
            const int32_t batches = staticBatching::getNumBatches();
            for (Sprite* s : sprites) s->destroy();
            staticBatching::rebuild();

            state.SetIterationTime(batched / 1e3);
            state.counters["batched_cpu_ms"] = batched;
            state.counters["unbatched_cpu_ms"] = unbatched;
            state.counters["vs_unbatched"] = batched / unbatched;
            state.counters["rebuild_one_ms"] = one;
            state.counters["rebuild_all_ms"] = all;
            state.counters["one_vs_all"] = one / all;
            state.counters["batches"] = batches;
        }
        for (Material* m : materials) m->release();
        for (Texture* t : textures) t->release();
    }
    file::shutdown();
}

}  // namespace

BENCHMARK(BM_StaticBatchingBaseScene)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
