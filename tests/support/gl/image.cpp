/*
 * Holds RGBA pictures in memory, writes them as PNG files and compares two of them for a test.
 * Pixel values pass through as 0xRRGGBBAA numbers, while the buffer stores the bytes in the order
 * red, green, blue, alpha. A comparison builds a difference picture as it goes and saves all three
 * pictures when they don't match, so the failure message can point to them.
 */
#include "tests/support/gl/image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace support {

// The width and height are set before the body runs; fillRect clips against them.
Image::Image(int32_t w, int32_t h, uint32_t value) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4) {
    fillRect(0, 0, w, h, value);
}

// The source must hold at least w * h * 4 bytes, with no padding between rows.
Image Image::fromRGBA(int32_t w, int32_t h, const uint8_t* topDownRows) {
    Image image(w, h);
    std::copy_n(topDownRows, image.pixels.size(), image.pixels.begin());
    return image;
}

// Built by shifts, so the result doesn't depend on the machine's byte order: the bytes 12 34 56 78
// (hex) give 0x12345678.
uint32_t Image::rgba(int32_t x, int32_t y) const {
    const uint8_t* p = at(x, y);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The position must lie inside the picture; unlike fillRect, this doesn't clip.
void Image::set(int32_t x, int32_t y, uint32_t value) {
    uint8_t* p = at(x, y);
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

// Clips to the picture: x -2 with width 5 fills columns 0 to 2, and a rectangle wholly outside
// fills nothing.
void Image::fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t value) {
    for (int32_t row = std::max(y, 0); row < std::min(y + h, height); ++row) {
        for (int32_t col = std::max(x, 0); col < std::min(x + w, width); ++col) set(col, row, value);
    }
}

bool savePng(const Image& image, const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    std::error_code error;
    // The error code keeps this from throwing; if the folder can't be made, the write below fails
    // and gives false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // The row stride of 0 lets libpng work it out from the width, which fits the tightly packed
    // rows.
    return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

// A variable that is set but empty counts as unset.
std::string imageFolder() {
    const char* folder = std::getenv("ZEV_TEST_IMAGE_DIR");
    return folder && *folder ? folder : "test_images";
}

std::string pixelText(uint32_t rgba) {
    char text[16];
    std::snprintf(text, sizeof(text), "#%08x", rgba);
    return text;
}

::testing::AssertionResult imagesMatch(const Image& actual, const Image& expected, int32_t tolerance,
                                       const std::string& name) {
    int64_t mismatches = 0;
    int32_t firstX = -1;
    int32_t firstY = -1;
    const bool sameSize = actual.width == expected.width && actual.height == expected.height;
    // Takes the larger of each dimension; when the sizes differ the loop is skipped and this stays
    // plain black.
    Image diff(std::max(actual.width, expected.width), std::max(actual.height, expected.height), 0x000000ff);
    if (sameSize) {
        for (int32_t y = 0; y < actual.height; ++y) {
            for (int32_t x = 0; x < actual.width; ++x) {
                const uint8_t* a = actual.at(x, y);
                const uint8_t* e = expected.at(x, y);
                uint8_t* d = diff.at(x, y);
                bool bad = false;
                for (int c = 0; c < 4; ++c) {
                    const int32_t delta = std::abs(int32_t(a[c]) - int32_t(e[c]));
                    bad = bad || delta > tolerance;
                    // Differences are shown eight times stronger: 3 becomes 24, and 32 or more
                    // reaches 255. Alpha is left at 255 so the difference picture stays opaque.
                    if (c < 3) d[c] = uint8_t(std::min(255, delta * 8));
                }
                if (bad) {
                    // Full red marks a pixel beyond the tolerance, even when only its alpha
                    // differs.
                    d[0] = 255;
                    if (mismatches++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
            }
        }
    }
    const bool match = sameSize && mismatches == 0;
    std::string saved;
    if (!match || std::getenv("ZEV_SAVE_TEST_IMAGES")) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string file = (test ? std::string(test->test_suite_name()) + "." + test->name() + "_" : "") + name;
        // Names of parameterised tests contain slashes, which would otherwise become folders. This
        // runs before the image folder is put in front, whose own slashes must stay.
        std::replace(file.begin(), file.end(), '/', '_');
        const std::string stem = imageFolder() + "/" + file;
        const bool ok = savePng(actual, stem + "_actual.png") && savePng(expected, stem + "_expected.png") &&
                        savePng(diff, stem + "_diff.png");
        saved = ok ? " (pictures: " + stem + "_{actual,expected,diff}.png)" : " (pictures could not be saved)";
    }
    if (match) return ::testing::AssertionSuccess();
    // Reported before the pixel message, because with different sizes firstX and firstY are still
    // -1 and must not be used to read a pixel.
    if (!sameSize) {
        return ::testing::AssertionFailure() << name << ": size " << actual.width << "x" << actual.height
                                             << ", expected " << expected.width << "x" << expected.height << saved;
    }
    return ::testing::AssertionFailure() << name << ": " << mismatches << " pixels beyond tolerance " << tolerance
                                         << ", first at (" << firstX << ", " << firstY << ") "
                                         << pixelText(actual.rgba(firstX, firstY)) << " expected "
                                         << pixelText(expected.rgba(firstX, firstY)) << saved;
}

}  // namespace support
