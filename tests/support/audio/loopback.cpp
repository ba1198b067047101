/*
 * Lets tests drive OpenAL Soft by hand and compare what it mixes, sample by sample. The
 * AudioLoopback constructor registers kDevice, whose open function puts the device it makes in
 * gDevice; render() then pulls frames through that pointer, so AudioLoopback has to exist before
 * the sound manager opens its device. renderPlainOpenAL() makes a reference render on a separate
 * device with the same attributes, and sameRender() compares two renders exactly and writes them
 * out as WAV files when they differ.
 */
#include "tests/support/audio/loopback.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ZEVEngine/ios/app/audio_session.h"
#include "ZEVEngine/native/media/sound/OpenAL/SoundPlatformOpenAL.h"

namespace support {

namespace {

// Set by openLoopback(); this code drops the pointer without closing the device.
ALCdevice* gDevice = nullptr;
int gFailOpens = 0;

// Key and value pairs ended by 0. renderDevice() sizes its buffer for float stereo, so the format
// entries must agree with kChannels and the float element type. HRTF is off so that no
// head-related filtering alters the samples.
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
    // A failing opening leaves gDevice as it was. After failOpens(2) the next two openings take
    // this branch and the third makes a loopback device again.
    if (gFailOpens > 0) {
        --gFailOpens;
        return alcOpenDevice("no such device");
    }
    gDevice = loopbackOpen()(nullptr);
    return gDevice;
}

const sound_platform::Device kDevice{openLoopback, kAttributes};

std::vector<float> renderDevice(ALCdevice* device, uint32_t frames) {
    std::vector<float> out(size_t(frames) * AudioLoopback::kChannels);
    // With no device or zero frames the buffer stays as built, so the caller gets silence of the
    // requested length. Otherwise the call writes frames * kChannels floats: 1024 frames fill
    // 2048.
    if (device && frames) renderSamples()(device, out.data(), static_cast<ALCsizei>(frames));
    return out;
}

}  // namespace

AudioLoopback::AudioLoopback() {
    // Both globals outlive a single fixture, so they are reset to keep a leftover device or
    // failure count from reaching the next test.
    gDevice = nullptr;
    gFailOpens = 0;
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

void AudioLoopback::failOpens(int count) { gFailOpens = count; }

const ALCint* AudioLoopback::contextAttributes() { return kAttributes; }

std::vector<float> renderPlainOpenAL(ALenum format, const void* data, uint32_t size, int32_t rate, uint32_t frames,
                                     bool loop) {
    ALCcontext* previous = alcGetCurrentContext();
    // Opened directly and not through openLoopback(), so gDevice keeps pointing at the manager's
    // device and a pending failOpens() count is not used up.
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
    // The source goes first, because OpenAL refuses to delete a buffer still attached to a source.
    // Both need their own context to be current, so the caller's context comes back only
    // afterwards, yet before this one is destroyed.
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
    // The end is cut to the frames present, and an empty range gives 0. Frame 10 of channel 1 is
    // samples[21].
    for (uint32_t f = beginFrame; f < std::min(endFrame, frames); ++f)
        result = std::max(result, std::fabs(samples[size_t(f) * AudioLoopback::kChannels + channel]));
    return result;
}

}  // namespace support

namespace support {

void saveFloatWav(const std::string& path, const std::vector<float>& samples) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(char((value >> (8 * i)) & 0xFF));
    };
    const uint32_t dataBytes = uint32_t(samples.size() * sizeof(float));
    out << "RIFF";
    // The 36 bytes are what follows this field besides the samples: 4 for "WAVE", 24 for the
    // format chunk with its header and 8 for the data chunk's header.
    put(36 + dataBytes, 4);
    out << "WAVEfmt ";
    put(16, 4);
    put(3, 2);  // IEEE float
    put(AudioLoopback::kChannels, 2);
    put(AudioLoopback::kRate, 4);
    put(AudioLoopback::kRate * AudioLoopback::kChannels * 4, 4);
    put(AudioLoopback::kChannels * 4, 2);
    put(32, 2);
    out << "data";
    put(dataBytes, 4);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(dataBytes));
}

::testing::AssertionResult sameRender(const std::string& name, const std::vector<float>& actual,
                                      const std::vector<float>& expected) {
    // For equal sizes this starts as the size, meaning no difference; otherwise as the shorter
    // length, the first sample only one render has. With sizes 100 and 96 and equal common
    // samples, the report names sample 96, frame 48. The comparison has no tolerance.
    size_t first = actual.size() == expected.size() ? actual.size() : std::min(actual.size(), expected.size());
    for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (actual[i] != expected[i]) {
            first = i;
            break;
        }
    }
    const bool same = first == actual.size() && actual.size() == expected.size();
    // ZEV_KEEP_RENDERS names a folder that keeps every compared pair, for listening to and drawing.
    const char* keep = std::getenv("ZEV_KEEP_RENDERS");
    // A mismatch goes to sound_failures even when the variable is set; the variable's folder
    // receives the matching pairs.
    const std::string folder = !same ? std::string("sound_failures") : keep ? std::string(keep) : std::string();
    if (!folder.empty()) {
        saveFloatWav(folder + "/" + name + "_actual.wav", actual);
        saveFloatWav(folder + "/" + name + "_expected.wav", expected);
    }
    if (same) return ::testing::AssertionSuccess();
    auto at = [](const std::vector<float>& v, size_t i) { return i < v.size() ? v[i] : 0.0f; };
    return ::testing::AssertionFailure() << name << ": first difference at sample " << first << " (frame "
                                         << first / AudioLoopback::kChannels << "): " << at(actual, first) << " vs "
                                         << at(expected, first) << "; sizes " << actual.size() << " and "
                                         << expected.size();
}

}  // namespace support
