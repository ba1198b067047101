#pragma once

#include <cstdint>

#include "ZEVEngine/native/graphics/TextureLoader.h"

// The decoders behind the loader types: PNG through libpng, WebP through libwebp, PVR containers read in place.
// Each takes over the file data it is given.

class PNGTextureLoader final : public TextureLoader {
public:
    uint32_t getType() const override { return tltPNG; }
    void load(void* data, uint32_t size) override;
};

class WEBPTextureLoader final : public TextureLoader {
public:
    uint32_t getType() const override { return tltWEBP; }
    void load(void* data, uint32_t size) override;
    bool isCacheable() const override { return true; }
};

// PVRTC 2 and 4 bpp of version 3 and legacy containers; the pixels stay inside the file data.
class PVRTextureLoader final : public TextureLoader {
public:
    uint32_t getType() const override { return tltPVR; }
    void load(void* data, uint32_t size) override;
};

// Decodes nothing: the loader keeps no image and no error.
class JPGTextureLoader final : public TextureLoader {
public:
    uint32_t getType() const override { return tltJPG; }
};

struct PNGImage {
    uint32_t format = numFormats;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t* pixels = nullptr;  // zev_malloc block, rows packed
    uint32_t size = 0;
};

// Decodes PNG bytes to RGB 8-8-8 (format 2) or RGBA 8-8-8-8 (format 0); answers a loader error code and, on
// success, the image (its pixels the caller's to free).
int32_t readPNGData(const uint8_t* data, uint32_t size, PNGImage& out);
