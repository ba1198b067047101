/*
 * Checks a frame of pixels and writes it to a PNG file through libpng's simplified interface,
 * logging each failure.
 */
#include "ZEVEngine/ios/app/screenshot.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "ZEVEngine/native/core/zev_log.h"

namespace host {

bool saveScreenshot(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, const std::string& path) {
    // The exact size matters because libpng reads height rows of width * 4 bytes without knowing
    // the buffer's length.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        ZEV_LOG_ERROR("No frame to save as '%s'\n", path.c_str());
        return false;
    }
    // The file is closed on every return, including a failed write, which can leave an incomplete
    // file behind.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        ZEV_LOG_ERROR("Fail to open '%s' for the screenshot\n", path.c_str());
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    const bool written = png_image_write_to_stdio(&image, file.get(), 0, rgba.data(), width * 4, nullptr) != 0;
    if (!written) ZEV_LOG_ERROR("Fail to write the screenshot '%s': %s\n", path.c_str(), image.message);
    return written;
}

}  // namespace host
