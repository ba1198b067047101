// Effects per frame: 2,048 game sprites (the game-sprite pool's capacity), each running a pooled position and a
// pooled alpha affector with an endless window, updated through their queue on Mesa llvmpipe; 1 s warm-up, 3 s
// counted (stepped_s: the game time one game sprite ran). The same run times taking and giving back affector
// storage from its pool against zev_malloc and zev_free of the same size (each with construction and
// destruction); vs_zev_malloc is the ratio (goal <= 0.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/game/GameSprite/GameSprite.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "sources/gameplay/effects/affector_buffer.h"
#include "sources/gameplay/effects/value_affectors.h"
#include "tests/support/gl/gl_rig.h"

namespace {

using Clock = std::chrono::steady_clock;
// Creating the queue, making the sprites, reading the queue and clearing it must all use this one
// number, or the sprites would not be in the queue that is measured.
constexpr int32_t kQueue = 12;
constexpr int32_t kGameSprites = int32_t(GameSprite::kPoolSize);
constexpr int32_t kStorageRounds = 1000;
constexpr float kInf = std::numeric_limits<float>::infinity();

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Milliseconds per frame of the effects queue over `seconds` after a warm-up.
double msPerFrame(double warmUp, double seconds) {
    // The step passed to the queue is a fixed 1/60 s however long the frame really took, so game
    // time and wall time drift apart.
    const auto warm = Clock::now();
    while (secondsSince(warm) < warmUp) vary::update(1.0f / 60.0f);
    int64_t frames = 0;
    const auto start = Clock::now();
    // The duration must be above zero, so that at least one frame is counted for the division
    // below. The clock is read again after the last frame, so a frame that overruns the limit is
    // counted with its full time: 3,000 frames in 3.0 s give 1 ms.
    while (secondsSince(start) < seconds) {
        vary::update(1.0f / 60.0f);
        ++frames;
    }
    return secondsSince(start) * 1e3 / double(frames);
}

// Nanoseconds per take-and-give-back of `batch` affectors at a time.
template <class Take, class Give>
double nsPerStorage(Take take, Give give) {
    // All 256 are taken before the first is given back, so the storage has to serve many live
    // objects and not one slot over and over. The vector is allocated before the clock starts.
    std::vector<AlphaAffector*> live(256);
    const auto start = Clock::now();
    for (int32_t round = 0; round < kStorageRounds; ++round) {
        for (AlphaAffector*& a : live) a = take();
        for (AlphaAffector* a : live) give(a);
    }
    // One take and its give-back count as one: 1,000 rounds of 256 make 256,000 pairs, so 25.6 ms
    // in total gives 100 ns.
    return secondsSince(start) * 1e9 / double(kStorageRounds * int64_t(live.size()));
}

void BM_PooledAffectors(benchmark::State& state) {
    EngineInitParams params{};
    std::snprintf(params.dataPath, sizeof(params.dataPath), "%s/data", ZEV_TEST_SOURCE_DIR);
    app::storeInitParams(params);
    file::init();
    vary::init();
    {
        // The inner block makes the rig, and with it the GL context, outlive the texture and
        // material released at the block's end, yet go before the modules shut down.
        support::GlRig rig(64, 64);
        // The return skips the shutdowns at the end of the function, so the two modules started so
        // far are shut down here.
        if (!rig.ok()) {
            state.SkipWithError("no GL context");
            vary::shutdown();
            file::shutdown();
            return;
        }
        // The queue exists before GameSprite::init gets its number, and it is destroyed only after
        // GameSprite::shutdown.
        vary::createQueue(kQueue, {6144, 0.0f, 1.0f, "VARY_GAME_EFFECTS_QUEUE"});
        GameSprite::init(kQueue);
        affector_buffer::createAll();
        Texture* texture = Texture::create(tfRGBA8888, 4, 4, 0xffffffffu, "bench_effect");
        Material* material = Material::create(texture, "bench_effect");
        for (auto _ : state) {
            for (int32_t i = 0; i < kGameSprites; ++i) {
                GameSprite* g = GameSprite::create(Sprite::create(material, 0), gsOwnsSprite, nullptr, kQueue);
                // The end points differ from sprite to sprite: i = 1500 moves to (500, 500).
                GameSprite::Affector* move =
                    affector_buffer::make<PositionAffector>(Vec2(0, 0), Vec2(float(i % 1000), 500), 0.0f, kInf);
                GameSprite::Affector* fade = affector_buffer::make<AlphaAffector>(0.0f, kInf, 1.0f, 0.0f);
                g->addAffector(move);
                g->addAffector(fade);
                // Gives up the reference that make returned. This has to follow addAffector, since
                // until then it is the one that keeps the affector alive.
                move->release();
                fade->release();
            }
            int32_t running = 0;
            Vary** queued = vary::getQueueObjects(kQueue, running);
            const auto* first = static_cast<const GameSprite*>(queued[0]);
            const double frame = msPerFrame(1.0, 3.0);
            // Read after the timed frames and before the queue is cleared, while the sprite is
            // still there. It includes the warm-up's steps too.
            state.counters["stepped_s"] = first->getElapsedTime();
            vary::clearQueue(kQueue);

            const double pooled = nsPerStorage([] { return affector_buffer::make<AlphaAffector>(0.0f, 1.0f, 0.0f, 1.0f); },
                                               [](AlphaAffector* a) { a->release(); });
            // Uses the same constructor arguments as the pooled case. The object is placed into
            // memory from zev_malloc, so a plain delete would not match: the destructor is called
            // by hand, then zev_free.
            const double heap = nsPerStorage(
                [] { return new (zev_malloc(sizeof(AlphaAffector))) AlphaAffector(0.0f, 1.0f, 0.0f, 1.0f); },
                [](AlphaAffector* a) {
                    a->~AlphaAffector();
                    zev_free(a);
                });
            // The library expects seconds and frame is in milliseconds. The reported time is
            // therefore one frame, not the seconds spent measuring it.
            state.SetIterationTime(frame / 1e3);
            state.counters["game_sprites"] = running;
            state.counters["ms_per_frame"] = frame;
            state.counters["us_per_game_sprite"] = frame * 1e3 / kGameSprites;
            state.counters["pool_ns"] = pooled;
            state.counters["zev_malloc_ns"] = heap;
            state.counters["vs_zev_malloc"] = pooled / heap;
        }
        // The sprites that draw with the material went with clearQueue, so the material can go
        // now, and then the texture it was made from.
        material->release();
        texture->release();
        affector_buffer::destroyAll();
        GameSprite::shutdown();
        vary::destroyQueue(kQueue);
    }
    vary::shutdown();
    file::shutdown();
}

// One iteration is enough because msPerFrame loops for seconds by itself. Left to choose, the
// library would see only the few milliseconds set by hand and repeat the whole measurement many
// times.
BENCHMARK(BM_PooledAffectors)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
