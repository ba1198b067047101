/*
 * Reads a WAV header into the loader's sample fields and turns the file's data into PCM.
 * parseHeader has to succeed first: it finds the data chunk, limits its size and chooses between
 * plain PCM and IMA ADPCM. decode and getDecodedSize then branch on that choice, using the block
 * size and samples per block the parse stored. resetFormat clears the choice before the loader
 * serves another file.
 */
#include "ZEVEngine/native/media/sound/SoundLoaders/WAVSoundLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ZEVEngine/native/core/load_failure.h"
#include "ZEVEngine/native/media/sound/SoundLoaders/codecs/ImaAdpcmDecoder.h"

namespace {

// The last fixed field, bits per sample, is the two bytes at 34, so 36 bytes cover the fixed
// reads.
constexpr uint32_t kMinHeaderSize = 36;
constexpr uint32_t kPcmChunksStart = 36;
constexpr uint32_t kImaChunksStart = 52;  // a 20-byte format chunk and a fact chunk

uint32_t read16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// The top byte is made unsigned before its shift, since a value of 0x80 or more would run into the
// sign bit of an int.
uint32_t read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

}  // namespace

bool WAVSoundLoader::fail(uint32_t error, const char* reason) {
    mError = error;
    load_failure::report("WAV refused (%s): %s", getErrorName(error), reason);
    return false;
}

bool WAVSoundLoader::parseHeader(const uint8_t* data, uint32_t size) {
    if (!data || size < kMinHeaderSize) return fail(eInvalidData, "the header is cut short");
    const uint32_t tag = read16(data + 20);
    uint64_t position = tag == kFormatImaAdpcm ? kImaChunksStart : kPcmChunksStart;
    uint32_t chunkSize = 0;
    bool found = false;
    while (position + 8 <= size) {
        chunkSize = read32(data + position + 4);
        if (std::memcmp(data + position, "data", 4) == 0) {
            if (chunkSize == 0) return fail(eInvalidFormat, "the data chunk is empty");
            found = true;
            break;
        }
        // The sum is 64-bit, so a chunk size near 4 GB carries position past size and ends the
        // loop instead of wrapping back.
        position += 8 + uint64_t(chunkSize);
    }
    if (!found) return fail(eInvalidFormat, "no data chunk");

    // The file may be shorter than the chunk claims; only what it holds is data.
    const uint64_t offset = position + 8;
    // The bytes passed in may be just the head of a longer file, so the larger size is the limit;
    // with mFileSize at 0 that is size.
    const uint64_t fileSize = std::max(mFileSize, size);
    if (offset >= fileSize) return fail(eInvalidFormat, "the data starts past the end of the file");
    mDataOffset = static_cast<uint32_t>(offset);
    mDataSize = static_cast<uint32_t>(std::min<uint64_t>(chunkSize, fileSize - offset));
    // Taken before the frame trimming below, so trimming does not count as a cut. A chunk claiming
    // 1000 bytes with 600 left gives mDataSize 600 and a claim of 1000.
    mClaimedDataSize = chunkSize > mDataSize ? chunkSize : 0;
    mChannels = read16(data + 22);
    mBitsPerSample = read16(data + 34);
    mSampleRate = read32(data + 24);
    if (mChannels == 0 || mSampleRate == 0) return fail(eInvalidData, "no channels or no sample rate");

    if (tag == kFormatImaAdpcm) {
        mBitsPerSample = 16;
        mImaAdpcm = true;
        mBlockSize = read16(data + 32);
        mSamplesPerBlock = ImaAdpcmDecoder::getNumSamples(mChannels, mBlockSize);
        // This also keeps decode finite: a block size of 0 would never advance its loop.
        if (mSamplesPerBlock == 0) return fail(eInvalidData, "an IMA ADPCM block holds no sample");
    } else if (mBitsPerSample == 8 || mBitsPerSample == 16) {
        // OpenAL takes whole sample frames only.
        const uint32_t frameSize = mChannels * (mBitsPerSample / 8);
        // For 16-bit stereo a frame is 4 bytes, so 1003 bytes become 1000.
        mDataSize -= mDataSize % frameSize;
        if (mDataSize == 0) return fail(eInvalidFormat, "the data holds no whole sample frame");
    } else {
        char reason[64];
        std::snprintf(reason, sizeof(reason), "PCM with %u bits per sample (8 or 16 are played)", mBitsPerSample);
        return fail(eInvalidFormat, reason);
    }

    // 0 and 1 are 8-bit, 2 and 3 are 16-bit, the odd value meaning more than one channel. IMA
    // ADPCM lands in the 16-bit pair through the width set above.
    if (mBitsPerSample == 16)
        mAudioFormat = mChannels > 1 ? 3 : 2;
    else
        mAudioFormat = mChannels > 1 ? 1 : 0;
    mHeaderValid = true;
    return true;
}

uint32_t WAVSoundLoader::decode(const uint8_t* source, uint32_t sourceSize, uint8_t* target, uint32_t room,
                                uint32_t* consumed, bool final) {
    if (!mImaAdpcm) return copyDecode(source, sourceSize, target, room, consumed);
    *consumed = 0;
    if (!source || !target) return 0;
    uint32_t used = 0;
    uint32_t produced = 0;
    auto* out = reinterpret_cast<int16_t*>(target);
    while (used < sourceSize) {
        const uint32_t length = std::min(mBlockSize, sourceSize - used);
        // A short block is the file's last one; inside a stream its rest comes with the next read.
        if (length < mBlockSize && !final) break;
        const uint32_t samples =
            length == mBlockSize ? mSamplesPerBlock : ImaAdpcmDecoder::getNumSamples(mChannels, length);
        const uint64_t bytes = uint64_t(samples) * mChannels * 2;
        // Blocks are decoded whole or left for the next call. A mono block of 256 bytes gives 505
        // samples or 1010 bytes, so room for 2048 takes two blocks and consumed says 512.
        if (produced + bytes > room) break;
        ImaAdpcmDecoder::decodeBlock(source + used, mChannels, out, samples);
        used += length;
        produced += static_cast<uint32_t>(bytes);
        out += samples * mChannels;
    }
    *consumed = used;
    return produced;
}

uint32_t WAVSoundLoader::getDecodedSize(uint32_t rawBytes) const {
    if (!mImaAdpcm) return 0;
    // Counting the bytes as one big block gives an upper bound, because further block headers only
    // lower the yield: two mono blocks of 256 bytes hold 1010 samples, while 512 bytes count as
    // 1017.
    const uint64_t bytes = uint64_t(ImaAdpcmDecoder::getNumSamples(mChannels, rawBytes)) * mChannels * 2;
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
}

void WAVSoundLoader::resetFormat() {
    // parseHeader only ever sets this to true, so a leftover value would send the next PCM file
    // through the ADPCM decoder.
    mImaAdpcm = false;
    mSamplesPerBlock = 0;
    mBlockSize = 0;
}
