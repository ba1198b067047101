// Music on the loopback rig: cross-fades heard in the rendered amplitude of each track's own channel, the
// silence timer, pause, inactivity and the finish event.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ZEVEngine/native/media/music/music.h"
#include "tests/support/audio/sound_rig.h"
#include "tests/support/audio/wav_fixtures.h"

namespace {

using support::AudioLoopback;
using support::peak;

// A stereo track whose tone (peak 0.5) is only in the given channel.
std::string toneTrack(uint32_t channel, float seconds) {
    const uint32_t frames = uint32_t(seconds * 44100);
    // Two interleaved samples per frame, all zero at first, so the channel that isn't asked for
    // stays silent.
    std::vector<int16_t> samples(size_t(frames) * 2, 0);
    // At 441 Hz and 44100 frames a second one cycle is 100 frames; the crest at frame 25 is 16384
    // of 32768, the 0.5 that expectLevels scales.
    for (uint32_t f = 0; f < frames; ++f)
        samples[size_t(f) * 2 + channel] = int16_t(16384.0 * std::sin(2 * M_PI * 441.0 * f / 44100.0));
    return support::makeWav(1, 2, 44100, 16, 4, support::int16Bytes(samples));
}

constexpr uint32_t kLeft = 0;
constexpr uint32_t kRight = 1;

// Each track sounds in one channel, so a left and a right track can fade at the same time and
// still be measured apart.
class MusicTest : public support::SoundRig {
protected:
    void SetUp() override {
        SoundRig::SetUp();
        activate();
        writeData("media/music/left.wav", toneTrack(kLeft, 6.0f));
        writeData("media/music/right.wav", toneTrack(kRight, 6.0f));
        writeData("media/music/left2.wav", toneTrack(kLeft, 6.0f));
        writeData("media/music/short.wav", toneTrack(kRight, 0.6f));
        music::init();
    }
    void TearDown() override {
        music::shutdown();
        SoundRig::TearDown();
    }
    // Frames of queue 0 for `seconds`, rendering 0.05 s before each; answers what the last 0.05 s sounded like.
    std::vector<float> run(float seconds) {
        std::vector<float> last;
        // Adding 0.5 rounds to the nearest count of steps, so a quotient just under a whole number
        // doesn't lose one: 0.15 s gives 3 steps and 4.9 s gives 98.
        for (int i = 0; i < int(seconds / 0.05f + 0.5f); ++i) {
            // Sound is rendered before the frame, so a gain set by the last frame is first heard
            // in the next listen().
            last = mLoopback->render(AudioLoopback::kRate / 20);
            frame(0.05f);
        }
        return last;
    }
    // The peak of each channel over the next 0.05 s, rendered without a frame of the queue.
    std::pair<float, float> listen() {
        // Only the audio moves on here; no queue time passes, so a fade stays at the level where
        // the last run() left it.
        const std::vector<float> out = mLoopback->render(AudioLoopback::kRate / 20);
        const uint32_t frames = AudioLoopback::kRate / 20;
        // Skip the first 10 ms: gain changes glide in over a few milliseconds.
        return {peak(out, kLeft, frames / 5, frames), peak(out, kRight, frames / 5, frames)};
    }
    // left and right are shares of the tone's 0.5 peak: a level of 0.25 must be heard as 0.125,
    // give or take 0.01.
    static void expectLevels(std::pair<float, float> heard, float left, float right) {
        EXPECT_NEAR(heard.first, 0.5f * left, 0.01f) << "left";
        EXPECT_NEAR(heard.second, 0.5f * right, 0.01f) << "right";
    }
};

TEST_F(MusicTest, PlayingTheCurrentTrackAgainChangesNothing) {
    ASSERT_TRUE(music::play("left.wav", "media/music", true, 0.0f));
    run(0.5f);
    expectLevels(listen(), 1, 0);
    EXPECT_EQ(manager().getNumSources(), 1u);
    // A 2 s fade is asked for, yet nothing may dip: a restart with that fade would stand at 0.25
    // after the 0.5 s below.
    EXPECT_TRUE(music::play("left.wav", "media/music", true, 2.0f));
    run(0.5f);
    expectLevels(listen(), 1, 0);
    EXPECT_EQ(manager().getNumSources(), 1u);
}

TEST_F(MusicTest, AFadeOfZeroSwitchesAtOnce) {
    ASSERT_TRUE(music::play("media/music/left.wav", "", true, 0.0f));
    run(0.1f);
    ASSERT_TRUE(music::play("media/music/right.wav", "", true, 0.0f));
    // Counted before any frame runs, so the old source has to go within play() itself.
    EXPECT_EQ(manager().getNumSources(), 1u);
    expectLevels(listen(), 0, 1);
}

TEST_F(MusicTest, AfterOneSecondOfATwoSecondFadeBothTracksAreAtHalf) {
    ASSERT_TRUE(music::play("media/music/left.wav", "", true, 0.0f));
    run(0.1f);
    ASSERT_TRUE(music::play("media/music/right.wav", "", true, 2.0f));
    // The fade is linear over queue time: 20 frames of 0.05 s are half of the 2 s.
    run(1.0f);
    expectLevels(listen(), 0.5f, 0.5f);
    run(1.0f);
    expectLevels(listen(), 0, 1);
    EXPECT_EQ(manager().getNumSources(), 1u);
}

TEST_F(MusicTest, AskingForTheOutgoingTrackReversesTheFade) {
    ASSERT_TRUE(music::play("media/music/left.wav", "", true, 0.0f));
    ASSERT_TRUE(music::play("media/music/right.wav", "", true, 2.0f));
    run(1.5f);  // left at 0.25, right at 0.75
    expectLevels(listen(), 0.25f, 0.75f);
    // The new fade starts from the levels reached, not from 0 and 1. At 0.5 a second left goes
    // from 0.25 to 0.75 and right from 0.75 to 0.25.
    ASSERT_TRUE(music::play("media/music/left.wav", "", true, 2.0f));
    run(1.0f);  // left back up to 0.75, right down to 0.25
    expectLevels(listen(), 0.75f, 0.25f);
    // Both tracks arrive after half of this second; the rest shows that left stays at 1 and
    // right's source is released.
    run(1.0f);
    expectLevels(listen(), 1, 0);
    EXPECT_EQ(manager().getNumSources(), 1u);
}

TEST_F(MusicTest, AThirdTrackStopsTheOutgoingOneAndFadesTheIncomingOneOut) {
    ASSERT_TRUE(music::play("media/music/left.wav", "", true, 0.0f));
    ASSERT_TRUE(music::play("media/music/right.wav", "", true, 2.0f));
    run(1.0f);
    ASSERT_TRUE(music::play("media/music/left2.wav", "", true, 2.0f));
    EXPECT_EQ(manager().getNumSources(), 2u);
    expectLevels(listen(), 0, 0.5f);  // left stopped at once; left2 starts from 0
    run(1.0f);
    expectLevels(listen(), 0.5f, 0);  // right faded out from its level; left2 at half
    run(1.0f);
    expectLevels(listen(), 1, 0);
    EXPECT_EQ(manager().getNumSources(), 1u);
}

TEST_F(MusicTest, SilenceReleasesTheSourcesAfterFiveSecondsAndAVolumeBringsTheTrackBack) {
    ASSERT_TRUE(music::play("media/music/right.wav", "", true, 0.0f));
    music::setVolume(0.0f);
    run(4.9f);
    EXPECT_EQ(manager().getNumSources(), 1u);
    // Three more frames make 5.05 s of silence. Both checks sit clear of the 5 s limit, so
    // rounding in the summed frame times can't flip them.
    run(0.15f);
    EXPECT_EQ(manager().getNumSources(), 0u);
    EXPECT_EQ(music::getVolume(), 0.0f);
    music::setVolume(0.5f);
    EXPECT_EQ(manager().getNumSources(), 1u);
    run(0.05f);
    expectLevels(listen(), 0, 0.5f);
}

TEST_F(MusicTest, AtVolumeZeroATrackIsOnlyRememberedUntilTheVolumeRises) {
    music::setVolume(0.0f);
    ASSERT_TRUE(music::play("media/music/left.wav", "", true, 2.0f));
    EXPECT_EQ(manager().getNumSources(), 0u);
    music::setVolume(0.5f);
    // One frame is enough for the full 0.5 although play() asked for a 2 s fade, which would have
    // reached only about 0.0125 by now.
    run(0.05f);
    expectLevels(listen(), 0.5f, 0);
}

TEST_F(MusicTest, TheEndOfATrackIsReportedOnlyWithoutLoop) {
    support::EventRecorder finished(EVENT_MUSIC_TRACK_FINISHED);
    ASSERT_TRUE(music::play("media/music/short.wav", "", true, 0.0f));
    run(2.0f);
    EXPECT_TRUE(finished.posted.empty());
    EXPECT_EQ(manager().getNumSources(), 1u);
    // left.wav comes between so that short.wav starts afresh and isn't a repeat of the current
    // track. It is cut off before its end, which must not count as a finish.
    ASSERT_TRUE(music::play("media/music/left.wav", "", false, 0.0f));
    ASSERT_TRUE(music::play("media/music/short.wav", "", false, 0.0f));
    run(1.0f);
    ASSERT_EQ(finished.posted.size(), 1u);
    EXPECT_EQ(manager().getNumSources(), 0u);
    run(1.0f);
    EXPECT_EQ(finished.posted.size(), 1u);
}

TEST_F(MusicTest, NothingAdvancesWhileInactiveOrPaused) {
    ASSERT_TRUE(music::play("media/music/left.wav", "", true, 0.0f));
    ASSERT_TRUE(music::play("media/music/right.wav", "", true, 2.0f));
    run(1.0f);
    app::testing::setActivity(false, false);
    deactivate();
    // The fade had 1 s left, so 2 s of counted time would have finished it and dropped left's
    // source.
    run(2.0f);
    EXPECT_EQ(manager().getNumSources(), 2u);
    app::testing::setActivity(true, false);
    activate();
    expectLevels(listen(), 0.5f, 0.5f);
    music::setPaused(true);
    EXPECT_TRUE(music::isPaused());
    run(2.0f);
    expectLevels(listen(), 0, 0);
    music::setPaused(false);
    // No frame runs between these two calls, so unpausing has to bring both tracks back at once.
    expectLevels(listen(), 0.5f, 0.5f);
    run(1.0f);
    expectLevels(listen(), 0, 1);
}

TEST_F(MusicTest, BadArgumentsAndMissingTracksAnswerFalse) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(music::play(nullptr, "", true, 0.0f));
    EXPECT_FALSE(music::play("", "", true, 0.0f));
    EXPECT_FALSE(music::play("x.wav", nullptr, true, 0.0f));
    EXPECT_FALSE(music::play("none.wav", "media/music", true, 0.0f));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Fail to play music, invalid param!"), std::string::npos);
    EXPECT_NE(log.find("Couldn't play music track with name 'media/music/none.wav'!!!"), std::string::npos);
}

class MusicWithoutManagerTest : public support::SoundRig {
protected:
    bool startManager() override { return false; }
};

TEST_F(MusicWithoutManagerTest, PlayAnswersFalseWithItsMessage) {
    music::init();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(music::play("left.wav", "media/music", true, 0.5f));
    // Without a manager the message has the bare name, not the path joined with the folder as for
    // a missing file.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Couldn't play music track with name 'left.wav'!!!"),
              std::string::npos);
    music::stop();
    music::shutdown();
}

}  // namespace
