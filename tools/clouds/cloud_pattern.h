#pragma once

#include <cstdint>
#include <vector>

// The pictures of the clouds that drift over the base map: soft white heaps of round puffs, shaded a little
// towards their bottom, on a transparent ground that they never touch at the edges. A picture follows from its
// index alone.
namespace cloud_pattern {

constexpr int32_t kFirstCloud = 1;
constexpr int32_t kNumClouds = 3;
constexpr int32_t kWidth = 384;
constexpr int32_t kHeight = 192;

struct CloudImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;  // rows top-down, 4 bytes a pixel, not premultiplied
};

// The picture "cloud_<index>"; empty for an index outside kFirstCloud ... kFirstCloud + kNumClouds - 1.
CloudImage makeCloud(int32_t index);

}  // namespace cloud_pattern
