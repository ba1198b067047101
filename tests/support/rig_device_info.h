/*
 * Answers device queries with fixed texts, so what the tests send doesn't depend on the machine
 * they run on.
 */
#pragma once

#include <cstdint>
#include <cstdio>

#include "ZEVEngine/native/core/platform.h"

namespace support {

// The device the request envelope and the client information describe, for the device-information hook.
inline bool rigDeviceInfo(platform::DeviceInfoKind kind, char* buffer, uint32_t size) {
    const char* text = nullptr;
    switch (kind) {
        case platform::diModel: text = "iPhone9,3"; break;
        case platform::diVendor: text = "Apple"; break;
        case platform::diSystemName: text = "iOS"; break;
        case platform::diSystemVersion: text = "12.4"; break;
        case platform::diTimeZone: text = "Europe/Prague"; break;
        case platform::diLocale: text = "en_US"; break;
        case platform::diBundleId: text = "com.zevgames.korvastellanix"; break;
        // Other kinds leave the buffer untouched.
        default: return false;
    }
    // A text that doesn't fit is cut but still terminated: size 4 turns "Apple" into "App".
    std::snprintf(buffer, size, "%s", text);
    return true;
}

}  // namespace support
