#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Writes RGBA8 pixels (rows from the top) as a PNG file; false (logged) when the file cannot be written.
bool saveScreenshot(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, const std::string& path);

}  // namespace host
