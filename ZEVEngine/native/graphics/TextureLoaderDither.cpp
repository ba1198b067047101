#include <cstring>

#include "ZEVEngine/native/graphics/TextureLoader.h"

namespace {

// Ordered-dither offsets by [y % 8][x % 8]; red's table also serves alpha.
constexpr uint8_t kOffsetsR[8][8] = {{1, 7, 3, 5, 0, 8, 2, 6}, {7, 1, 5, 3, 8, 0, 6, 2}, {3, 5, 0, 8, 2, 6, 1, 7},
                                     {5, 3, 8, 0, 6, 2, 7, 1}, {0, 8, 2, 6, 1, 7, 3, 5}, {8, 0, 6, 2, 7, 1, 5, 3},
                                     {2, 6, 1, 7, 3, 5, 0, 8}, {6, 2, 7, 1, 5, 3, 8, 0}};
constexpr uint8_t kOffsetsG[8][8] = {{1, 3, 2, 2, 3, 1, 2, 2}, {2, 2, 0, 4, 2, 2, 4, 0}, {3, 1, 2, 2, 1, 3, 2, 2},
                                     {2, 2, 4, 0, 2, 2, 0, 4}, {1, 3, 2, 2, 3, 1, 2, 2}, {2, 2, 0, 4, 2, 2, 4, 0},
                                     {3, 1, 2, 2, 1, 3, 2, 2}, {2, 2, 4, 0, 2, 2, 0, 4}};
constexpr uint8_t kOffsetsB[8][8] = {{5, 3, 8, 0, 6, 2, 7, 1}, {3, 5, 0, 8, 2, 6, 1, 7}, {8, 0, 6, 2, 7, 1, 5, 3},
                                     {0, 8, 2, 6, 1, 7, 3, 5}, {6, 2, 7, 1, 5, 3, 8, 0}, {2, 6, 1, 7, 3, 5, 0, 8},
                                     {7, 1, 5, 3, 8, 0, 6, 2}, {1, 7, 3, 5, 0, 8, 2, 6}};

// The channel plus its offset, reduced to `bits`; a sum of 255 or more gives the largest value.
uint32_t reduce(uint32_t channel, uint32_t offset, uint32_t bits) {
    const uint32_t sum = channel + offset;
    return sum >= 255 ? (1u << bits) - 1 : sum >> (8 - bits);
}

void store16(uint8_t* p, uint32_t v) {
    const uint16_t value = uint16_t(v);
    std::memcpy(p, &value, 2);
}

}  // namespace

uint32_t ditherTo16Bits(uint8_t* pixels, uint32_t format, uint32_t width, uint32_t height) {
    if (!pixels || (format != tfRGBA8888 && format != tfRGB888)) return format;
    const bool alpha = format == tfRGBA8888;
    const size_t bytes = alpha ? 4 : 3;
    // Each 16-bit pixel lands at or before the bytes of its source pixel, so the pass may write in place.
    size_t in = 0;
    size_t out = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x, in += bytes, out += 2) {
            const uint8_t* p = pixels + in;
            const uint32_t r = kOffsetsR[y % 8][x % 8];
            const uint32_t g = kOffsetsG[y % 8][x % 8];
            const uint32_t b = kOffsetsB[y % 8][x % 8];
            if (alpha) {
                store16(pixels + out,
                        reduce(p[0], r, 4) << 12 | reduce(p[1], g, 4) << 8 | reduce(p[2], b, 4) << 4 | reduce(p[3], r, 4));
            } else {
                store16(pixels + out, reduce(p[0], r, 5) << 11 | reduce(p[1], g, 6) << 5 | reduce(p[2], b, 5));
            }
        }
    }
    return alpha ? tfRGBA4444 : tfRGB565;
}
