#pragma once

#include <string>

#include "tools/map_tiles/tile_pattern.h"

// Writing a tile picture: lossy WebP for a ".webp" path, PNG for a ".png" path. The file is written beside its
// place and renamed into it, so a reader never sees half a file.
namespace image_file {

bool write(const tile_pattern::TileImage& image, const std::string& path);

}  // namespace image_file
