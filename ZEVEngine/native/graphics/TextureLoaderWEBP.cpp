/*
 * Decodes WebP data into a fresh packed RGB or RGBA buffer through libwebp, choosing the layout by
 * the alpha flag in the stream's features. The file data is freed on each path, and the loader
 * ends with either an image or an error.
 */
#include <webp/decode.h>

#include "ZEVEngine/native/graphics/TextureLoaders.h"

void WEBPTextureLoader::load(void* data, uint32_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    WebPBitstreamFeatures features;
    if (!bytes || WebPGetFeatures(bytes, size, &features) != VP8_STATUS_OK || features.width <= 0 ||
        features.height <= 0) {
        zev_free(data);
        setError(tleInvalidFormat);
        return;
    }
    const uint32_t width = uint32_t(features.width);
    const uint32_t height = uint32_t(features.height);
    const uint32_t bytesPerPixel = features.has_alpha ? 4 : 3;
    const uint64_t stride = uint64_t(width) * bytesPerPixel;
    const uint64_t pixelBytes = stride * height;
    // A null pointer stands for both an oversized image and a failed allocation, so one branch
    // below handles them.
    auto* pixels = width <= kMaxDecodedSide && height <= kMaxDecodedSide && pixelBytes <= UINT32_MAX
                       ? static_cast<uint8_t*>(zev_malloc(uint32_t(pixelBytes)))
                       : nullptr;
    if (!pixels) {
        zev_free(data);
        setError(tleNotEnoughMemory);
        return;
    }
    const uint8_t* decoded = features.has_alpha
                                 ? WebPDecodeRGBAInto(bytes, size, pixels, size_t(pixelBytes), int(stride))
                                 : WebPDecodeRGBInto(bytes, size, pixels, size_t(pixelBytes), int(stride));
    // libwebp reads from data until here; afterwards only pixels is left to free.
    zev_free(data);
    if (!decoded) {
        zev_free(pixels);
        setError(tleInvalidData);
        return;
    }
    setImage(pixels, features.has_alpha ? tfRGBA8888 : tfRGB888, width, height, pixels, uint32_t(pixelBytes));
}
