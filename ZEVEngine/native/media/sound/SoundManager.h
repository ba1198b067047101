#pragma once

#include <cstdint>

// The one owner of the sound device.
class SoundManager {
public:
    // Creates the sound manager for back-end 0 (OpenAL); false for any other number or a second call.
    static bool init(int32_t api);
    static void shutdown();
};
