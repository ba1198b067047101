#pragma once

#include <string>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/game/GameSprite/GameSprite.h"
#include "tests/support/gl/sprite_scene.h"

// An affector that runs a number of non-zero steps and writes its name into a shared log at each update.
class StepAffector : public GameSprite::Affector {
public:
    StepAffector(std::string name, int32_t steps, std::vector<std::string>* log)
        : mName(std::move(name)), mSteps(steps), mLog(log) {}
    bool update(GameSprite*, float dt) override {
        if (mLog && dt > 0.0f) mLog->push_back(mName);
        if (dt > 0.0f) --mSteps;
        return mSteps > 0;
    }
    Affector* clone() const override { return new StepAffector(mName, mSteps, mLog); }

private:
    std::string mName;
    int32_t mSteps;
    std::vector<std::string>* mLog;
};

class RecordingListener : public GameSprite::Listener {
public:
    void onGameSpriteFinish(GameSprite* gameSprite) override { finished.push_back(gameSprite); }
    std::vector<GameSprite*> finished;
};

// The renderer and the update queues with the game effects queue (12) and the particles queue (15) made as the
// game root makes them, and game sprites started on queue 12.
class GameSpriteRig : public support::SpriteRig {
protected:
    static constexpr int32_t kEffectsQueue = 12;
    static constexpr int32_t kParticlesQueue = 15;

    explicit GameSpriteRig(const char* through = "vary::init") : SpriteRig(64, 64, through) {}
    void SetUp() override {
        SpriteRig::SetUp();
        ASSERT_TRUE(vary::createQueue(kEffectsQueue, {6144, 0.0f, 1.0f, "VARY_GAME_EFFECTS_QUEUE"}));
        ASSERT_TRUE(vary::createQueue(kParticlesQueue, {6144, 0.0f, 1.0f, "VARY_PARTICLES_QUEUE"}));
        GameSprite::init(kEffectsQueue);
    }
    void TearDown() override {
        vary::clearQueue(kEffectsQueue);
        vary::clearQueue(kParticlesQueue);
        GameSprite::shutdown();
        vary::destroyQueue(kEffectsQueue);
        vary::destroyQueue(kParticlesQueue);
        SpriteRig::TearDown();
    }
    Sprite* sprite(uint32_t rgba = 0xff0000ff) { return Sprite::create(drawer->material(support::solidTexture(rgba)), 0); }
    static int32_t queued(int32_t queue) {
        int32_t count = 0;
        vary::getQueueObjects(queue, count);
        return count;
    }
    static void step(float dt = 0.1f) { vary::update(dt); }
};
