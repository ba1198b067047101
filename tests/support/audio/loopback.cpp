#include "tests/support/audio/loopback.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "ZEVEngine/ios/app/audio_session.h"
#include "ZEVEngine/native/media/sound/OpenAL/SoundPlatformOpenAL.h"

namespace support {

namespace {

ALCdevice* gDevice = nullptr;
bool gFailNextOpen = false;

const ALCint kAttributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                              ALC_STEREO_SOFT,
                              ALC_FORMAT_TYPE_SOFT,
                              ALC_FLOAT_SOFT,
                              ALC_FREQUENCY,
                              AudioLoopback::kRate,
                              ALC_HRTF_SOFT,
                              ALC_FALSE,
                              0};

LPALCLOOPBACKOPENDEVICESOFT loopbackOpen() {
    return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}

LPALCRENDERSAMPLESSOFT renderSamples() {
    return reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
}

ALCdevice* openLoopback() {
    if (gFailNextOpen) {
        gFailNextOpen = false;
        return nullptr;
    }
    gDevice = loopbackOpen()(nullptr);
    return gDevice;
}

const sound_platform::Device kDevice{openLoopback, kAttributes};

std::vector<float> renderDevice(ALCdevice* device, uint32_t frames) {
    std::vector<float> out(size_t(frames) * AudioLoopback::kChannels);
    if (device && frames) renderSamples()(device, out.data(), static_cast<ALCsizei>(frames));
    return out;
}

}  // namespace

AudioLoopback::AudioLoopback() {
    gDevice = nullptr;
    gFailNextOpen = false;
    sound_platform::setDevice(&kDevice);
    installAudioSession();
}

AudioLoopback::~AudioLoopback() {
    sound_platform::setDevice(nullptr);
    sound_platform::setAudioSession(nullptr);
    gDevice = nullptr;
}

std::vector<float> AudioLoopback::render(uint32_t frames) { return renderDevice(gDevice, frames); }

ALCdevice* AudioLoopback::device() { return gDevice; }

void AudioLoopback::failNextOpen(bool fail) { gFailNextOpen = fail; }

const ALCint* AudioLoopback::contextAttributes() { return kAttributes; }

std::vector<float> renderPlainOpenAL(ALenum format, const void* data, uint32_t size, int32_t rate, uint32_t frames,
                                     bool loop) {
    ALCcontext* previous = alcGetCurrentContext();
    ALCdevice* device = loopbackOpen()(nullptr);
    ALCcontext* context = alcCreateContext(device, kAttributes);
    alcMakeContextCurrent(context);
    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, format, data, static_cast<ALsizei>(size), rate);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(source);
    std::vector<float> out = renderDevice(device, frames);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(previous);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return out;
}

float peak(const std::vector<float>& samples, uint32_t channel, uint32_t beginFrame, uint32_t endFrame) {
    float result = 0.0f;
    const uint32_t frames = static_cast<uint32_t>(samples.size() / AudioLoopback::kChannels);
    for (uint32_t f = beginFrame; f < std::min(endFrame, frames); ++f)
        result = std::max(result, std::fabs(samples[size_t(f) * AudioLoopback::kChannels + channel]));
    return result;
}

}  // namespace support
