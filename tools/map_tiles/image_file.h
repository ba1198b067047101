#pragma once

#include <cstdint>
#include <string>

#include "tools/map_tiles/tile_pattern.h"

// Writing a picture: lossy WebP for a ".webp" path, PNG for a ".png" path. The file is written beside its
// place and renamed into it, so a reader never sees half a file.
namespace image_file {

// Rows top-down, 3 (RGB) or 4 (RGBA, not premultiplied) bytes a pixel.
struct Pixels {
    int32_t width;
    int32_t height;
    int32_t channels;
    const uint8_t* data;
};

bool write(const Pixels& image, const std::string& path);
bool write(const tile_pattern::TileImage& image, const std::string& path);

}  // namespace image_file
