// The 10,000-sprite scene through the engine's sprite pass on Mesa llvmpipe, 1024 × 768: 6,144 plain and 3,856
// one-frame animated sprites of 64 × 64 from one generated texture, linear filtering, alpha blending, seeded
// motion and rotation about their centres, each frame ending in glFinish; 1 s warm-up, 5 s counted. The same run
// measures the fill floor, 20 full-screen sprites of that texture, the same way; vs_fill_floor is the ratio.
// Allocations of the engine in a steady frame (operator new and zev_malloc on the drawing thread) are counted.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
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
#include "tests/support/gl/gl_rig.h"

namespace {

thread_local bool tCounting = false;
std::atomic<uint64_t> gAllocations{0};

void countAllocation() {
    if (tCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void* operator new(size_t size) {
    countAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

// The engine's allocator, reached through the linker's wrap of zev_malloc.
extern "C" void* __real__Z10zev_mallocj(uint32_t size);
extern "C" void* __wrap__Z10zev_mallocj(uint32_t size) {
    countAllocation();
    return __real__Z10zev_mallocj(size);
}

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int32_t kSprites = 10000;
constexpr int32_t kSize = 64;
constexpr int32_t kFillQuads = 20;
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

struct Mover {
    Sprite* sprite;
    float vx, vy, spin;
};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Measure {
    double msPerFrame = 0.0;
    double drawCpuMs = 0.0;  // Render::draw on this thread, per frame
    double allocsPerFrame = 0.0;
};

// Frames for the warm-up, then counted frames for the counted time.
Measure run(support::GlRig& rig, std::vector<Mover>& movers) {
    Render* render = render::getRender();
    auto frame = [&](bool counted, double& cpu) {
        for (Mover& m : movers) {
            Sprite* s = m.sprite;
            float x = s->getX() + m.vx;
            float y = s->getY() + m.vy;
            if (x < -kSize || x > kWidth) m.vx = -m.vx;
            if (y < -kSize || y > kHeight) m.vy = -m.vy;
            s->setPosition(x, y);
            s->setAngle(std::fmod(s->getAngle() + m.spin, 360.0f));
        }
        tCounting = counted;
        rig.view().startFrame();
        render->beginFrame();
        const double start = threadCpuSeconds();
        render->draw();
        cpu += threadCpuSeconds() - start;
        render->endFrame();
        tCounting = false;
        glFinish();
    };
    double cpu = 0.0;
    const auto warmUpEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWarmUpSeconds);
    while (std::chrono::steady_clock::now() < warmUpEnd) frame(false, cpu);
    cpu = 0.0;
    gAllocations = 0;
    int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(kCountedSeconds);
    while (std::chrono::steady_clock::now() < end) {
        frame(true, cpu);
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds / double(frames) * 1e3, cpu / double(frames) * 1e3, double(gAllocations) / double(frames)};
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
                fill.push_back({s, 0, 0, 0});
            }
            const Measure floor = run(rig, fill);
            for (Mover& m : fill) m.sprite->destroy();

            std::mt19937 random(20261216);
            std::uniform_real_distribution<float> across(0.0f, float(kWidth - kSize));
            std::uniform_real_distribution<float> down(0.0f, float(kHeight - kSize));
            std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
            std::vector<Mover> movers;
            movers.reserve(kSprites);
            for (int32_t i = 0; i < kSprites; ++i) {
                Sprite* s = i < int32_t(Sprite::kPoolSize) ? Sprite::create(material, 0) : AnimSprite::create(storage, 0);
                s->setPosition(across(random), down(random));
                s->setAngle(speed(random) * 60.0f);
                movers.push_back({s, speed(random), speed(random), speed(random)});
            }
            const Measure sprites = run(rig, movers);
            state.counters["batches"] = batchesOf(rig);
            for (Mover& m : movers) m.sprite->destroy();

            state.SetIterationTime(sprites.msPerFrame / 1e3);
            state.counters["ms_per_frame"] = sprites.msPerFrame;
            state.counters["fill_floor_ms"] = floor.msPerFrame;
            state.counters["vs_fill_floor"] = sprites.msPerFrame / floor.msPerFrame;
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
