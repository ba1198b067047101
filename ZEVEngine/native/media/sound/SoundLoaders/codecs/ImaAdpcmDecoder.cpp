#include "ZEVEngine/native/media/sound/SoundLoaders/codecs/ImaAdpcmDecoder.h"

#include <algorithm>
#include <atomic>

#include "ZEVEngine/native/core/prerequisites.h"

namespace {

constexpr int32_t kNumSteps = 89;

constexpr int16_t kStepTable[kNumSteps] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr int8_t kIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

uint8_t gNextIndex[kNumSteps][8];
std::atomic<bool> gTablesBuilt{false};

}  // namespace

namespace ImaAdpcmDecoder {

void initTables() {
    if (gTablesBuilt.load(std::memory_order_acquire)) return;
    for (int32_t index = 0; index < kNumSteps; ++index)
        for (int32_t code = 0; code < 8; ++code)
            gNextIndex[index][code] = static_cast<uint8_t>(std::clamp(index + kIndexAdjust[code], 0, kNumSteps - 1));
    gTablesBuilt.store(true, std::memory_order_release);
}

uint32_t getNumSamples(uint32_t channels, uint32_t bytes) {
    const uint64_t header = 4ull * channels;
    if (channels == 0 || bytes < header) return 0;
    return static_cast<uint32_t>(8 * ((bytes - header) / header) + 1);
}

void decodeChannel(const uint8_t* block, uint32_t channel, uint32_t channels, int16_t* out, uint32_t count,
                   uint32_t stride) {
    initTables();
    if (count == 0) return;
    const uint8_t* header = block + 4 * channel;
    int32_t predictor = static_cast<int16_t>(header[0] | (header[1] << 8));
    int32_t index = header[2];
    if (index >= kNumSteps) {
        ZEV_ASSERT(!"IMA_ADPCM block initial-state out of range!");
        index = 0;
    }
    out[0] = static_cast<int16_t>(predictor);

    const uint8_t* data = block + 4 * channels + 4 * channel;
    const uint32_t otherChannels = 4 * (channels - 1);
    for (uint32_t i = 1; i < count; ++i) {
        uint32_t code;
        if (i & 1) {
            code = *data & 0x0F;
        } else {
            code = *data >> 4;
            ++data;
            if (i % 8 == 0) data += otherChannels;
        }
        const int32_t step = kStepTable[index];
        int32_t diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        index = gNextIndex[index][code & 7];
        predictor = (code & 8) ? std::max(predictor - diff, -32768) : std::min(predictor + diff, 32767);
        out[i * stride] = static_cast<int16_t>(predictor);
    }
}

}  // namespace ImaAdpcmDecoder
