// Game sprites: creation, the update with its affectors, the ways they end and their listener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "tests/ZEVEngine/native/game/GameSprite/game_sprite_rig.h"

namespace {

class GameSpriteTest : public GameSpriteRig {
protected:
    // Adds an affector and drops the creator's reference.
    static bool give(GameSprite* g, GameSprite::Affector* affector) {
        const bool added = g->addAffector(affector);
        // A kept affector lives on through the game sprite's own reference; a refused one ends
        // here, so callers must not use it afterwards.
        affector->release();
        return added;
    }
    std::vector<std::string> log;
    RecordingListener listener;
};

TEST_F(GameSpriteTest, WithNothingToDoItEndsAtItsFirstUpdateTellsItsListenerAndGoesBack) {
    const int32_t sprites = Sprite::getNumObtained();
    // Queue -1 means the default, which is the effects queue.
    GameSprite* g = GameSprite::create(sprite(), gsOwnsSprite, &listener, -1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(queued(kEffectsQueue), 1);
    EXPECT_EQ(GameSprite::pool().numUsed(), 1u);
    // With no affector and no animation to wait for, one update ends it. The listener's list is
    // compared by pointer only, because the object is already back in the pool.
    step();
    EXPECT_EQ(listener.finished, (std::vector<GameSprite*>{g}));
    EXPECT_EQ(queued(kEffectsQueue), 0);
    EXPECT_EQ(GameSprite::pool().numUsed(), 0u);
    EXPECT_EQ(Sprite::getNumObtained(), sprites) << "the owned sprite went with it";
}

TEST_F(GameSpriteTest, AffectorsRunUntilDoneAndAFinishedOneIsReplacedByTheLastInTheSameUpdate) {
    GameSprite* g = GameSprite::create(sprite(), gsOwnsSprite, &listener, kParticlesQueue);
    // In the first update A uses its one step and C, the last, takes its place and runs before B.
    // In the second C is done and B moves up. In the third B runs out, and the game sprite ends in
    // that same update.
    ASSERT_TRUE(give(g, new StepAffector("A", 1, &log)));
    ASSERT_TRUE(give(g, new StepAffector("B", 3, &log)));
    ASSERT_TRUE(give(g, new StepAffector("C", 2, &log)));
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(g->getNumAffectors(), 2u);
    log.clear();
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B"}));
    EXPECT_TRUE(listener.finished.empty());
    step();
    EXPECT_EQ(listener.finished.size(), 1u);
    EXPECT_EQ(queued(kParticlesQueue), 0);
}

TEST_F(GameSpriteTest, AddingAnAffectorRunsItOnceAndKeepsItOnlyWhenItGoesOn) {
    GameSprite* g = GameSprite::create(sprite(), gsOwnsSprite, nullptr, -1);
    // An affector with 0 steps answers false at the update made by addAffector, so nothing is
    // stored, and the call still counts as a success.
    auto* done = new StepAffector("done", 0, &log);
    EXPECT_TRUE(g->addAffector(done));
    EXPECT_EQ(g->getNumAffectors(), 0u);
    EXPECT_EQ(done->getRefCount(), 1) << "nothing kept";
    done->release();
    for (uint32_t i = 0; i < GameSprite::kMaxAffectors; ++i) ASSERT_TRUE(give(g, new StepAffector("x", 5, nullptr)));
    EXPECT_FALSE(give(g, new StepAffector("13th", 5, nullptr)));
    EXPECT_FALSE(g->addAffector(nullptr));
    EXPECT_FALSE(g->addAffectorFromWrapper(nullptr));
    // All three refusals happen with a full list. The plain call checks for null first, while the
    // wrapper call checks for room first, so its null raises the same assert as the thirteenth
    // affector.
    EXPECT_EQ(asserts.take(), (Texts{"mAffectors.canAdd()", "affector", "mAffectors.canAdd()"}));
    g->clearAffectors();
    EXPECT_EQ(g->getNumAffectors(), 0u);
}

TEST_F(GameSpriteTest, WaitingForTheAnimationEndsOnlyWithStopAtEnd) {
    Material* frames[2] = {drawer->material(support::solidTexture(0xff0000ff)),
                           drawer->material(support::solidTexture(0x00ff00ff))};
    const int32_t storage = AnimSprite::addFramesStorage(frames, 2);
    AnimSprite* endless = AnimSprite::create(storage, 0);
    // Two frames at 10 per second make a pass of 0.2 s. The first step of 0.05 s stays within the
    // first frame; the twenty of 0.11 s add 2.2 s, eleven passes, after which the endless sprite
    // is still waited for.
    endless->setFrameRate(10);
    AnimSprite* stopping = AnimSprite::create(storage, 0);
    stopping->setFrameRate(10);
    stopping->setFlags(sfAnimStopAtEnd);
    GameSprite* waiting = GameSprite::create(endless, gsOwnsSprite | gsAnimSprite | gsWaitAnimFinish, &listener, -1);
    GameSprite* ending = GameSprite::create(stopping, gsOwnsSprite | gsAnimSprite | gsWaitAnimFinish, &listener, -1);
    ASSERT_TRUE(waiting && ending);
    step(0.05f);
    EXPECT_TRUE(listener.finished.empty());
    for (int i = 0; i < 20; ++i) step(0.11f);
    EXPECT_EQ(listener.finished, (std::vector<GameSprite*>{ending}));
    EXPECT_EQ(queued(kEffectsQueue), 1);
    GameSprite::destroy(waiting);
    EXPECT_EQ(waiting, nullptr);
    AnimSprite::removeFramesStorage(storage);
}

TEST_F(GameSpriteTest, CreationRefusalsCleanUpAnOwnedSprite) {
    const int32_t sprites = Sprite::getNumObtained();
    // An owned sprite is destroyed even when no game sprite results, so the caller has nothing to
    // clean up; the count below shows it.
    EXPECT_EQ(GameSprite::create(sprite(), gsOwnsSprite | gsAnimSprite, nullptr, -1), nullptr);
    EXPECT_EQ(asserts.take(), (Texts{"!\"Invalid sprite type!\""}));
    EXPECT_EQ(GameSprite::create(sprite(), gsOwnsSprite, nullptr, 20), nullptr) << "no queue 20";
    EXPECT_EQ(GameSprite::create(nullptr, gsOwnsSprite, nullptr, -1), nullptr);
    EXPECT_EQ(Sprite::getNumObtained(), sprites);

    Sprite* kept = sprite();
    // The end flags apply to a failed creation as well: the sprite is not owned and so survives,
    // but it is hidden.
    EXPECT_EQ(GameSprite::create(kept, gsHideSpriteAtEnd, nullptr, 20), nullptr);
    EXPECT_FALSE(kept->isVisible()) << "a sprite not owned is hidden";
    kept->destroy();

    std::vector<GameSprite*> all;
    for (uint32_t i = 0; i < GameSprite::kPoolSize; ++i) all.push_back(GameSprite::create(kept = sprite(), gsOwnsSprite, nullptr, -1));
    const std::string lines = support::logOf([&] { EXPECT_EQ(GameSprite::create(sprite(), gsOwnsSprite, nullptr, -1), nullptr); });
    EXPECT_EQ(lines, "") << "an exhausted pool is no error here";
    EXPECT_EQ(Sprite::getNumObtained(), sprites + int32_t(GameSprite::kPoolSize));
    for (GameSprite*& g : all) GameSprite::destroy(g);
    EXPECT_EQ(Sprite::getNumObtained(), sprites);
}

TEST_F(GameSpriteTest, PositionMovesTheSpriteByTheChangeOnly) {
    Sprite* s = sprite();
    s->setSize(10, 20);
    s->setPosition(5, 5);
    GameSprite* g = GameSprite::create(s, gsOwnsSprite, nullptr, -1);
    EXPECT_EQ(g->getPosition(), Vec2(10, 15));
    // The game sprite keeps its own position, set to the sprite's centre at creation: 5 + 10/2 =
    // 10 and 5 + 20/2 = 15. The move to x 20 is a change of 10, added to the sprite's 7 to give
    // 17; y does not change.
    s->setPosition(7, 5);
    g->setPosition(20, 15);
    EXPECT_EQ(s->getX(), 17.0f);
    EXPECT_EQ(s->getY(), 5.0f);
    EXPECT_EQ(g->getPosition(), Vec2(20, 15));
}

TEST_F(GameSpriteTest, DestroyNeverTellsTheListenerRemoveTellsItOnceAtTheNextUnpausedUpdate) {
    GameSprite* destroyed = GameSprite::create(sprite(), gsOwnsSprite, &listener, -1);
    give(destroyed, new StepAffector("x", 5, nullptr));
    GameSprite::destroy(destroyed);
    step();
    EXPECT_TRUE(listener.finished.empty());

    Sprite* shown = sprite();
    GameSprite* removed = GameSprite::create(shown, gsHideSpriteAtEnd, &listener, -1);
    give(removed, new StepAffector("x", 5, nullptr));
    removed->setFlag(gsPaused, true);
    // Remove lets go of the sprite and the affectors at once but leaves the object in its queue,
    // to be reported and freed by its next update. Pausing holds that update back, so removed can
    // still be read here.
    GameSprite::remove(removed);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(removed->getSprite(), nullptr);
    EXPECT_EQ(removed->getNumAffectors(), 0u);
    step();
    step();
    EXPECT_TRUE(listener.finished.empty()) << "paused: not updated";
    removed->setFlag(gsPaused, false);
    step();
    EXPECT_EQ(listener.finished, (std::vector<GameSprite*>{removed}));
    step();
    EXPECT_EQ(listener.finished.size(), 1u);
    shown->destroy();

    GameSprite* twice = GameSprite::create(sprite(), gsOwnsSprite, nullptr, -1);
    GameSprite::remove(twice);
    // The second call comes before an update has freed the object, so it is caught by the validity
    // assert and not carried out.
    GameSprite::remove(twice);
    EXPECT_EQ(asserts.take(), (Texts{"mGameSpriteIsValid"}));
}

}  // namespace
