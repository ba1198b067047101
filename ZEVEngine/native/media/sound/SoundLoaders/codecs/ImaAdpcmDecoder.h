#pragma once

#include <cstdint>

// Microsoft IMA ADPCM (WAV format tag 0x11): 4-bit codes per sample, one 4-byte header per channel and block.
namespace ImaAdpcmDecoder {

// The standard step sizes and the step-index change of each code's magnitude.
inline constexpr int32_t kNumSteps = 89;

inline constexpr int16_t kStepTable[kNumSteps] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

inline constexpr int8_t kIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Builds the next-index table; decoding builds it on first use too.
void initTables();

// Samples per channel in a block of `bytes`: 0 when the block cannot hold the channel headers.
uint32_t getNumSamples(uint32_t channels, uint32_t bytes);

// Decodes `count` samples of channel `channel` from one block into out[0], out[stride], ...; the block must hold
// at least 4 x channels + the channel's nibbles for `count` samples.
void decodeChannel(const uint8_t* block, uint32_t channel, uint32_t channels, int16_t* out, uint32_t count,
                   uint32_t stride);

// Decodes `count` samples of every channel of one block into out, interleaved.
void decodeBlock(const uint8_t* block, uint32_t channels, int16_t* out, uint32_t count);

}  // namespace ImaAdpcmDecoder
