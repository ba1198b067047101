/*
 * Rasterises simple shapes straight into a byte array. The filled shapes decide which pixels they
 * cover and pass each one to put, which does the clipping, so callers may draw across the edges.
 * blit skips put and clips for itself, because it has to carry alpha over as well. Later drawing
 * replaces earlier drawing, so pictures are built from back to front.
 */
#include "tools/sample_art/canvas.h"

#include <algorithm>
#include <cmath>

namespace sample_art {

// Every byte starts at 0, so whatever is never drawn on stays fully transparent.
Canvas::Canvas(int32_t width, int32_t height)
    : mWidth(width), mHeight(height), mRgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {}

void Canvas::put(int32_t x, int32_t y, uint32_t color) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    uint8_t* pixel = &mRgba[(static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) * 4];
    pixel[0] = static_cast<uint8_t>(color >> 16);
    pixel[1] = static_cast<uint8_t>(color >> 8);
    pixel[2] = static_cast<uint8_t>(color);
    pixel[3] = 255;
}

// Rounds the two edges rather than the size, so rectangles that share an edge meet without gap or
// overlap: x = 10.4, w = 5.2 covers 10 ... 15, and a neighbour starting at 15.6 begins at 16.
void Canvas::fillRect(float x, float y, float w, float h, uint32_t color) {
    const int32_t x0 = static_cast<int32_t>(std::lround(x));
    const int32_t y0 = static_cast<int32_t>(std::lround(y));
    const int32_t x1 = static_cast<int32_t>(std::lround(x + w));
    const int32_t y1 = static_cast<int32_t>(std::lround(y + h));
    for (int32_t py = y0; py < y1; ++py)
        for (int32_t px = x0; px < x1; ++px) put(px, py, color);
}

void Canvas::fillPolygon(const std::vector<Point>& corners, uint32_t color) {
    if (corners.size() < 3) return;
    float top = corners[0].y;
    float bottom = corners[0].y;
    for (const Point& p : corners) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Each row's span between the edges that cross the row's middle.
    for (int32_t py = static_cast<int32_t>(std::floor(top)); py <= static_cast<int32_t>(std::ceil(bottom)); ++py) {
        const float y = static_cast<float>(py) + 0.5f;
        // If no edge crosses the row, left stays above right and the loop below draws nothing.
        float left = 1e9f;
        float right = -1e9f;
        for (size_t i = 0; i < corners.size(); ++i) {
            const Point& a = corners[i];
            const Point& b = corners[(i + 1) % corners.size()];
            // Skips edges that lie wholly above or below the row's middle. Level edges are skipped
            // too, as they would divide by zero below; their neighbours supply the same end
            // points.
            if ((y < a.y && y < b.y) || (y > a.y && y > b.y) || a.y == b.y) continue;
            // Follows the edge to the row's middle: from (0, 0) to (10, 20), y = 4.5 gives x =
            // 2.25.
            const float x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
        // One span a row is why the polygon has to be convex. The right end is left out, so shapes
        // sharing an edge don't overlap.
        for (int32_t px = static_cast<int32_t>(std::lround(left)); px < static_cast<int32_t>(std::lround(right)); ++px)
            put(px, py, color);
    }
}

void Canvas::fillCircle(float cx, float cy, float radius, uint32_t color) {
    for (int32_t py = static_cast<int32_t>(cy - radius); py <= static_cast<int32_t>(cy + radius); ++py) {
        for (int32_t px = static_cast<int32_t>(cx - radius); px <= static_cast<int32_t>(cx + radius); ++px) {
            // A pixel belongs to the circle when its centre does: radius 1 around (2, 2) fills the
            // four pixels touching that point.
            const float dx = static_cast<float>(px) + 0.5f - cx;
            const float dy = static_cast<float>(py) + 0.5f - cy;
            if (dx * dx + dy * dy <= radius * radius) put(px, py, color);
        }
    }
}

// The strips overlap at the corners, which does no harm as they are opaque and of one colour.
void Canvas::frameRect(float x, float y, float w, float h, float thickness, uint32_t color) {
    fillRect(x, y, w, thickness, color);
    fillRect(x, y + h - thickness, w, thickness, color);
    fillRect(x, y, thickness, h, color);
    fillRect(x + w - thickness, y, thickness, h, color);
}

void Canvas::blit(const Canvas& picture, int32_t x, int32_t y) {
    for (int32_t py = 0; py < picture.mHeight; ++py) {
        for (int32_t px = 0; px < picture.mWidth; ++px) {
            const int32_t tx = x + px;
            const int32_t ty = y + py;
            if (tx < 0 || ty < 0 || tx >= mWidth || ty >= mHeight) continue;
            const size_t from = (static_cast<size_t>(py) * static_cast<size_t>(picture.mWidth) + static_cast<size_t>(px)) * 4;
            const size_t to = (static_cast<size_t>(ty) * static_cast<size_t>(mWidth) + static_cast<size_t>(tx)) * 4;
            // Copies all four bytes without blending, so transparent source pixels erase what was
            // there.
            std::copy_n(&picture.mRgba[from], 4, &mRgba[to]);
        }
    }
}

uint32_t shade(uint32_t color, float factor) {
    auto channel = [&](int32_t shift) {
        const float v = static_cast<float>((color >> shift) & 0xff);
        // Above 1 the factor closes part of the distance to 255: a channel of 100 becomes 65 at
        // 0.65 and 138 at 1.25, fractions being cut off. At 2 it is white.
        const float out = factor <= 1.0f ? v * factor : v + (255.0f - v) * (factor - 1.0f);
        return static_cast<uint32_t>(std::clamp(out, 0.0f, 255.0f)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

}  // namespace sample_art
