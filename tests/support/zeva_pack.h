#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// The packing side of the "zeva" container: LZO1X-1 compression, then the XOR chain.
std::vector<uint8_t> packZeva(const std::string& data);

}  // namespace support
