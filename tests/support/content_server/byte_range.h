#pragma once

#include <cstddef>
#include <string>

namespace support {

// One "Range" header read against a file of `size` bytes. Only a single range of the "bytes" unit is
// served; any other header asks for the whole file.
struct ByteRange {
    enum Kind { whole, part, unsatisfiable };
    Kind kind = whole;
    size_t offset = 0;
    size_t length = 0;
};

ByteRange parseByteRange(const std::string& header, size_t size);

}  // namespace support
