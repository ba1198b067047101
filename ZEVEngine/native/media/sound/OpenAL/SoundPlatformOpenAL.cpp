/*
 * Routes the back-end's device and audio session calls through two replaceable tables of
 * functions. Without a table the session steps answer 0 and the default device is opened with no
 * context attributes.
 */
#include "ZEVEngine/native/media/sound/OpenAL/SoundPlatformOpenAL.h"

namespace {

// Both tables are kept by pointer and not copied, so they must stay alive while installed.
const sound_platform::AudioSession* gSession = nullptr;
const sound_platform::Device* gDevice = nullptr;

}  // namespace

namespace sound_platform {

void setAudioSession(const AudioSession* session) { gSession = session; }

void setDevice(const Device* device) { gDevice = device; }

int32_t sessionInitialize() { return gSession ? gSession->initialize() : 0; }

int32_t sessionSetAmbientCategory() {
    const uint32_t category = kCategoryAmbientSound;
    return gSession ? gSession->setProperty(kPropertyAudioCategory, sizeof(category), &category) : 0;
}

int32_t sessionSetActive(bool active) { return gSession ? gSession->setActive(active) : 0; }

ALCdevice* openDevice() { return gDevice ? gDevice->open() : alcOpenDevice(nullptr); }

const ALCint* contextAttributes() { return gDevice ? gDevice->contextAttributes : nullptr; }

}  // namespace sound_platform
