// libFuzzer target: image bytes through the PNG, WebP and PVR decoders (the first byte picks one).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        TextureLoader::init();
        return true;
    }();
    (void)started;
    if (size < 1 || size > (1u << 20)) return 0;
    constexpr uint32_t kTypes[] = {tltPNG, tltWEBP, tltPVR};
    TextureLoader* loader = TextureLoader::createLoader(kTypes[data[0] % 3]);
    const uint32_t length = uint32_t(size - 1);
    auto* copy = static_cast<uint8_t*>(zev_malloc(length ? length : 1));
    if (length) std::memcpy(copy, data + 1, length);
    loader->load(copy, length);
    // Reads every decoded byte, so that an image pointing past its memory shows.
    volatile uint32_t sink = 0;
    const auto* pixels = static_cast<const uint8_t*>(loader->getPixels());
    for (uint32_t i = 0; pixels && i < loader->getSize(); ++i) sink = sink + pixels[i];
    loader->release();
    return 0;
}
