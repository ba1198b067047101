/*
 * Encodes raw pixel rows completely in memory, as WebP or PNG, and then puts the bytes on disk.
 * Both write overloads end in the Pixels one, which checks the shape and picks the encoder by the
 * path's extension. The encoders report failure by returning false, and no file is touched until
 * one of them has succeeded.
 */
#include "tools/map_tiles/image_file.h"

#include <png.h>
#include <unistd.h>
#include <webp/encode.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr float kWebpQuality = 88.0f;

bool encodeWebp(const image_file::Pixels& image, std::string& bytes) {
    uint8_t* output = nullptr;
    const int stride = image.width * image.channels;
    const size_t size = image.channels == 4
                            ? WebPEncodeRGBA(image.data, image.width, image.height, stride, kWebpQuality, &output)
                            : WebPEncodeRGB(image.data, image.width, image.height, stride, kWebpQuality, &output);
    // Zero is libwebp's sign of failure, and then there is no buffer to free.
    if (size == 0) return false;
    bytes.assign(reinterpret_cast<const char*>(output), size);
    // libwebp allocated the buffer, so its own function must release it, after the bytes are
    // copied.
    WebPFree(output);
    return true;
}

// libpng hands over the stream in pieces, so each one is appended to the string registered in
// encodePng.
void appendPng(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

bool encodePng(const image_file::Pixels& image, std::string& bytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports an error by jumping back here with a nonzero value. The string may then hold
    // part of a picture, which write drops when it sees false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, &appendPng, nullptr);
    png_set_IHDR(png, info, image.width, image.height, 8, image.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y) {
        png_write_row(png, const_cast<png_bytep>(image.data) + static_cast<size_t>(y) *
                                                                  static_cast<size_t>(image.width * image.channels));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

namespace image_file {

// An empty TileImage has width 0 and is refused by the overload called here.
bool write(const tile_pattern::TileImage& image, const std::string& path) {
    return write(Pixels{image.width, image.height, 3, image.rgb.data()}, path);
}

bool write(const Pixels& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 || (image.channels != 3 && image.channels != 4)) return false;
    // The comparison below is case-sensitive, so "a.PNG" is refused.
    const std::string extension = std::filesystem::path(path).extension().string();
    std::string bytes;
    const bool encoded = extension == ".webp" ? encodeWebp(image, bytes)
                         : extension == ".png" ? encodePng(image, bytes)
                                               : false;
    if (!encoded) {
        std::fprintf(stderr, "image_file: cannot encode '%s'\n", path.c_str());
        return false;
    }
    // The process id keeps two processes that write the same path from sharing one temporary file.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "image_file: cannot write '%s'\n", temporary.c_str());
            std::filesystem::remove(temporary);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::fprintf(stderr, "image_file: cannot rename to '%s': %s\n", path.c_str(), error.message().c_str());
        // This call overwrites error, so the message has to be printed before it.
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace image_file
