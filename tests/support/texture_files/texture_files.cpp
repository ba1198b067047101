/*
 * Makes image files in memory: PNG through libpng, lossless WebP through libwebp, and two PVR
 * layouts assembled byte by byte. Both PNG makers share writePng and pass their header calls as a
 * lambda; the PVR makers place numbers with put32 and append filler data. Pixels are read row
 * after row without padding, so callers must supply width times height of them.
 */
#include "tests/support/texture_files/texture_files.h"

#include <png.h>
#include <webp/encode.h>

#include <cstring>

namespace texture_files {
namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// The string needs no flushing, but a null callback would make libpng use its default one, which
// expects a FILE.
void flushNothing(png_structp) {}

// Writes the image; `prepare` sets the header and any chunks before the rows.
template <typename Prepare>
std::string writePng(uint32_t height, uint32_t rowBytes, const uint8_t* rows, Prepare prepare) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here with a nonzero value, so a failed write gives an
    // empty string.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, appendBytes, flushNothing);
        prepare(png, info);
        png_write_info(png, info);
        for (uint32_t y = 0; y < height; ++y) png_write_row(png, rows + size_t(y) * rowBytes);
        png_write_end(png, nullptr);
    } else {
        out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

void put32(std::string& s, size_t at, uint32_t v) {
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01. The string must already reach at +
    // 4.
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::vector<uint8_t> solid(uint32_t width, uint32_t height, std::vector<uint8_t> pixel) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < width * height; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

std::string png(uint32_t width, uint32_t height, int colorType, const std::vector<uint8_t>& pixels) {
    // The fallback of 4 channels fits RGBA. A row of 5 RGB pixels takes 15 bytes.
    const uint32_t channels = colorType == PNG_COLOR_TYPE_GRAY ? 1 : colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    return writePng(height, width * channels, pixels.data(), [&](png_structp p, png_infop i) {
        png_set_IHDR(p, i, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
    });
}

std::string palettePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgbPalette,
                       const std::vector<uint8_t>& alphas, const std::vector<uint8_t>& indices) {
    std::vector<png_color> palette;
    // Only whole triples become colours: 7 bytes give 2, and the last byte is dropped.
    for (size_t i = 0; i + 2 < rgbPalette.size(); i += 3) palette.push_back({rgbPalette[i], rgbPalette[i + 1], rgbPalette[i + 2]});
    return writePng(height, width, indices.data(), [&](png_structp p, png_infop i) {
        png_set_IHDR(p, i, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(p, i, palette.data(), int(palette.size()));
        // Alphas belong to the first palette entries in order; entries beyond the list are opaque.
        png_set_tRNS(p, i, alphas.data(), int(alphas.size()), nullptr);
    });
}

std::string webp(uint32_t width, uint32_t height, bool alpha, const std::vector<uint8_t>& pixels) {
    uint8_t* encoded = nullptr;
    // Lossless coding brings visible pixels back exactly, though colours under full transparency
    // may change.
    const size_t size = alpha ? WebPEncodeLosslessRGBA(pixels.data(), int(width), int(height), int(width * 4), &encoded)
                              : WebPEncodeLosslessRGB(pixels.data(), int(width), int(height), int(width * 3), &encoded);
    // The encoder allocated the buffer, so its bytes are copied before it is freed.
    std::string out(reinterpret_cast<const char*>(encoded), size);
    WebPFree(encoded);
    return out;
}

std::string pvr3(uint64_t pixelFormat, uint32_t width, uint32_t height, uint32_t metadataSize, uint32_t dataSize) {
    std::string s(52, '\0');
    s[0] = 'P';
    s[1] = 'V';
    s[2] = 'R';
    s[3] = 3;
    // Low half first, so bytes 8 to 15 form one little-endian 64-bit value.
    put32(s, 8, uint32_t(pixelFormat));
    put32(s, 12, uint32_t(pixelFormat >> 32));
    // Height precedes width in the header, the reverse of the parameters.
    put32(s, 24, height);
    put32(s, 28, width);
    put32(s, 36, 1);  // surfaces
    put32(s, 40, 1);  // faces
    put32(s, 44, 1);  // levels
    put32(s, 48, metadataSize);
    // Metadata is zeros and data is 0x5a, so a reader that skips the wrong length gets visibly
    // different bytes.
    s.append(metadataSize, '\0');
    s.append(dataSize, '\x5a');
    return s;
}

std::string pvrLegacy(uint8_t pixelType, uint32_t width, uint32_t height, uint32_t dataSize) {
    std::string s(52, '\0');
    // This layout begins with its own header length and carries its "PVR!" mark at byte 44 instead
    // of at the start.
    put32(s, 0, 52);
    put32(s, 4, height);
    put32(s, 8, width);
    s[16] = char(pixelType);
    std::memcpy(&s[44], "PVR!", 4);
    s.append(dataSize, '\x5a');
    return s;
}

}  // namespace texture_files
