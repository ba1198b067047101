// libFuzzer target: WAV files through the whole-file loader (the RIFF walk, PCM and IMA ADPCM decoding), and
// the IMA ADPCM decoder over raw blocks.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/media/sound/SoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundLoaders/codecs/ImaAdpcmDecoder.h"

namespace {

// Reads every decoded byte, so that a block pointing past its memory shows.
uint32_t touch(const uint8_t* data, uint32_t size) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < size; ++i) sum += data[i];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        SoundLoader::init();
        return true;
    }();
    (void)started;
    if (size > (1u << 20)) return 0;

    SoundLoader* loader = SoundLoader::createLoader(SoundLoader::ltWAV);
    auto* copy = static_cast<uint8_t*>(zev_malloc(static_cast<uint32_t>(size ? size : 1)));
    if (size) std::memcpy(copy, data, size);
    volatile uint32_t sink = 0;
    if (loader->setData(copy, static_cast<uint32_t>(size)))
        sink = sink + touch(loader->getCurrentData(), loader->getCurrentSize());
    else
        zev_free(copy);
    loader->release();

    // One raw block: channel count from the first byte, the rest as the block.
    if (size >= 2) {
        const uint32_t channels = 1 + data[0] % 8;
        const uint32_t bytes = static_cast<uint32_t>(size - 1);
        const uint32_t samples = ImaAdpcmDecoder::getNumSamples(channels, bytes);
        if (samples > 0) {
            int16_t out[8 * 4096];
            const uint32_t count = samples < 4096 ? samples : 4096;
            ImaAdpcmDecoder::decodeBlock(data + 1, channels, out, count);
            sink = sink + static_cast<uint16_t>(out[0]);
        }
    }
    return 0;
}
