// The music manager over the engine's music on the loopback rig.
#include <gtest/gtest.h>

#include "ZEVEngine/native/media/music/music.h"
#include "sources/tools/musicManager.h"
#include "tests/support/audio/sound_rig.h"
#include "tests/support/audio/wav_fixtures.h"

namespace {

// Plays short tracks through the music manager and counts the live sound sources to tell a
// restart, a cross-fade and a refusal apart. The fixture writes the tracks first, starts the music
// before the manager that uses it, and shuts both down in reverse. Time passes only through run,
// which renders audio and steps the engine by the same amount.
class MusicManagerTest : public support::SoundRig {
protected:
    void SetUp() override {
        SoundRig::SetUp();
        activate();
        writeData("media/music/theme.wav", support::fixtureBytes("pcm16_stereo.wav"));
        writeData("media/music/battle.wav", support::fixtureBytes("ima_stereo.wav"));
        music::init();
        musicManager::init();
    }
    void TearDown() override {
        musicManager::shutdown();
        music::shutdown();
        SoundRig::TearDown();
    }
    void run(float seconds) {
        // Adding 0.5 rounds to the nearest step, so a float quotient just under 20 for 1.0 s still
        // gives 20 steps.
        for (int i = 0; i < int(seconds / 0.05f + 0.5f); ++i) {
            // A twentieth of the sample rate is 0.05 s of sound, matching the frame step below.
            mLoopback->render(support::AudioLoopback::kRate / 20);
            frame(0.05f);
        }
    }
};

TEST_F(MusicManagerTest, TheSameTrackTwiceIsNotRestartedOrFadedAgain) {
    musicManager::playTrack("theme.wav", true);
    EXPECT_STREQ(musicManager::getCurrentTrack(), "media/music/theme.wav");
    run(1.0f);
    ASSERT_EQ(manager().getNumSources(), 1u);
    musicManager::playTrack("theme.wav", true);
    EXPECT_EQ(manager().getNumSources(), 1u);
    musicManager::playTrack("battle.wav", true);
    EXPECT_EQ(manager().getNumSources(), 2u);  // a cross-fade of 0.5 s
    // 0.6 s outlasts the fade, so the old track's source is gone.
    run(0.6f);
    EXPECT_EQ(manager().getNumSources(), 1u);
    EXPECT_STREQ(musicManager::getCurrentTrack(), "media/music/battle.wav");
}

TEST_F(MusicManagerTest, ARefusedTrackIsTriedAgainNextTime) {
    musicManager::playTrack("theme.wav", true);
    // The file does not exist yet, so the theme stays current and the refused name is not
    // remembered as playing.
    musicManager::playTrack("later.wav", true);
    EXPECT_STREQ(musicManager::getCurrentTrack(), "media/music/theme.wav");
    writeData("media/music/later.wav", support::fixtureBytes("pcm16_mono.wav"));
    musicManager::playTrack("later.wav", true);
    EXPECT_STREQ(musicManager::getCurrentTrack(), "media/music/later.wav");
}

TEST_F(MusicManagerTest, AfterStopTheCurrentTrackDoesNothingAndAnotherPlays) {
    musicManager::playTrack("theme.wav", true);
    run(0.6f);
    musicManager::stop();
    EXPECT_EQ(musicManager::getVolume(), 0.0f);
    EXPECT_EQ(manager().getNumSources(), 0u);
    musicManager::setVolume(1.0f);  // the remembered track comes back
    EXPECT_EQ(manager().getNumSources(), 1u);
    musicManager::stop();
    // Asking for the remembered track does not undo a stop; raising the volume does.
    musicManager::playTrack("theme.wav", true);
    EXPECT_EQ(manager().getNumSources(), 0u);
    musicManager::setVolume(0.5f);
    musicManager::playTrack("battle.wav", false);
    EXPECT_STREQ(musicManager::getCurrentTrack(), "media/music/battle.wav");
    // The theme may still be fading out beside the new track, so the count is only bounded from
    // below.
    EXPECT_GE(manager().getNumSources(), 1u);
}

}  // namespace
