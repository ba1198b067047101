#pragma once

// WAV fixtures for sound tests: sox makes and decodes them; a small IMA ADPCM encoder makes block sizes sox does
// not write; a reader gives a WAV file's format and sample bytes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

// Runs sox with the arguments; true when it succeeded.
bool runSox(const std::string& arguments);

struct WavInfo {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    uint16_t blockAlign = 0;
    std::string data;  // the "data" chunk's bytes
};

// Walks the RIFF chunks of a file; false when it has no "fmt " or "data" chunk.
bool readWav(const std::filesystem::path& path, WavInfo& out);

// A canonical WAV file: PCM with a 16-byte format chunk, IMA ADPCM (tag 0x11) with a 20-byte one and a fact chunk.
std::string makeWav(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign,
                    const std::string& data, uint32_t samplesPerBlock = 0);

// Encodes interleaved 16-bit samples as IMA ADPCM blocks of blockAlign bytes (the last one padded with silence).
std::string imaEncode(const std::vector<int16_t>& samples, uint16_t channels, uint16_t blockAlign);

// Interleaved 16-bit samples of a two-tone signal with some noise, deterministic.
std::vector<int16_t> testSignal(uint32_t frames, uint16_t channels, uint32_t rate);

std::string int16Bytes(const std::vector<int16_t>& samples);

}  // namespace support

namespace support {

// One sox-made fixture: its file, and the 16-bit PCM sox decodes it to (for PCM files the samples themselves).
struct SoundFixture {
    std::string name;  // file name in the fixture folder, e.g. "ima_stereo.wav"
    uint16_t channels;
    uint16_t bits;  // of the samples as played (16 for IMA ADPCM)
    bool ima;
    uint16_t blockAlign;  // IMA ADPCM only
};

// The fixtures, made once per test program into a temporary folder: 8- and 16-bit mono and stereo PCM, and IMA
// ADPCM mono and stereo both with sox's block size (256 bytes per channel) and with 512 (mono) and 2048 (stereo).
const std::vector<SoundFixture>& soundFixtures();
std::filesystem::path fixturePath(const std::string& name);
// The bytes of the fixture's file.
std::string fixtureBytes(const std::string& name);
// The fixture's samples as sox decodes them (PCM as stored, IMA ADPCM to 16-bit).
WavInfo soxDecoded(const SoundFixture& fixture);

}  // namespace support
