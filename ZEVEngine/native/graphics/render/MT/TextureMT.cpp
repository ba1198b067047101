/*
 * Creates, updates and binds textures on the Metal device. createImpl checks its input, then
 * either passes compressed data straight on or copies the image into a power-of-two buffer,
 * widening RGB to RGBA, before createMetalTexture uploads it. Binding records the texture in the
 * host's frame state as well as in the open encoder, so a shader bound later can pick it up.
 * Failures are left in mError.
 */
#include "ZEVEngine/native/graphics/render/MT/TextureMT.h"

#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

Texture* createTextureMT() { return new TextureMT; }

void destroyTextureMT(Texture* texture) { delete static_cast<TextureMT*>(texture); }

uint32_t getMaxTextureSizeMT() { return 0; }

void shutdownTextureMT() {}

const TextureBackend kBackend = {createTextureMT, destroyTextureMT, getMaxTextureSizeMT, shutdownTextureMT};

// The Metal pixel format of a texture format; invalid for those Metal has none for.
MTLPixelFormat metalFormat(uint32_t format) {
    switch (format) {
        case tfRGBA8888: return MTLPixelFormatRGBA8Unorm;
        case tfRGBA4444: return MTLPixelFormatABGR4Unorm;
        case tfRGB565: return MTLPixelFormatB5G6R5Unorm;
        case tfPVRTC2: return MTLPixelFormatPVRTC_RGBA_2BPP;
        case tfPVRTC4: return MTLPixelFormatPVRTC_RGBA_4BPP;
        default: return MTLPixelFormatInvalid;
    }
}

// Gives 512 for 300, leaves 256 as it is and gives 1 for 0. v must not exceed 2^31, above which p
// would wrap to 0 and the loop never end.
uint32_t roundUpToPowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

MetalFrameState* frameState() {
    MetalFrameHost* view = MetalFrameHost::get();
    return view ? &view->frameState() : nullptr;
}

}  // namespace

void TextureMT::createImpl(uint32_t format, uint32_t width, uint32_t height, const void* pixels, uint32_t size) {
    if (mTexture) {
        ZEV_LOG_ERROR("Create texture handle fail, because its already exists!\n");
        mError = teInvalidState;
        return;
    }
    // A size of 0, an unknown format or too few pixels for the size is refused, as on OpenGL ES.
    if (width == 0 || height == 0 || width > MTLDevice::kMaxTextureSize || height > MTLDevice::kMaxTextureSize ||
        format >= numFormats) {
        mError = teInvalidParam;
        return;
    }
    const uint32_t bitsPerPixel = Texture::getBitsPerPixel(format);
    // Worked out in 64 bits so that the product can't wrap: 300 x 200 at 32 bits per pixel needs
    // 240000 bytes.
    const uint64_t needed = uint64_t(width) * height * bitsPerPixel / 8;
    if (!pixels || size < needed) {
        mError = teInvalidParam;
        return;
    }
    // RGB 8-8-8 has no Metal format of its own but is let through, because it is converted further
    // down.
    if (format != tfRGB888 && metalFormat(format) == MTLPixelFormatInvalid) {
        mError = teInvalidFormat;
        return;
    }
    const uint32_t potWidth = roundUpToPowerOfTwo(width);
    const uint32_t potHeight = roundUpToPowerOfTwo(height);
    const bool compressed = Texture::isCompressed(format);
    // Compressed data is stored in blocks and can't be padded row by row as below, so it must
    // already have power-of-two sides.
    if (compressed && (potWidth != width || potHeight != height)) {
        mError = teNotPowerOfTwo;
        return;
    }
    if (compressed) {
        mFormat = format;
        mWidth = width;
        mHeight = height;
        createMetalTexture(pixels);
        return;
    }
    // Rows go to the start of their rounded rows; RGB 8-8-8 becomes opaque RGBA 8-8-8-8.
    const bool expand = format == tfRGB888;
    if (expand) ZEV_LOG_WARNING("Fail to create texture with format rgb888, autoconverting to rgba8888...\n");
    const uint32_t sourceBytes = bitsPerPixel / 8;
    const uint32_t targetBytes = expand ? 4 : sourceBytes;
    // A 300 x 200 RGB image gets a buffer of 512 x 256 x 4 = 524288 bytes.
    const size_t roundedSize = size_t(potWidth) * potHeight * targetBytes;
    auto* rounded = static_cast<uint8_t*>(zev_malloc(uint32_t(roundedSize)));
    if (!rounded) {
        mError = teNotEnoughMemory;
        return;
    }
    // For widened images the 0xff fill supplies the alpha bytes, which the copy below never
    // writes; it also makes the padding opaque white. Other formats are padded with zeros.
    std::memset(rounded, expand ? 0xff : 0, roundedSize);
    const auto* source = static_cast<const uint8_t*>(pixels);
    for (uint32_t y = 0; y < height; ++y) {
        // The two row lengths differ: for that RGB image, row 1 is read from byte 900 and written
        // at byte 2048.
        uint8_t* row = rounded + size_t(y) * potWidth * targetBytes;
        const uint8_t* from = source + size_t(y) * width * sourceBytes;
        if (!expand) {
            std::memcpy(row, from, size_t(width) * sourceBytes);
            continue;
        }
        for (uint32_t x = 0; x < width; ++x) std::memcpy(row + size_t(x) * 4, from + size_t(x) * 3, 3);
    }
    mFormat = expand ? uint32_t(tfRGBA8888) : format;
    // The rounded size is what the texture reports from now on, 512 x 256 in the example, with the
    // image in the corner at 0, 0.
    mWidth = potWidth;
    mHeight = potHeight;
    createMetalTexture(rounded);
    // Can be freed at once, as replaceRegion has copied the pixels by the time it returns; a
    // failed creation passes here too.
    zev_free(rounded);
}

void TextureMT::createMetalTexture(const void* pixels) {
    MetalFrameState* state = frameState();
    const MTLTextureDescriptor descriptor =
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(metalFormat(mFormat), mWidth, mHeight);
    mTexture = state && state->device ? state->device->newTextureWithDescriptor(descriptor) : nullptr;
    if (!mTexture) {
        ZEV_LOG_ERROR("Fail to create texture, API Error code is '%d'\n", int(descriptor.pixelFormat));
        mError = teAPIError;
        return;
    }
    // Metal expects 0 bytes per row for PVRTC data. Otherwise rows are tightly packed: 512 pixels
    // at 32 bits take 2048 bytes.
    const uint32_t bytesPerRow = Texture::isCompressed(mFormat) ? 0 : mWidth * Texture::getBitsPerPixel(mFormat) / 8;
    mTexture->replaceRegion(MTLRegionMake2D(0, 0, mWidth, mHeight), 0, pixels, bytesPerRow);
}

// Pixels must be in the stored format, since nothing is converted here: a texture made from RGB
// takes RGBA updates.
bool TextureMT::updateSubImage(uint32_t x, uint32_t y, uint32_t width, uint32_t height, const void* pixels) {
    // The sums are 64-bit so that a huge x or width can't wrap past the check. The limits are the
    // rounded size, so the padding can be written too.
    if (mError != teOK || !mTexture || mFormat >= numFormats || Texture::isCompressed(mFormat) ||
        uint64_t(x) + width > mWidth || uint64_t(y) + height > mHeight || !pixels) {
        return false;
    }
    mTexture->replaceRegion(MTLRegionMake2D(x, y, width, height), 0, pixels,
                            width * Texture::getBitsPerPixel(mFormat) / 8);
    return true;
}

void TextureMT::bind(uint32_t unit) {
    MetalFrameState* state = frameState();
    if (!state) return;
    // Stored whatever the unit, and ShaderMT::bind later sets the stored texture at unit 0.
    state->storedCurrentTexture = mTexture;
    if (state->storedFrameRenderEncoder) state->storedFrameRenderEncoder->setFragmentTexture(mTexture, unit);
}

void TextureMT::unbind(uint32_t unit) {
    MetalFrameState* state = frameState();
    if (!state) return;
    // Another texture bound since then stays stored, but the encoder's unit is cleared either way.
    if (state->storedCurrentTexture == mTexture) state->storedCurrentTexture.reset();
    if (state->storedFrameRenderEncoder) state->storedFrameRenderEncoder->setFragmentTexture(nullptr, unit);
}

void TextureMT::copyFromScreen(TexturePoint, TexturePoint, TexturePoint) {}

namespace mt {

const TextureBackend* getTextureBackend() { return &kBackend; }

}  // namespace mt
