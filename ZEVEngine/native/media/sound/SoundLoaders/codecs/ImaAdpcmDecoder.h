#pragma once

#include <cstdint>

// Microsoft IMA ADPCM (WAV format tag 0x11): 4-bit codes per sample, one 4-byte header per channel and block.
namespace ImaAdpcmDecoder {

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
