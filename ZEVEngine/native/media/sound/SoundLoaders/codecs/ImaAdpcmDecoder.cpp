/*
 * Decodes IMA ADPCM blocks into 16-bit samples by table lookup. initTables works out the predictor
 * change and the following step index for the index and code pairs, and step applies one entry per
 * sample. Within a channel a sample depends on the one before it, so decoding runs forward from
 * the values readHeader takes from the block; nothing carries over to the next block. decodeBlock
 * has its own loop for stereo and hands other layouts to decodeChannel.
 */
#include "ZEVEngine/native/media/sound/SoundLoaders/codecs/ImaAdpcmDecoder.h"

#include <algorithm>
#include <atomic>

#include "ZEVEngine/native/core/prerequisites.h"

namespace {

using ImaAdpcmDecoder::kIndexAdjust;
using ImaAdpcmDecoder::kNumSteps;
using ImaAdpcmDecoder::kStepTable;

// For each step index and 4-bit code: the signed change of the predictor and the next step index, as the
// standard's shift-and-add computes them.
struct Transition {
    int32_t delta;
    int32_t next;
};
Transition gTransitions[kNumSteps][16];
std::atomic<bool> gTablesBuilt{false};

// One sample: the new predictor, clamped to 16 bits, and the next step index.
inline int32_t step(int32_t& predictor, int32_t index, uint32_t code) {
    // There is no bounds check here: index must be 0 to 88 and code 0 to 15. readHeader, the
    // clamped next values in the table and the callers' nibble masks keep to that.
    const Transition& t = gTransitions[index][code];
    predictor = std::clamp(predictor + t.delta, -32768, 32767);
    return t.next;
}

// A channel's block header: the first sample and the step index (an index above 88 is reported and 0 used).
void readHeader(const uint8_t* header, int32_t& predictor, int32_t& index) {
    // The cast restores the sign: bytes FF FF give -1, not 65535.
    predictor = static_cast<int16_t>(header[0] | (header[1] << 8));
    index = header[2];
    // A larger index would read past the end of gTransitions.
    if (index >= kNumSteps) {
        ZEV_ASSERT(!"IMA_ADPCM block initial-state out of range!");
        index = 0;
    }
}

}  // namespace

namespace ImaAdpcmDecoder {

void initTables() {
    if (gTablesBuilt.load(std::memory_order_acquire)) return;
    for (int32_t index = 0; index < kNumSteps; ++index) {
        const int32_t size = kStepTable[index];
        for (int32_t code = 0; code < 16; ++code) {
            // With step size 7, code 7 gives 0 + 7 + 3 + 1 = 11 and code 15 gives -11. From index
            // 0 both lead to index 8, while code 0 would lead to -1 and is clamped to 0.
            int32_t diff = size >> 3;
            if (code & 4) diff += size;
            if (code & 2) diff += size >> 1;
            if (code & 1) diff += size >> 2;
            gTransitions[index][code] = {(code & 8) ? -diff : diff,
                                         std::clamp(index + kIndexAdjust[code & 7], 0, kNumSteps - 1)};
        }
    }
    // Stored after the last table write and paired with the acquire load above, so a thread that
    // reads true also sees the full table.
    gTablesBuilt.store(true, std::memory_order_release);
}

uint32_t getNumSamples(uint32_t channels, uint32_t bytes) {
    const uint64_t header = 4ull * channels;
    if (channels == 0 || bytes < header) return 0;
    // The header supplies one sample and a 4-byte word per channel supplies eight more. A stereo
    // block of 512 bytes gives 8 * (504 / 8) + 1 = 505 per channel; an incomplete group of words
    // at the end is dropped.
    return static_cast<uint32_t>(8 * ((bytes - header) / header) + 1);
}

void decodeChannel(const uint8_t* block, uint32_t channel, uint32_t channels, int16_t* out, uint32_t count,
                   uint32_t stride) {
    initTables();
    // Returns before the header is read, as a block with no samples may be shorter than its
    // headers; count - 1 below would also wrap.
    if (count == 0) return;
    int32_t predictor, index;
    readHeader(block + 4 * channel, predictor, index);
    out[0] = static_cast<int16_t>(predictor);

    // Each channel's codes come in words of 4 bytes (8 samples, low nibble first), the channels' words in turn.
    const uint8_t* data = block + 4 * channels + 4 * channel;
    // For channel 1 of 2 the codes start at byte 12 and continue at byte 20, stepping over the
    // other channel's word.
    const uint32_t wordStride = 4 * channels;
    int16_t* target = out + stride;
    uint32_t left = count - 1;
    for (; left >= 8; left -= 8, data += wordStride) {
        for (uint32_t b = 0; b < 4; ++b) {
            index = step(predictor, index, data[b] & 0x0F);
            *target = static_cast<int16_t>(predictor);
            target += stride;
            index = step(predictor, index, data[b] >> 4);
            *target = static_cast<int16_t>(predictor);
            target += stride;
        }
    }
    // Counts from getNumSamples leave nothing here, as 505 - 1 is a multiple of 8. For other
    // counts at most 7 codes remain, which stay inside one 4-byte word.
    for (uint32_t i = 0; i < left; ++i) {
        const uint8_t byte = data[i / 2];
        index = step(predictor, index, (i & 1) ? byte >> 4 : byte & 0x0F);
        *target = static_cast<int16_t>(predictor);
        target += stride;
    }
}

void decodeBlock(const uint8_t* block, uint32_t channels, int16_t* out, uint32_t count) {
    if (channels != 2) {
        // Channel c starts at out + c and steps by the channel count, which interleaves the
        // channels.
        for (uint32_t c = 0; c < channels; ++c) decodeChannel(block, c, channels, out + c, count, channels);
        return;
    }
    // Stereo: both channels in one pass, so that their two dependency chains run side by side.
    initTables();
    if (count == 0) return;
    int32_t left, leftIndex, right, rightIndex;
    readHeader(block, left, leftIndex);
    readHeader(block + 4, right, rightIndex);
    out[0] = static_cast<int16_t>(left);
    out[1] = static_cast<int16_t>(right);
    // After two 4-byte headers, the left word fills bytes 0 to 3 of a group and the right word
    // bytes 4 to 7, so 8 bytes yield 8 stereo frames.
    const uint8_t* data = block + 8;
    int16_t* target = out + 2;
    uint32_t remaining = count - 1;
    for (; remaining >= 8; remaining -= 8, data += 8) {
        for (uint32_t b = 0; b < 4; ++b) {
            leftIndex = step(left, leftIndex, data[b] & 0x0F);
            rightIndex = step(right, rightIndex, data[4 + b] & 0x0F);
            target[0] = static_cast<int16_t>(left);
            target[1] = static_cast<int16_t>(right);
            leftIndex = step(left, leftIndex, data[b] >> 4);
            rightIndex = step(right, rightIndex, data[4 + b] >> 4);
            target[2] = static_cast<int16_t>(left);
            target[3] = static_cast<int16_t>(right);
            target += 4;
        }
    }
    for (uint32_t i = 0; i < remaining; ++i) {
        // Even samples sit in the low nibble and odd ones in the high nibble, the same order as in
        // the loop above.
        const uint32_t shift = (i & 1) ? 4 : 0;
        leftIndex = step(left, leftIndex, (data[i / 2] >> shift) & 0x0F);
        rightIndex = step(right, rightIndex, (data[4 + i / 2] >> shift) & 0x0F);
        target[0] = static_cast<int16_t>(left);
        target[1] = static_cast<int16_t>(right);
        target += 2;
    }
}

}  // namespace ImaAdpcmDecoder
