#pragma once

#include <cstdint>
#include <vector>

// An RGBA picture (not premultiplied, rows top-down) with the few filled shapes the sample art is drawn from.
// Colours are 0xRRGGBB; every shape is drawn opaque over what is there, edges without smoothing.
namespace sample_art {

struct Point {
    float x;
    float y;
};

class Canvas {
public:
    Canvas(int32_t width, int32_t height);

    int32_t width() const { return mWidth; }
    int32_t height() const { return mHeight; }
    const std::vector<uint8_t>& rgba() const { return mRgba; }

    void fillRect(float x, float y, float w, float h, uint32_t color);
    // A convex polygon, corners in order.
    void fillPolygon(const std::vector<Point>& corners, uint32_t color);
    void fillCircle(float cx, float cy, float radius, uint32_t color);
    // A frame of the given thickness inside the rectangle.
    void frameRect(float x, float y, float w, float h, float thickness, uint32_t color);
    // Copies `picture` with its top left corner at (x, y).
    void blit(const Canvas& picture, int32_t x, int32_t y);

private:
    void put(int32_t x, int32_t y, uint32_t color);

    int32_t mWidth;
    int32_t mHeight;
    std::vector<uint8_t> mRgba;
};

// The colour scaled towards black (factor < 1) or white (factor > 1).
uint32_t shade(uint32_t color, float factor);

}  // namespace sample_art
