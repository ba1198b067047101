#pragma once

#include <cstdint>
#include <vector>

#include "frameworks/Metal/MTLTypes.h"

struct MTLTextureDescriptor {
    MTLTextureType textureType = MTLTextureType2D;
    MTLPixelFormat pixelFormat = MTLPixelFormatRGBA8Unorm;
    uint32_t width = 1;
    uint32_t height = 1;

    static MTLTextureDescriptor texture2DDescriptorWithPixelFormat(MTLPixelFormat format, uint32_t width,
                                                                   uint32_t height) {
        return {MTLTextureType2D, format, width, height};
    }
};

// Linear colour of one texel, channels 0 to 1.
struct MTLColor4 {
    float r, g, b, a;
};

// A 2D image of one level in one of the uncompressed formats the device supports.
class MTLTexture {
public:
    explicit MTLTexture(const MTLTextureDescriptor& descriptor);

    uint32_t width() const { return mWidth; }
    uint32_t height() const { return mHeight; }
    MTLPixelFormat pixelFormat() const { return mFormat; }

    // Copies rows of bytesPerRow bytes into the region; a region outside the texture is ignored.
    void replaceRegion(MTLRegion region, uint32_t level, const void* bytes, uint32_t bytesPerRow);
    // Copies the region out, rows of bytesPerRow bytes.
    void getBytes(void* bytes, uint32_t bytesPerRow, MTLRegion region, uint32_t level) const;

    // Texel (x, y), which must lie inside.
    MTLColor4 read(uint32_t x, uint32_t y) const {
        if (mFormat == MTLPixelFormatRGBA8Unorm) {
            const uint8_t* p = mBytes.data() + (size_t(y) * mWidth + x) * 4;
            constexpr float k = 1.0f / 255.0f;
            return {float(p[0]) * k, float(p[1]) * k, float(p[2]) * k, float(p[3]) * k};
        }
        return readPacked(x, y);
    }
    uint8_t* texelAddress(uint32_t x, uint32_t y) { return mBytes.data() + (size_t(y) * mWidth + x) * mBytesPerPixel; }
    const uint8_t* texelAddress(uint32_t x, uint32_t y) const {
        return mBytes.data() + (size_t(y) * mWidth + x) * mBytesPerPixel;
    }

    // Bytes per pixel of a supported format, 0 for any other.
    static uint32_t bytesPerPixel(MTLPixelFormat format);

private:
    MTLColor4 readPacked(uint32_t x, uint32_t y) const;

    uint32_t mWidth;
    uint32_t mHeight;
    MTLPixelFormat mFormat;
    uint32_t mBytesPerPixel;
    std::vector<uint8_t> mBytes;
};
