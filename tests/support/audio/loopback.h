#pragma once

// OpenAL Soft loopback devices for tests: the sound manager opens one through the back-end's device seam, and
// nothing plays until the test renders frames, so sources, streams and finish events advance only on demand.

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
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
    // Makes the next device opening fail as an unknown driver would.
    static void failNextOpen(bool fail);

    static const ALCint* contextAttributes();
};

// What a plain OpenAL program renders for one source playing `data` on an identical loopback device; the
// current context is kept.
std::vector<float> renderPlainOpenAL(ALenum format, const void* data, uint32_t size, int32_t rate, uint32_t frames,
                                     bool loop = false);

// Peak absolute sample of the frames [begin, end) of one channel (frames counted per channel).
float peak(const std::vector<float>& samples, uint32_t channel, uint32_t beginFrame, uint32_t endFrame);

}  // namespace support
