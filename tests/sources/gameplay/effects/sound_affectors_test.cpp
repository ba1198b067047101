// Speed and volume affectors on game sounds played through OpenAL Soft's loopback device.
#include <gtest/gtest.h>

#include <vector>

#include "ZEVEngine/native/game/GameSound/single/GameSoundSingle.h"
#include "ZEVEngine/native/media/sound/SoundSource.h"
#include "sources/gameplay/effects/sound_affectors.h"
#include "tests/ZEVEngine/native/game/GameSound/game_sound_rig.h"

namespace {

// Drives the affectors in fixed steps and reads the results from the game sound or from the source
// that plays it.
class SoundAffectorTest : public GameSoundRig {
protected:
    void SetUp() override {
        GameSoundRig::SetUp();
        ASSERT_TRUE(load(entry("long", str("single", "sounds/long")), ""));
    }
    // The cast is unchecked. It holds because SetUp loads "long" as a single sound, so a test that
    // adds another kind of sound must not use it.
    static SoundSource* sourceOf(GameSound* sound) { return static_cast<GameSoundSingle*>(sound)->getSource(); }
    // One update of the sounds with the device rendering the same time.
    void step(float seconds) {
        mLoopback->render(int(support::AudioLoopback::kRate * seconds));
        GameSound::updateAll(seconds);
    }
    // The sound takes its own reference, so the creator's is dropped and the affector then lives
    // as long as the sound keeps it.
    static void give(GameSound* sound, GameSound::Affector* affector) {
        EXPECT_TRUE(sound->addAffector(affector));
        affector->release();
    }
};

TEST_F(SoundAffectorTest, AFadeOutEndsItsSoundInTheUpdateThatReachesItsEnd) {
    recordPointers(EVENT_GAME_SOUND_FINISHED);
    GameSound* sound = GameSound::create("long", nullptr);
    ASSERT_NE(sound, nullptr);
    // Over 0.4 s the volume falls from 1 to 0, which is 0.25 for each step of 0.1 s.
    give(sound, new VolumeAffector(0.0f, 0.4f, 1.0f, 0.0f));
    sound->setStopWithAffectors(true);
    ASSERT_TRUE(sound->play());
    sound->release();  // the active list holds the last reference
    std::vector<float> volumes;
    for (int i = 0; i < 3; ++i) {
        step(0.1f);
        volumes.push_back(sourceOf(sound)->getVolume());
    }
    EXPECT_NEAR(volumes[0], 0.75f, 1e-5f);
    EXPECT_NEAR(volumes[1], 0.5f, 1e-5f);
    EXPECT_NEAR(volumes[2], 0.25f, 1e-5f);
    EXPECT_TRUE(posted(EVENT_GAME_SOUND_FINISHED).empty());
    // This step reaches 0.4 s. The affector ends, and the sound stops and reports it in the same
    // update. The sound pointer is not used after this, since the last reference may be gone.
    step(0.1f);
    EXPECT_EQ(posted(EVENT_GAME_SOUND_FINISHED).size(), 1u);
    EXPECT_EQ(GameSound::getNumActive(), 0u);
}

TEST_F(SoundAffectorTest, APausedSoundsAffectorsWaitAndALaterBeginLeavesTheSpeedAlone) {
    GameSound* sound = GameSound::create("long", nullptr);
    ASSERT_NE(sound, nullptr);
    // The speed window covers seconds 1 to 2 and the fade seconds 0 to 1, so the speed must stay
    // untouched while the fade runs.
    give(sound, new SpeedAffector(1.0f, 2.0f, 1.0f, 2.0f));
    give(sound, new VolumeAffector(0.0f, 1.0f, 1.0f, 0.0f));
    ASSERT_TRUE(sound->play());
    step(0.5f);
    EXPECT_NEAR(sound->getVolume(), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(sound->getSpeed(), 1.0f);
    ASSERT_TRUE(sound->setPaused(true));
    // The two paused steps add up to 1 s, enough to finish the fade if its time were still
    // running.
    step(0.5f);
    step(0.5f);
    EXPECT_NEAR(sound->getVolume(), 0.5f, 1e-5f) << "the fade waited";
    ASSERT_TRUE(sound->setPaused(false));
    step(0.5f);
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.0f);
    EXPECT_NEAR(sound->getSpeed(), 1.0f, 1e-5f) << "time 1.0: the speed window just begins";
    EXPECT_NEAR(sourceOf(sound)->getPitch(), 1.0f, 1e-5f);
    step(0.5f);
    // At time 1.5 the speed is halfway from 1 to 2. The finished fade has been removed, which
    // leaves one affector.
    EXPECT_NEAR(sound->getSpeed(), 1.5f, 1e-5f);
    EXPECT_NEAR(sourceOf(sound)->getPitch(), 1.5f, 1e-5f);
    EXPECT_EQ(sound->getNumAffectors(), 1u);
    sound->stop();
    sound->release();
}

TEST_F(SoundAffectorTest, AClonedSoundAffectorKeepsItsTime) {
    GameSound* sound = GameSound::create("long", nullptr);
    ASSERT_NE(sound, nullptr);
    auto* fade = new VolumeAffector(0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_TRUE(fade->update(sound, 0.5f));
    GameSound::Affector* copy = fade->clone();
    fade->release();
    // The clone starts from 0.5 s, so 0.25 s more gives 1 - 0.75 = 0.25. A clone starting at zero
    // would give 0.75. The original is already released, so the copy cannot lean on it.
    EXPECT_TRUE(copy->update(sound, 0.25f));
    EXPECT_NEAR(sound->getVolume(), 0.25f, 1e-5f);
    // Reaching 1.0 s makes update return false, but the end volume is still applied.
    EXPECT_FALSE(copy->update(sound, 0.25f));
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.0f);
    copy->release();
    sound->release();
}

}  // namespace
