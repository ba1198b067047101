#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Texture file fixtures made in the tests: PNG through libpng, WebP through libwebp's encoder, PVR containers.
namespace texture_files {

// Packed rows of width x height pixels of `channels` bytes each, every pixel the given bytes.
std::vector<uint8_t> solid(uint32_t width, uint32_t height, std::vector<uint8_t> pixel);

// A PNG of 8-bit channels: colorType one of PNG_COLOR_TYPE_GRAY, _RGB, _RGB_ALPHA.
std::string png(uint32_t width, uint32_t height, int colorType, const std::vector<uint8_t>& pixels);
// A palette PNG of 8-bit indices, with a transparency chunk of the given alphas.
std::string palettePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgbPalette,
                       const std::vector<uint8_t>& alphas, const std::vector<uint8_t>& indices);
// A lossless WebP of RGBA (alpha) or RGB pixels.
std::string webp(uint32_t width, uint32_t height, bool alpha, const std::vector<uint8_t>& pixels);

// A version 3 PVR container: pixel format, size, metadata bytes and then dataSize bytes.
std::string pvr3(uint64_t pixelFormat, uint32_t width, uint32_t height, uint32_t metadataSize, uint32_t dataSize);
// A legacy PVR container ("PVR!") of a pixel type byte.
std::string pvrLegacy(uint8_t pixelType, uint32_t width, uint32_t height, uint32_t dataSize);

}  // namespace texture_files
