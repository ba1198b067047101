/*
 * Reads PVR containers, version 3 and legacy, without copying: the loader keeps the file data as
 * its buffer and points at level 0 inside it. readHeader brings both layouts into one PVRHeader,
 * check refuses what the loader does not take, and only then does load hand the block to setImage.
 * On an error load frees the data itself.
 */
#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/graphics/TextureLoaders.h"

namespace {

constexpr uint32_t kMinSize = 56;
constexpr uint32_t kHeaderSize = 52;
// Version 3 pixel formats that are compression schemes, and the channel layout "rgba" of 4 bits each.
constexpr uint64_t kPVR3PVRTC2 = 1;
constexpr uint64_t kPVR3PVRTC4 = 3;
constexpr uint64_t kPVR3ETC1 = 6;
constexpr uint64_t kPVR3ETC2RGBA = 23;
constexpr uint8_t kPVR3RGBA4444[8] = {'r', 'g', 'b', 'a', 4, 4, 4, 4};

// Assembles the value byte by byte, lowest first, so neither alignment nor the host's byte order
// matters.
uint32_t read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t formatOfVersion3(const uint8_t* pixelFormat) {
    if (std::memcmp(pixelFormat, kPVR3RGBA4444, sizeof(kPVR3RGBA4444)) == 0) return tfRGBA4444;
    const uint64_t value = uint64_t(read32(pixelFormat)) | uint64_t(read32(pixelFormat + 4)) << 32;
    switch (value) {
        case kPVR3PVRTC2:
            return tfPVRTC2;
        case kPVR3PVRTC4:
            return tfPVRTC4;
        case kPVR3ETC1:
            return tfETC1;
        case kPVR3ETC2RGBA:
            return tfETC2;
        default:
            return numFormats;
    }
}

uint32_t formatOfLegacy(uint8_t pixelType) {
    switch (pixelType) {
        case 0x10:
            return tfRGBA4444;
        case 0x18:
            return tfPVRTC2;
        case 0x19:
            return tfPVRTC4;
        case 0x36:
            return tfETC1;
        default:
            return numFormats;
    }
}

struct PVRHeader {
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint64_t pixelOffset;
};

// The container's header; a loader error code.
int32_t readHeader(const uint8_t* p, uint32_t size, PVRHeader& out) {
    // The minimum of 56 bytes covers the furthest read below, the four bytes at offset 48.
    if (!p || size < kMinSize) return tleInvalidData;
    if (p[0] == 'P' && p[1] == 'V' && p[2] == 'R' && p[3] == 3) {
        // Metadata of variable length sits between header and pixels; the sum is 64-bit, so a huge
        // length cannot wrap to a small offset.
        out = {formatOfVersion3(p + 8), read32(p + 28), read32(p + 24), uint64_t(kHeaderSize) + read32(p + 48)};
    } else if (std::memcmp(p + 44, "PVR!", 4) == 0) {
        out = {formatOfLegacy(p[16]), read32(p + 8), read32(p + 4), kHeaderSize};
    } else {
        return tleInvalidData;
    }
    return out.format == numFormats ? tleInvalidFormat : tleOK;
}

// Bytes of level 0: blocks of 8 x 4 (2 bpp) or 4 x 4 (4 bpp) pixels, at least 2 across and down, 8 bytes each.
uint64_t levelZeroSize(const PVRHeader& header) {
    // A 256 x 256 image at 2 bpp has 32 x 64 blocks, 16,384 bytes; an 8 x 8 one has 1 x 2, raised
    // to 2 x 2, so 32 bytes.
    const uint32_t blockWidth = header.format == tfPVRTC2 ? 8 : 4;
    const uint64_t across = std::max<uint64_t>(header.width / blockWidth, 2);
    const uint64_t down = std::max<uint64_t>(header.height / 4, 2);
    return across * down * 8;
}

// Formats that readHeader recognises but this loader does not take give tleUnsupported; unknown
// ones have already failed with tleInvalidFormat.
int32_t check(const PVRHeader& header, uint32_t size) {
    if (header.format == tfRGBA4444 || header.format == tfETC1 || header.format == tfETC2) return tleUnsupported;
    if (header.width != header.height) return tleNotSquare;
    // The sides are equal by now, so testing one covers both.
    if (header.width == 0) return tleInvalidData;
    // Header, metadata and level 0 must all lie inside the data.
    if (header.pixelOffset + levelZeroSize(header) > size) return tleInvalidData;
    return tleOK;
}

}  // namespace

void PVRTextureLoader::load(void* data, uint32_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    PVRHeader header{};
    int32_t error = readHeader(bytes, size, header);
    if (error == tleOK) error = check(header, size);
    if (error != tleOK) {
        zev_free(data);
        setError(error);
        return;
    }
    setImage(data, header.format, header.width, header.height, bytes + header.pixelOffset,
             uint32_t(levelZeroSize(header)));
}
