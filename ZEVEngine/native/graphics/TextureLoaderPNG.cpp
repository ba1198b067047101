/*
 * Decodes a PNG held in memory into packed RGB or RGBA rows through libpng. load hands the bytes
 * to readPNGData, which checks the signature, installs the callbacks and runs decode under setjmp,
 * while libpng pulls its input through readFromMemory. A libpng error leaves by a long jump to
 * that setjmp, so cleanup sits after it, where normal returns and jumps meet. Grayscale images are
 * refused with tleInvalidFormat; palette images come out as RGB or RGBA.
 */
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/TextureLoaders.h"

namespace {

constexpr uint32_t kSignatureSize = 8;

// Read cursor over the caller's bytes, which are borrowed and must outlive the decoding. position
// never passes size, so size - position cannot wrap below zero.
struct PNGSource {
    const uint8_t* data;
    uint32_t size;
    uint32_t position;
    bool overrun;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PNGSource*>(png_get_io_ptr(png));
    if (length > source->size - source->position) {
        // Recorded before png_error, which does not return, so that readPNGData can tell truncated
        // data from other libpng errors.
        source->overrun = true;
        png_error(png, "read past the end of the data");
    }
    std::memcpy(out, source->data + source->position, length);
    source->position += uint32_t(length);
}

// libpng requires its error handler not to return, hence the jump to the setjmp in readPNGData.
void onPNGError(png_structp png, png_const_charp message) {
    ZEV_LOG_ERROR("libpng: %s\n", message);
    png_longjmp(png, 1);
}

void onPNGWarning(png_structp, png_const_charp) {}

// The decoding steps between setjmp and the end; holds nothing that needs destruction, since libpng's errors
// jump back over it. `rows` and `out.pixels` stay visible to the caller, who frees them after a jump.
int32_t decode(png_structp png, png_infop info, PNGImage& out, png_bytep* volatile& rows) {
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (bitDepth < 8) png_set_packing(png);
    // Applies the transformations requested above to info, so the colour type and row size read
    // below describe the output rows. A palette image with a tRNS chunk, for example, now reports
    // RGB_ALPHA.
    png_read_update_info(png, info);

    const int finalType = png_get_color_type(png, info);
    if (finalType != PNG_COLOR_TYPE_RGB && finalType != PNG_COLOR_TYPE_RGB_ALPHA) return tleInvalidFormat;
    const uint32_t bytesPerPixel = finalType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    const uint64_t rowBytes = uint64_t(width) * bytesPerPixel;
    const uint64_t size = rowBytes * height;
    // The row size must match exactly because rows are laid out without padding. The largest
    // accepted image, 16384 x 16384 RGBA, takes 1,073,741,824 bytes, which still fits the 32-bit
    // size.
    if (width > TextureLoader::kMaxDecodedSide || height > TextureLoader::kMaxDecodedSide || size > UINT32_MAX ||
        png_get_rowbytes(png, info) != rowBytes) {
        return tleNotEnoughMemory;
    }
    out.pixels = static_cast<uint8_t*>(zev_malloc(uint32_t(size)));
    rows = static_cast<png_bytep*>(zev_malloc(uint32_t(height * sizeof(png_bytep))));
    if (!out.pixels || !rows) return tleNotEnoughMemory;
    for (uint32_t y = 0; y < height; ++y) rows[y] = out.pixels + y * rowBytes;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    out.format = bytesPerPixel == 3 ? tfRGB888 : tfRGBA8888;
    out.width = width;
    out.height = height;
    out.size = uint32_t(size);
    return tleOK;
}

}  // namespace

int32_t readPNGData(const uint8_t* data, uint32_t size, PNGImage& out) {
    out = PNGImage();
    if (!data || size < kSignatureSize) {
        ZEV_LOG_ERROR("Invalid PNG file header!\n");
        return tleInvalidData;
    }
    if (png_sig_cmp(data, 0, kSignatureSize) != 0) {
        ZEV_LOG_ERROR("Invalid PNG file signature!\n");
        return tleInvalidData;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPNGError, onPNGWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return tleNotEnoughMemory;
    }
    PNGSource source{data, size, 0, false};
    png_set_read_fn(png, &source, readFromMemory);
    // volatile because decode changes it after setjmp; a plain local would be indeterminate after
    // a jump, and the row table could not be freed.
    png_bytep* volatile rows = nullptr;
    volatile int32_t error = tleUnknown;
    if (setjmp(png_jmpbuf(png)) == 0) {
        error = decode(png, info, out, rows);
    } else {
        error = source.overrun ? tleInvalidData : tleUnknown;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    zev_free(rows);
    // decode may have allocated the pixels before it failed; resetting out keeps the caller from
    // seeing a freed pointer.
    if (error != tleOK) {
        zev_free(out.pixels);
        out = PNGImage();
    }
    return error;
}

void PNGTextureLoader::load(void* data, uint32_t size) {
    PNGImage image;
    const int32_t error = readPNGData(static_cast<const uint8_t*>(data), size, image);
    zev_free(data);
    setError(error);
    if (error == tleOK) setImage(image.pixels, image.format, image.width, image.height, image.pixels, image.size);
}
