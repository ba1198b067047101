#pragma once

#include <cstddef>
#include <vector>

#include "frameworks/Metal/MTLTypes.h"

// A linear block of memory the CPU writes and the render functions read.
class MTLBuffer {
public:
    MTLBuffer(size_t length, MTLResourceOptions options);

    void* contents() { return mBytes.data(); }
    const void* contents() const { return mBytes.data(); }
    size_t length() const { return mBytes.size(); }
    MTLResourceOptions options() const { return mOptions; }

private:
    std::vector<unsigned char> mBytes;
    MTLResourceOptions mOptions;
};
