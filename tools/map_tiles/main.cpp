// Makes the base map's six background tiles, "map_tile_0" ... "map_tile_5", in the given folder.
//
//   map_tiles <folder> [webp|png]
// The format defaults to WebP. Exit status 0 when all six were written.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/map_tiles/image_file.h"
#include "tools/map_tiles/tile_pattern.h"

int main(int argc, char** argv) {
    const std::string format = argc > 2 ? argv[2] : "webp";
    if (argc < 2 || argc > 3 || (format != "webp" && format != "png")) {
        std::fprintf(stderr, "usage: map_tiles <folder> [webp|png]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool all = true;
    for (int32_t i = 0; i < tile_pattern::kNumTiles; ++i) {
        const std::string path = (folder / ("map_tile_" + std::to_string(i) + "." + format)).string();
        all = image_file::write(tile_pattern::makeTile(i), path) && all;
    }
    return all ? 0 : 1;
}
