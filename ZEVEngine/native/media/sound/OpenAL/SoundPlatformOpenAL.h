#pragma once

#include <AL/alc.h>

#include <cstdint>

// Where the OpenAL back-end gets its device and the platform audio session. The client uses the default
// device; tests hand in a loopback device with the context attributes it needs. The platform shell installs
// its audio session; without one every session step succeeds.
namespace sound_platform {

// The platform audio session's operations; each answers a status, 0 for success.
struct AudioSession {
    int32_t (*initialize)();
    int32_t (*setProperty)(uint32_t property, uint32_t size, const void* data);
    int32_t (*setActive)(bool active);
};

constexpr uint32_t kPropertyAudioCategory = 0x61636174;  // 'acat'
constexpr uint32_t kCategoryAmbientSound = 0x616d6269;   // 'ambi'

struct Device {
    ALCdevice* (*open)();
    // Attributes of the context made on the device; null for none.
    const ALCint* contextAttributes;
};

// Null restores the defaults.
void setAudioSession(const AudioSession* session);
void setDevice(const Device* device);

int32_t sessionInitialize();
int32_t sessionSetAmbientCategory();
int32_t sessionSetActive(bool active);
ALCdevice* openDevice();
const ALCint* contextAttributes();

}  // namespace sound_platform
