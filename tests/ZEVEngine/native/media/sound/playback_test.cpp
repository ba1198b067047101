// Playback through the engine on a loopback device: every fixture renders the same float samples as a plain
// OpenAL program playing its PCM, whole or streamed; finish events, loops, pause and stop.
#include <gtest/gtest.h>

#include <cmath>

#include "ZEVEngine/native/media/sound/SoundBuffer.h"
#include "ZEVEngine/native/media/sound/SoundSource.h"
#include "tests/support/audio/sound_rig.h"
#include "tests/support/audio/wav_fixtures.h"

namespace {

using support::AudioLoopback;

// Chooses the format for the decoded PCM. Any depth other than 8 bits is taken as 16, and any
// channel count above one as stereo.
ALenum formatOf(const support::SoundFixture& fixture) {
    if (fixture.bits == 8) return fixture.channels > 1 ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    return fixture.channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// Frames the fixture lasts on the device, plus a margin of silence.
uint32_t framesOf(const support::WavInfo& pcm, uint32_t bits, uint32_t channels) {
    // Bytes become frames by dividing by the sample size and the channel count: 176400 bytes of
    // 16-bit stereo are 176400 / 2 / 2 = 44100 frames. The 64-bit type matters for the product
    // below, as 110250 frames times a rate of 44100 already exceeds 32 bits.
    const uint64_t samples = pcm.data.size() / (bits / 8) / channels;
    return uint32_t(samples * AudioLoopback::kRate / pcm.rate) + 4096;
}

// Activates the manager in SetUp, since no source is made while it is inactive, and writes every
// fixture so that tests can ask for any of them by name.
class PlaybackTest : public support::SoundRig {
protected:
    void SetUp() override {
        SoundRig::SetUp();
        activate();
        for (const support::SoundFixture& fixture : support::soundFixtures())
            writeData(fixture.name, support::fixtureBytes(fixture.name));
    }
    // Stores the result without a check, so a sound that is refused adds a null entry to mHeld.
    // Callers that need a source test the returned pointer themselves.
    SoundSource* source(const std::string& name, bool stream) {
        SoundSource* made = manager().createSource(name.c_str(), "", false, stream);
        mHeld.emplace_back(made);
        return made;
    }
    void TearDown() override {
        mHeld.clear();
        SoundRig::TearDown();
    }
    std::vector<RefHolder> mHeld;
};

// The expected samples come from OpenAL fed with PCM that was decoded outside the engine, so a
// difference points at the engine's decoding, buffering or streaming and not at the mixer.
TEST_F(PlaybackTest, EveryFixtureRendersAsAPlainOpenALProgramWholeAndStreamed) {
    for (const support::SoundFixture& fixture : support::soundFixtures()) {
        const support::WavInfo pcm = support::soxDecoded(fixture);
        const uint32_t frames = framesOf(pcm, fixture.bits, fixture.channels);
        const std::vector<float> expected = support::renderPlainOpenAL(
            formatOf(fixture), pcm.data.data(), uint32_t(pcm.data.size()), int32_t(pcm.rate), frames);
        // Guards against a comparison of silence with silence, which would pass without proving
        // anything.
        ASSERT_GT(support::peak(expected, 0, 0, frames), 0.1f) << fixture.name;
        for (bool stream : {false, true}) {
            SCOPED_TRACE(fixture.name + (stream ? " streamed" : " whole"));
            SoundSource* played = source(fixture.name, stream);
            ASSERT_NE(played, nullptr);
            played->play();
            // Drops the four characters of ".wav" and marks streamed runs, so "pcm16_mono.wav"
            // gives "pcm16_mono" and "pcm16_mono_stream".
            const std::string name = fixture.name.substr(0, fixture.name.size() - 4) + (stream ? "_stream" : "");
            EXPECT_TRUE(support::sameRender(name, play(frames), expected));
            // The silent margin from framesOf() carries playback past the last sample, so the
            // source has had time to notice its end.
            EXPECT_EQ(played->getState(), uint32_t(SoundSource::ssFinished));
            // Ends this source before the next one starts, so that two sounds are not mixed into
            // one render.
            mHeld.clear();
        }
    }
}

TEST_F(PlaybackTest, LargeFilesStreamThroughTwoBuffersAndFinishOnce) {
    recordPointers(EVENT_SOUND_SOURCE_FINISHED);
    for (const char* name : {"pcm16_stereo.wav", "ima_stereo.wav"}) {
        SCOPED_TRACE(name);
        events.clear();
        SoundSource* whole = source(name, false);
        SoundSource* streamed = source(name, true);
        EXPECT_NE(whole->getBuffer(), streamed->getBuffer());
        EXPECT_NE(streamed->getBuffer()->getStreamingLoader(), nullptr);
        // A streamed source reports a duration of 0, while the whole one knows its 2.5 s.
        EXPECT_EQ(streamed->getDuration(), 0.0f);
        EXPECT_NEAR(whole->getDuration(), 2.5f, 0.01f);
        streamed->play();
        // The sound lasts 2.5 s. After 2 s nothing may be posted, after 3 s exactly one event, and
        // the further half second must not add another.
        play(AudioLoopback::kRate * 2);
        EXPECT_TRUE(posted(EVENT_SOUND_SOURCE_FINISHED).empty());
        play(AudioLoopback::kRate);
        EXPECT_EQ(posted(EVENT_SOUND_SOURCE_FINISHED), std::vector<void*>{streamed});
        play(AudioLoopback::kRate / 2);
        EXPECT_EQ(posted(EVENT_SOUND_SOURCE_FINISHED).size(), 1u);
        mHeld.clear();
    }
}

TEST_F(PlaybackTest, NonLoopingSourcesFinishOnceAndLoopingOnesNever) {
    recordPointers(EVENT_SOUND_SOURCE_FINISHED);
    for (bool stream : {false, true}) {
        for (bool loop : {false, true}) {
            SCOPED_TRACE(testing::Message() << (stream ? "streamed" : "whole") << (loop ? " looping" : ""));
            events.clear();
            SoundSource* played = source("pcm16_stereo.wav", stream);
            played->setLoop(loop);
            played->play();
            // Three lengths of the 2.5 s sound.
            const std::vector<float> out = play(AudioLoopback::kRate * 15 / 2);
            if (loop) {
                EXPECT_TRUE(posted(EVENT_SOUND_SOURCE_FINISHED).empty());
                EXPECT_EQ(played->getState(), uint32_t(SoundSource::ssPlaying));
                // Looks at 7 to 7.5 s, the end of the third round, so a loop that fell silent
                // after its first or second pass would be caught.
                EXPECT_GT(support::peak(out, 0, AudioLoopback::kRate * 7, AudioLoopback::kRate * 15 / 2), 0.1f);
                // The second time round sounds as the first.
                const size_t period = size_t(AudioLoopback::kRate) * 5 / 2 * AudioLoopback::kChannels;
                EXPECT_TRUE(support::sameRender(stream ? "loop_stream" : "loop",
                                                std::vector<float>(out.begin() + period, out.begin() + 2 * period),
                                                std::vector<float>(out.begin(), out.begin() + period)));
            } else {
                EXPECT_EQ(posted(EVENT_SOUND_SOURCE_FINISHED), std::vector<void*>{played});
                EXPECT_EQ(played->getState(), uint32_t(SoundSource::ssFinished));
            }
            mHeld.clear();
        }
    }
}

TEST_F(PlaybackTest, PauseContinuesAndStopRestarts) {
    const support::SoundFixture& fixture = support::soundFixtures()[3];  // 16-bit stereo
    const support::WavInfo pcm = support::soxDecoded(fixture);
    const uint32_t slice = 8192;
    const std::vector<float> reference = support::renderPlainOpenAL(
        formatOf(fixture), pcm.data.data(), uint32_t(pcm.data.size()), int32_t(pcm.rate), 3 * slice);
    // Cuts frames from the reference by position; the factor 2 turns frames into interleaved
    // stereo values.
    auto part = [&](uint32_t from, uint32_t to) {
        return std::vector<float>(reference.begin() + from * 2, reference.begin() + to * 2);
    };
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "streamed" : "whole");
        SoundSource* played = source(fixture.name, stream);
        played->play();
        EXPECT_TRUE(support::sameRender("before_pause", play(slice, slice), part(0, slice)));
        played->setPaused(true);
        EXPECT_EQ(support::peak(play(slice, slice), 0, 0, slice), 0.0f);
        played->play();
        // Time spent paused uses up no sound: playback goes on at frame 8192, where the first
        // slice ended, although a silent slice was rendered in between.
        EXPECT_TRUE(support::sameRender("after_pause", play(slice, slice), part(slice, 2 * slice)));
        played->stop();
        EXPECT_EQ(support::peak(play(slice, slice), 0, 0, slice), 0.0f);
        played->play();
        // After stop(), play() begins at frame 0 again, so the first slice of the reference is
        // expected once more.
        EXPECT_TRUE(support::sameRender("after_stop", play(slice, slice), part(0, slice)));
        mHeld.clear();
    }
}

TEST_F(PlaybackTest, SettersClampAndTheSameStateTwicePostsOnce) {
    recordPointers(EVENT_SOUND_SOURCE_FINISHED);
    SoundSource* played = source("pcm16_mono.wav", false);
    struct Case {
        float pitchIn, pitchOut;
        float volumeIn, volumeOut;
    };
    // Pitch is held to 0.5 to 2 and volume to 0 to 1, while values inside pass unchanged. NaN has
    // no nearest limit and ends as pitch 1 and volume 0.
    for (const Case& c : {Case{0.2f, 0.5f, 1.5f, 1.0f}, Case{3.0f, 2.0f, -0.5f, 0.0f}, Case{1.25f, 1.25f, 0.4f, 0.4f},
                          Case{NAN, 1.0f, NAN, 0.0f}}) {
        played->setPitch(c.pitchIn);
        played->setVolume(c.volumeIn);
        EXPECT_EQ(played->getPitch(), c.pitchOut);
        EXPECT_EQ(played->getVolume(), c.volumeOut);
    }
    // Setting the state it already has still returns true but posts no second event. The unknown
    // state 7 is refused and leaves the current one in place.
    EXPECT_TRUE(played->setState(SoundSource::ssFinished));
    EXPECT_TRUE(played->setState(SoundSource::ssFinished));
    EXPECT_EQ(posted(EVENT_SOUND_SOURCE_FINISHED).size(), 1u);
    EXPECT_FALSE(played->setState(7));
    EXPECT_EQ(played->getState(), uint32_t(SoundSource::ssFinished));
}

TEST_F(PlaybackTest, DurationOfOneSecondOfStereoIsOneSecond) {
    // The file holds 44100 frames of 4 bytes, so 176400 / 4 / 44100 gives 1 s. A duration that
    // counted single samples and left out the channels would come to 2 s.
    const std::string second = support::int16Bytes(support::testSignal(44100, 2, 44100));
    writeData("second.wav", support::makeWav(1, 2, 44100, 16, 4, second));
    SoundSource* played = source("second", false);
    EXPECT_FLOAT_EQ(played->getDuration(), 1.0f);
}

// Sample layouts OpenAL cannot take are refused by the loader, with the reason, before any buffer is made.
TEST_F(PlaybackTest, TwentyFourBitDataIsRefusedByTheLoaderWithItsReason) {
    // A well-formed mono PCM file of 1000 frames at 3 bytes each, so the sample depth is the only
    // reason to refuse it.
    writeData("deep.wav", support::makeWav(1, 1, 44100, 24, 3, std::string(3000, '\x10')));
    logCapture.start();
    SoundSource* played = source("deep", false);
    const std::string log = logCapture.take();
    EXPECT_EQ(played, nullptr);
    EXPECT_NE(log.find("PCM with 24 bits per sample (8 or 16 are played)"), std::string::npos) << log;
    EXPECT_EQ(log.find("while filling buffer"), std::string::npos) << log;
}

}  // namespace
