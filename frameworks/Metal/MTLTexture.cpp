/*
 * Stores a single-level image as tightly packed rows and converts its texels to float colours.
 * Uploads and readbacks copy raw bytes without converting formats, checking the region and row
 * pitch first and returning silently when either is unsuitable. Reading a texel decodes the stored
 * format at that moment.
 */
#include "frameworks/Metal/MTLTexture.h"

#include <algorithm>
#include <cstring>

// mBytesPerPixel is declared before mBytes, so it is ready when the storage is sized; keep that
// order. Widening to size_t first keeps the product from wrapping at 32 bits, and the vector
// starts zeroed.
MTLTexture::MTLTexture(const MTLTextureDescriptor& descriptor)
    : mWidth(descriptor.width),
      mHeight(descriptor.height),
      mFormat(descriptor.pixelFormat),
      mBytesPerPixel(bytesPerPixel(descriptor.pixelFormat)),
      mBytes(size_t(descriptor.width) * descriptor.height * mBytesPerPixel) {}

uint32_t MTLTexture::bytesPerPixel(MTLPixelFormat format) {
    switch (format) {
        case MTLPixelFormatRGBA8Unorm:
        case MTLPixelFormatBGRA8Unorm:
            return 4;
        case MTLPixelFormatABGR4Unorm:
        case MTLPixelFormatB5G6R5Unorm:
            return 2;
        default:
            // Formats without a whole-byte layout here, such as PVRTC, end up with empty storage.
            return 0;
    }
}

void MTLTexture::replaceRegion(MTLRegion region, uint32_t level, const void* bytes, uint32_t bytesPerRow) {
    const MTLOrigin& o = region.origin;
    const MTLSize& s = region.size;
    // The sums are made in 64 bits: an x of 4294967295 plus a width of 2 would wrap to 1 in 32
    // bits and pass the check.
    if (level != 0 || !bytes || uint64_t(o.x) + s.width > mWidth || uint64_t(o.y) + s.height > mHeight) return;
    const size_t rowBytes = size_t(s.width) * mBytesPerPixel;
    if (bytesPerRow < rowBytes) return;
    const auto* source = static_cast<const uint8_t*>(bytes);
    for (uint32_t row = 0; row < s.height; ++row) {
        // Source rows are bytesPerRow apart but texture rows are mWidth texels apart. For 2 RGBA8
        // texels with a pitch of 16, each row copies 8 bytes and skips 8.
        std::memcpy(texelAddress(o.x, o.y + row), source + size_t(row) * bytesPerRow, rowBytes);
    }
}

void MTLTexture::getBytes(void* bytes, uint32_t bytesPerRow, MTLRegion region, uint32_t level) const {
    const MTLOrigin& o = region.origin;
    const MTLSize& s = region.size;
    if (level != 0 || !bytes || uint64_t(o.x) + s.width > mWidth || uint64_t(o.y) + s.height > mHeight) return;
    const size_t rowBytes = size_t(s.width) * mBytesPerPixel;
    if (bytesPerRow < rowBytes) return;
    auto* target = static_cast<uint8_t*>(bytes);
    for (uint32_t row = 0; row < s.height; ++row) {
        // Padding between the target's rows is left untouched.
        std::memcpy(target + size_t(row) * bytesPerRow,
                    mBytes.data() + (size_t(o.y + row) * mWidth + o.x) * mBytesPerPixel, rowBytes);
    }
}

MTLColor4 MTLTexture::readPacked(uint32_t x, uint32_t y) const {
    const uint8_t* p = mBytes.data() + (size_t(y) * mWidth + x) * mBytesPerPixel;
    constexpr float k8 = 1.0f / 255.0f;
    switch (mFormat) {
        case MTLPixelFormatRGBA8Unorm:
            return {p[0] * k8, p[1] * k8, p[2] * k8, p[3] * k8};
        case MTLPixelFormatBGRA8Unorm:
            return {p[2] * k8, p[1] * k8, p[0] * k8, p[3] * k8};
        case MTLPixelFormatABGR4Unorm: {
            // Packed components from the least significant bits: alpha, blue, green, red.
            const uint16_t v = uint16_t(p[0] | (p[1] << 8));
            constexpr float k4 = 1.0f / 15.0f;
            return {float(v >> 12) * k4, float((v >> 8) & 0xF) * k4, float((v >> 4) & 0xF) * k4, float(v & 0xF) * k4};
        }
        case MTLPixelFormatB5G6R5Unorm: {
            const uint16_t v = uint16_t(p[0] | (p[1] << 8));
            // Red sits in the top five bits, so 0xF800 is pure red. Each field is divided by its
            // own maximum, and alpha is 1 as none is stored.
            return {float(v >> 11) / 31.0f, float((v >> 5) & 0x3F) / 63.0f, float(v & 0x1F) / 31.0f, 1.0f};
        }
        default:
            return {0, 0, 0, 1};
    }
}
