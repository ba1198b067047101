#pragma once

#include <cstdint>

// The one owner of the sound device.
class SoundManager {
public:
    // Back-end 0 is OpenAL, any other number is refused. No back-end is built yet, so this answers false.
    static bool init(int32_t api);
    static void shutdown();
};
