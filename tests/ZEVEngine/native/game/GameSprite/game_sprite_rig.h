#pragma once

#include <string>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/game/GameSprite/GameSprite.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/root/root.h"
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

// The renderer, the game root's update queues (the game effects queue 12 and the particles queue 15 among them)
// and game sprites on queue 12, each started and stopped by the root's own steps.
class GameSpriteRig : public support::SpriteRig {
protected:
    static constexpr int32_t kEffectsQueue = game_queues::kEffectsQueue;
    static constexpr int32_t kParticlesQueue = game_queues::kParticlesQueue;

    explicit GameSpriteRig(const char* through = "vary::init") : SpriteRig(64, 64, through) {}
    void SetUp() override {
        SpriteRig::SetUp();
        for (const char* step : {"create queues", "GameSprite::init"}) ASSERT_TRUE(root::testing::runStep(step)) << step;
    }
    void TearDown() override {
        for (const char* step : {"empty effect queues", "GameSprite::shutdown", "destroy queues"})
            EXPECT_TRUE(root::testing::runStep(step)) << step;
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
