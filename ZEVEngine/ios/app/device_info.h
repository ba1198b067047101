#pragma once

#include <cstdint>
#include <string>

#include "ZEVEngine/native/core/platform.h"

namespace host {

// The text of one kind of device information; "" where this system has none (bundle id, vendor, hardware-derived
// id, advertising id).
std::string deviceInfoText(platform::DeviceInfoKind kind);

// Whole hours of a time-zone offset with a sign: "+5" for +5:30, "-2" for -2:30, "0" for -0:30.
std::string timeZoneOffsetText(long offsetSeconds);

// Hook of platform::getDeviceInfo: the text when it fits the buffer with its zero, else an empty buffer; true.
bool getDeviceInfo(platform::DeviceInfoKind kind, char* buffer, uint32_t size);

}  // namespace host
