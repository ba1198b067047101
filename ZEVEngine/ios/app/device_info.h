#pragma once

#include <cstdint>
#include <string>

#include "ZEVEngine/native/core/platform.h"

namespace host {

// The text of one kind of device information; "" where this system has none (advertising id, a hardware-derived
// id without an "en0" interface).
std::string deviceInfoText(platform::DeviceInfoKind kind);

// The model name of a machine identifier: the table's, else by its family and number, else the identifier.
std::string modelName(const std::string& machine);

// Whole hours of a time-zone offset with a sign: "+5" for +5:30, "-2" for -2:30, "0" for -0:30.
std::string timeZoneOffsetText(long offsetSeconds);

// Hook of platform::getDeviceInfo: the text when it fits the buffer with its zero, else an empty buffer; true.
bool getDeviceInfo(platform::DeviceInfoKind kind, char* buffer, uint32_t size);

}  // namespace host
