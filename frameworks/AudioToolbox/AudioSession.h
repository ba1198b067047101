#pragma once

#include <cstdint>

// Stand-in for the phone platform's audio session: there is no session to configure here, so every operation
// succeeds (status 0).

using OSStatus = int32_t;

constexpr uint32_t kAudioSessionProperty_AudioCategory = 0x61636174;  // 'acat'
constexpr uint32_t kAudioSessionCategory_AmbientSound = 0x616d6269;   // 'ambi'

OSStatus AudioSessionInitialize(void* runLoop, const void* runLoopMode, void* interruptionListener, void* userData);
OSStatus AudioSessionSetProperty(uint32_t propertyId, uint32_t dataSize, const void* data);
OSStatus AudioSessionSetActive(bool active);
