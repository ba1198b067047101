#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// An RGBA8 picture, rows top-down.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    Image() = default;
    Image(int32_t w, int32_t h, uint32_t rgba = 0);
    static Image fromRGBA(int32_t w, int32_t h, const uint8_t* topDownRows);

    uint8_t* at(int32_t x, int32_t y) { return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
    const uint8_t* at(int32_t x, int32_t y) const {
        return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    }
    // The pixel as 0xRRGGBBAA.
    uint32_t rgba(int32_t x, int32_t y) const;
    void set(int32_t x, int32_t y, uint32_t rgba);
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgba);
};

// Writes a PNG; false when it can't.
bool savePng(const Image& image, const std::string& path);

// Where pictures of the running test go: $ZEV_TEST_IMAGE_DIR, else "test_images" in the working folder.
std::string imageFolder();

// Same size and every channel within tolerance. On a mismatch (or always when $ZEV_SAVE_TEST_IMAGES is set) the
// actual, expected and difference pictures are saved as <test>_<name>_{actual,expected,diff}.png and named in
// the failure.
::testing::AssertionResult imagesMatch(const Image& actual, const Image& expected, int32_t tolerance,
                                       const std::string& name);

// Text of a pixel value for failure messages: "#rrggbbaa".
std::string pixelText(uint32_t rgba);

}  // namespace support
