/*
 * Bridges the platform's AudioSession functions to the sound back-end through a constant table
 * with static lifetime, since only its address is passed.
 */
#include "ZEVEngine/ios/app/audio_session.h"

#include "ZEVEngine/native/media/sound/OpenAL/SoundPlatformOpenAL.h"
#include "frameworks/AudioToolbox/AudioSession.h"

namespace {

const sound_platform::AudioSession kSession = {
    [] { return AudioSessionInitialize(nullptr, nullptr, nullptr, nullptr); },
    AudioSessionSetProperty,
    AudioSessionSetActive,
};

}  // namespace

void installAudioSession() { sound_platform::setAudioSession(&kSession); }
