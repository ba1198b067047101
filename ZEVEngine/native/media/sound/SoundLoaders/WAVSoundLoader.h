#pragma once

#include "ZEVEngine/native/media/sound/SoundLoader.h"

// WAV (RIFF) files with 8- or 16-bit PCM or IMA ADPCM data; IMA ADPCM comes out as 16-bit PCM. Any other
// sample layout is refused with its reason.
class WAVSoundLoader : public SoundLoader {
public:
    static constexpr uint16_t kFormatImaAdpcm = 0x11;

    uint32_t getStreamChunkSize() const override { return 65536; }
    uint32_t getType() const override { return ltWAV; }
    bool isImaAdpcm() const { return mImaAdpcm; }
    uint32_t getSamplesPerBlock() const { return mSamplesPerBlock; }
    uint32_t getBlockSize() const { return mBlockSize; }

protected:
    // The fixed fields are read where a canonical header keeps them; chunks are walked from the end of the format
    // chunk to the "data" chunk, which is clamped to the file.
    bool parseHeader(const uint8_t* data, uint32_t size) override;
    uint32_t decode(const uint8_t* source, uint32_t sourceSize, uint8_t* target, uint32_t room, uint32_t* consumed,
                    bool final) override;
    uint32_t getDecodedSize(uint32_t rawBytes) const override;
    void resetFormat() override;

private:
    // Sets the error and reports why; false.
    bool fail(uint32_t error, const char* reason);

    bool mImaAdpcm = false;
    uint32_t mSamplesPerBlock = 0;
    uint32_t mBlockSize = 0;
};
