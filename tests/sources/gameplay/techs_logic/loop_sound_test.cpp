// The loop sound that running EMP strikes (and hackings) share, played through OpenAL Soft's loopback device.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "sources/gameplay/techs_logic/SharedLoopSound.h"
#include "tests/ZEVEngine/native/game/GameSound/game_sound_rig.h"

namespace {

// Exercises one SharedLoopSound used by several holders: they hear a single GameSound, and the
// last release swaps it for a fade that plays on by itself. SetUp loads the "loop" entry that each
// SharedLoopSound here names. play() alternates rendering with GameSound::updateAll, so audio and
// sound time advance together and the tests can judge samples by their time in the render.
class LoopSoundTest : public GameSoundRig {
protected:
    void SetUp() override {
        GameSoundRig::SetUp();
        ASSERT_TRUE(load(entry("loop", str("single", "sounds/long")), ""));
    }
    // Renders and updates the sounds for `seconds` in steps of 50 ms; answers the rendered samples.
    std::vector<float> play(float seconds) {
        std::vector<float> out;
        // Adding 0.5 rounds to the nearest step, so a quotient that floats put just under a whole
        // number still counts fully: 0.6 s gives 12 steps, not 11.
        for (int i = 0; i < int(seconds / 0.05f + 0.5f); ++i) {
            const std::vector<float> part = mLoopback->render(support::AudioLoopback::kRate / 20);
            out.insert(out.end(), part.begin(), part.end());
            GameSound::updateAll(0.05f);
        }
        return out;
    }
    static uint32_t frames(float seconds) { return uint32_t(support::AudioLoopback::kRate * seconds); }
    // The frame after the last one whose left sample is not silent (0 for a silent render).
    static uint32_t endOfSound(const std::vector<float>& samples) {
        // Counts down from one past the last frame and reads frame - 1, so the unsigned counter
        // never wraps; a last sound at index 9 answers 10.
        for (size_t frame = samples.size() / support::AudioLoopback::kChannels; frame > 0; --frame)
            if (samples[(frame - 1) * support::AudioLoopback::kChannels] != 0.0f) return uint32_t(frame);
        return 0;
    }
};

TEST_F(LoopSoundTest, TheLastUserFadesTheOneLoopOutOver400Ms) {
    SharedLoopSound loop("loop");
    loop.acquire();
    GameSound* sound = loop.getSound();
    ASSERT_NE(sound, nullptr);
    // Turns null when the sound is destroyed, which the raw pointer can't show once the last user
    // has left.
    const lifetime::TrackedRef<GameSound> held(sound);
    loop.acquire();
    EXPECT_EQ(loop.getSound(), sound) << "the second user joins the playing loop";
    EXPECT_EQ(GameSound::getNumActive(), 1u);
    EXPECT_TRUE(sound->isLoop());
    play(0.2f);
    loop.release();
    ASSERT_EQ(held.get(), sound);
    EXPECT_TRUE(sound->isPlaying());
    const std::vector<float> shared = play(0.2f);
    EXPECT_GT(support::peak(shared, 0, 0, frames(0.2f)), 0.05f);

    loop.release();
    EXPECT_EQ(held.get(), nullptr) << "the loop itself stops at once";
    EXPECT_EQ(loop.getSound(), nullptr);
    EXPECT_EQ(GameSound::getNumActive(), 1u) << "its fade plays on";
    const std::vector<float> fade = play(0.6f);
    if (std::getenv("ZEV_KEEP_RENDERS")) support::saveFloatWav("sound_renders/tech_loop_fade.wav", fade);
    const float start = support::peak(fade, 0, 0, frames(0.05f));
    // Halfway through the 400 ms a linear ramp would stand near half the start, so the bound of
    // three quarters leaves room.
    const float middle = support::peak(fade, 0, frames(0.2f), frames(0.25f));
    EXPECT_GT(start, 0.05f);
    EXPECT_LT(middle, start * 0.75f) << "fading";
    EXPECT_EQ(support::peak(fade, 0, frames(0.45f), frames(0.6f)), 0.0f) << "silent after 0.4 s";
    EXPECT_EQ(GameSound::getNumActive(), 0u);

    loop.release();
    EXPECT_EQ(loop.getUsers(), 0) << "a release without users changes nothing";
    EXPECT_EQ(GameSound::getNumActive(), 0u);
}

TEST_F(LoopSoundTest, TheFadeEndsOnSilenceWithoutAClick) {
    SharedLoopSound loop("loop");
    loop.acquire();
    const std::vector<float> looping = play(0.2f);
    // The yardstick for the silence check below, taken from the second half of the render so that
    // the start of the sound plays no part.
    const float full = support::peak(looping, 0, frames(0.1f), frames(0.2f));
    ASSERT_GT(full, 0.3f);
    loop.release();
    const std::vector<float> fade = play(0.8f);
    if (std::getenv("ZEV_KEEP_RENDERS")) support::saveFloatWav("sound_renders/tech_loop_fade_end.wav", fade);
    EXPECT_EQ(GameSound::getNumActive(), 0u) << "the fade has ended";
    const uint32_t end = endOfSound(fade);
    // Catches a sound cut off early, and being an ASSERT also keeps the unsigned end -
    // frames(0.002f) below from wrapping when the render is silent.
    ASSERT_GT(end, frames(0.35f));
    EXPECT_LT(end, frames(0.6f));
    // The last 2 ms before the sound ends are all but silent: the source stops on a gain of 0, not mid-wave.
    EXPECT_LT(support::peak(fade, 0, end - frames(0.002f), end), full * 0.01f);
}

}  // namespace
