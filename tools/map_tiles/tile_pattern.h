#pragma once

#include <cstdint>
#include <vector>

// The pictures of the base map's six background tiles: rocky ground around the isometric diamond of the map's
// cells, plated ground with a faint cell grid inside it and a lighter building zone. Pixels follow from the map
// point alone, so neighbouring tiles join without a seam.
namespace tile_pattern {

constexpr int32_t kNumTiles = 6;
constexpr int32_t kTileStep = 2048;

struct TileImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;  // rows top-down, 3 bytes a pixel
};

// The tile's place on the map: (0, 0), (2048, 0), (4096, 0), (0, 2048), (2048, 2048), (4096, 2048).
int32_t tileX(int32_t index);
int32_t tileY(int32_t index);
// 2048 wide; the upper row 2048 high, the lower row as high as the map has left (1553).
int32_t tileWidth(int32_t index);
int32_t tileHeight(int32_t index);

// The colour of the map point (x, y), 0xRRGGBB.
uint32_t groundColor(float x, float y);
// The whole tile; empty for an index outside 0 ... 5.
TileImage makeTile(int32_t index);

}  // namespace tile_pattern
