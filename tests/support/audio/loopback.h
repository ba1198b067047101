#pragma once

// OpenAL Soft loopback devices for tests: the sound manager opens one through the back-end's device seam, and
// nothing plays until the test renders frames, so sources, streams and finish events advance only on demand.

#include <AL/al.h>
#include <AL/alc.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace support {

class AudioLoopback {
public:
    static constexpr int32_t kRate = 44100;
    static constexpr uint32_t kChannels = 2;  // float stereo output

    // Installs the loopback device and the platform's audio-session stand-in for the next SoundManager::init.
    AudioLoopback();
    ~AudioLoopback();
    AudioLoopback(const AudioLoopback&) = delete;
    AudioLoopback& operator=(const AudioLoopback&) = delete;

    // Renders `frames` frames of the device the manager opened; interleaved stereo floats.
    std::vector<float> render(uint32_t frames);
    // The device the manager opened last (null before).
    static ALCdevice* device();
    // Makes the next `count` device openings fail: they ask OpenAL for a device that does not exist.
    static void failOpens(int count);

    static const ALCint* contextAttributes();
};

// What a plain OpenAL program renders for one source playing `data` on an identical loopback device; the
// current context is kept.
std::vector<float> renderPlainOpenAL(ALenum format, const void* data, uint32_t size, int32_t rate, uint32_t frames,
                                     bool loop = false);

// Peak absolute sample of the frames [begin, end) of one channel (frames counted per channel).
float peak(const std::vector<float>& samples, uint32_t channel, uint32_t beginFrame, uint32_t endFrame);

}  // namespace support

namespace support {

// Writes rendered stereo floats as a 32-bit float WAV file (for listening to or drawing with sox).
void saveFloatWav(const std::string& path, const std::vector<float>& samples);

// Compares two renders; on a difference saves both beside each other as "<name>_actual.wav" and
// "<name>_expected.wav" under "sound_failures/" and answers a description of the first difference. With
// ZEV_KEEP_RENDERS set, every pair is saved in that folder.
::testing::AssertionResult sameRender(const std::string& name, const std::vector<float>& actual,
                                      const std::vector<float>& expected);

}  // namespace support
