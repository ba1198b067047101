/*
 * Builds the WAV data that sound tests play and gives the samples they should decode to. On first
 * use fixtureFolder() has sox synthesize PCM files and convert them to IMA ADPCM, then adds files
 * with other block sizes through imaEncode() and makeWav(), and last has sox decode each ADPCM
 * file into a ".dec.wav" beside it. fixturePath(), fixtureBytes() and soxDecoded() go through that
 * folder, so asking for a fixture is enough to create them all. The encoder shares its step and
 * index tables with the engine's decoder, which keeps both in step.
 */
#include "tests/support/audio/wav_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "ZEVEngine/native/media/sound/SoundLoaders/codecs/ImaAdpcmDecoder.h"

namespace support {

namespace {

using ImaAdpcmDecoder::kIndexAdjust;
using ImaAdpcmDecoder::kStepTable;

void put16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// The uint8_t casts matter where char is signed: a byte such as 0xFF would otherwise extend to -1
// and spoil the upper bits. Callers check that the bytes exist.
uint32_t get16(const std::string& s, size_t at) { return uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8); }
uint32_t get32(const std::string& s, size_t at) { return get16(s, at) | (get16(s, at + 2) << 16); }

// The state a decoder would hold after the codes written so far; each channel needs its own.
struct ImaState {
    int predictor = 0;
    int index = 0;
};

// One sample's code, updating the state as the decoder will.
uint8_t encodeSample(ImaState& state, int sample) {
    // The code is a sign bit (8) and three magnitude bits worth step, step/2 and step/4, chosen
    // greedily. delta repeats the decoder's sum, including the constant step/8. With step 16 and a
    // difference of 21, delta starts at 2, bit 4 makes it 18 and leaves 5, bit 2 is skipped as 5 <
    // 8, and bit 1 makes it 22: the code is 5 and the predictor rises by 22.
    const int step = kStepTable[state.index];
    int diff = sample - state.predictor;
    uint8_t code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    int delta = step >> 3;
    if (diff >= step) {
        code |= 4;
        diff -= step;
        delta += step;
    }
    if (diff >= step >> 1) {
        code |= 2;
        diff -= step >> 1;
        delta += step >> 1;
    }
    if (diff >= step >> 2) {
        code |= 1;
        delta += step >> 2;
    }
    // The predictor follows the rebuilt value, not the input sample, so rounding errors are
    // corrected by later codes instead of adding up. Both clamps keep the state in range: 16 bits
    // for the predictor, 0 to 88 for the step table.
    state.predictor = (code & 8) ? std::max(state.predictor - delta, -32768) : std::min(state.predictor + delta, 32767);
    state.index = std::clamp(state.index + kIndexAdjust[code & 7], 0, 88);
    return code;
}

}  // namespace

// The result is 0 only when the shell ran and sox exited with 0, so a machine without sox also
// gets false. Messages from sox are dropped.
bool runSox(const std::string& arguments) { return std::system(("sox " + arguments + " 2>/dev/null").c_str()) == 0; }

bool readWav(const std::filesystem::path& path, WavInfo& out) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    bool haveFormat = false;
    // Starts at 12, past "RIFF", the size and "WAVE". A file that can't be opened gives no bytes,
    // so the loop is skipped and the answer is false.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = get32(bytes, at + 4);
        if (id == "fmt " && at + 8 + 16 <= bytes.size()) {
            out.formatTag = uint16_t(get16(bytes, at + 8));
            out.channels = uint16_t(get16(bytes, at + 10));
            out.rate = get32(bytes, at + 12);
            out.blockAlign = uint16_t(get16(bytes, at + 20));
            out.bits = uint16_t(get16(bytes, at + 22));
            haveFormat = true;
        } else if (id == "data") {
            // The walk ends at the first data chunk, so the format chunk must come before it.
            // substr() cuts a size that runs past the end of the file to the bytes present.
            out.data = bytes.substr(at + 8, size);
            return haveFormat;
        }
        // Chunks are aligned to two bytes, and the pad byte isn't counted in the size: a 5-byte
        // chunk moves the position by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return false;
}

std::string makeWav(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign,
                    const std::string& data, uint32_t samplesPerBlock) {
    const bool ima = formatTag == 0x11;
    std::string fmt;
    put16(fmt, formatTag);
    put16(fmt, channels);
    put32(fmt, rate);
    // Average bytes per second. An ADPCM block covers many frames, so the rate is scaled by the
    // block: 44100 * 512 / 1017 gives 22201. The product is taken in 64 bits to avoid overflow,
    // and the max() avoids dividing by the default samplesPerBlock of 0.
    put32(fmt, ima ? uint32_t(uint64_t(rate) * blockAlign / std::max<uint32_t>(samplesPerBlock, 1))
                   : rate * blockAlign);
    put16(fmt, blockAlign);
    put16(fmt, bits);
    if (ima) {
        // The extension: its size of 2 bytes, then the frames per block, which a decoder needs to
        // split the data.
        put16(fmt, 2);
        put16(fmt, samplesPerBlock);
    }
    std::string body = "WAVEfmt ";
    put32(body, uint32_t(fmt.size()));
    body += fmt;
    if (ima) {
        body += "fact";
        put32(body, 4);
        const uint32_t blocks = blockAlign ? uint32_t(data.size() / blockAlign) : 0;
        // Counts the frames of whole blocks, so silence padding in the last block is included.
        put32(body, blocks * samplesPerBlock);
    }
    body += "data";
    put32(body, uint32_t(data.size()));
    body += data;
    std::string file = "RIFF";
    // "WAVE" is already part of body, so this is the file size less the 8 bytes of "RIFF" and this
    // field.
    put32(file, uint32_t(body.size()));
    return file + body;
}

std::string imaEncode(const std::vector<int16_t>& samples, uint16_t channels, uint16_t blockAlign) {
    // Each channel has a 4-byte header holding one sample, then groups of 4 bytes holding 8
    // samples. Mono blocks of 512 bytes give 8 * 127 + 1 = 1017 frames, stereo blocks of 2048 give
    // 8 * 255 + 1 = 2041. blockAlign must be at least 4 * channels, since the subtraction is
    // unsigned.
    const uint32_t perBlock = 8 * ((blockAlign - 4u * channels) / (4u * channels)) + 1;
    const size_t frames = samples.size() / channels;
    std::string out;
    std::vector<ImaState> states(channels);
    auto sampleAt = [&](size_t frame, uint16_t c) -> int { return frame < frames ? samples[frame * channels + c] : 0; };
    for (size_t first = 0; first < frames; first += perBlock) {
        std::string block;
        for (uint16_t c = 0; c < channels; ++c) {
            // The header stores the first sample exactly, so the predictor restarts in each block,
            // while the step index carries over from the block before.
            states[c].predictor = sampleAt(first, c);
            put16(block, uint16_t(int16_t(states[c].predictor)));
            block += char(states[c].index);
            block += char(0);
        }
        for (uint32_t group = 0; group < (perBlock - 1) / 8; ++group) {
            // Channels alternate every 4 bytes, that is every 8 samples, and the earlier sample of
            // a pair takes the low half of its byte.
            for (uint16_t c = 0; c < channels; ++c) {
                for (uint32_t pair = 0; pair < 4; ++pair) {
                    const size_t frame = first + 1 + group * 8 + pair * 2;
                    const uint8_t low = encodeSample(states[c], sampleAt(frame, c));
                    const uint8_t high = encodeSample(states[c], sampleAt(frame + 1, c));
                    block += char(low | (high << 4));
                }
            }
        }
        // Fills bytes left over when blockAlign isn't a whole number of groups, so that each block
        // starts at a multiple of blockAlign.
        block.resize(blockAlign, 0);
        out += block;
    }
    return out;
}

std::vector<int16_t> testSignal(uint32_t frames, uint16_t channels, uint32_t rate) {
    std::vector<int16_t> out(size_t(frames) * channels);
    uint32_t noise = 12345;
    for (uint32_t f = 0; f < frames; ++f) {
        for (uint16_t c = 0; c < channels; ++c) {
            // The generator starts from the same seed on each call and wraps modulo 2^32, so equal
            // arguments give equal samples. It advances per sample, which gives the channels
            // different noise.
            noise = noise * 1103515245u + 12345u;
            const double t = double(f) / rate;
            const double v = 12000.0 * std::sin(2 * M_PI * (440.0 + 220.0 * c) * t) +
                             6000.0 * std::sin(2 * M_PI * 3100.0 * t) + double(int((noise >> 16) & 0x7FF) - 1024);
            out[size_t(f) * channels + c] = int16_t(std::clamp(v, -32768.0, 32767.0));
        }
    }
    return out;
}

// Copies in the host's byte order, which matches WAV data on a little-endian machine.
std::string int16Bytes(const std::vector<int16_t>& samples) {
    std::string out(samples.size() * 2, '\0');
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

}  // namespace support

namespace support {

namespace {

constexpr const char* kSynth = "synth 2.5 sine 440 sine 660 gain -3";

// Removes the fixture folder when the test program ends.
struct FixtureFolder {
    std::filesystem::path path;
    ~FixtureFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

std::filesystem::path fixtureFolder() {
    // The lambda returns only the path, so the static object is the one FixtureFolder there is;
    // the destructor of a temporary would delete the folder just made. The process id keeps test
    // programs running side by side apart.
    static const FixtureFolder folder{[] {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("zev_sound_fixtures_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        const std::string dir = path.string() + "/";
        runSox("-n -r 44100 -c 1 -b 16 -e signed " + dir + "pcm16_mono.wav " + kSynth);
        runSox("-n -r 44100 -c 2 -b 16 -e signed " + dir + "pcm16_stereo.wav " + kSynth);
        runSox("-n -r 22050 -c 1 -b 8 -e unsigned " + dir + "pcm8_mono.wav " + kSynth);
        runSox("-n -r 22050 -c 2 -b 8 -e unsigned " + dir + "pcm8_stereo.wav " + kSynth);
        // Reads the PCM files made above, so those commands must come first.
        runSox(dir + "pcm16_mono.wav -e ima-adpcm " + dir + "ima_mono.wav");
        runSox(dir + "pcm16_stereo.wav -e ima-adpcm " + dir + "ima_stereo.wav");
        for (uint16_t channels : {1, 2}) {
            WavInfo pcm;
            readWav(dir + (channels == 1 ? "pcm16_mono.wav" : "pcm16_stereo.wav"), pcm);
            std::vector<int16_t> samples(pcm.data.size() / 2);
            std::memcpy(samples.data(), pcm.data.data(), samples.size() * 2);
            const uint16_t blockAlign = channels == 1 ? 512 : 2048;
            const uint32_t perBlock = 8 * ((blockAlign - 4u * channels) / (4u * channels)) + 1;
            const std::string name = channels == 1 ? "ima_mono_512.wav" : "ima_stereo_2048.wav";
            std::ofstream(dir + name, std::ios::binary)
                << makeWav(0x11, channels, 44100, 4, blockAlign, imaEncode(samples, channels, blockAlign), perBlock);
        }
        for (const char* name : {"ima_mono", "ima_stereo", "ima_mono_512", "ima_stereo_2048"})
            runSox(dir + name + ".wav -e signed -b 16 " + dir + name + ".dec.wav");
        return path;
    }()};
    return folder.path;
}

}  // namespace

// The names must match the files fixtureFolder() writes, and blockAlign the blocks in them.
const std::vector<SoundFixture>& soundFixtures() {
    static const std::vector<SoundFixture> fixtures = {
        {"pcm8_mono.wav", 1, 8, false, 0},         {"pcm8_stereo.wav", 2, 8, false, 0},
        {"pcm16_mono.wav", 1, 16, false, 0},       {"pcm16_stereo.wav", 2, 16, false, 0},
        {"ima_mono.wav", 1, 16, true, 256},        {"ima_stereo.wav", 2, 16, true, 512},
        {"ima_mono_512.wav", 1, 16, true, 512},    {"ima_stereo_2048.wav", 2, 16, true, 2048},
    };
    return fixtures;
}

std::filesystem::path fixturePath(const std::string& name) { return fixtureFolder() / name; }

std::string fixtureBytes(const std::string& name) {
    std::ifstream in(fixturePath(name), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

WavInfo soxDecoded(const SoundFixture& fixture) {
    WavInfo info;
    std::string name = fixture.name;
    // Replaces the 4 characters of ".wav": "ima_mono.wav" becomes "ima_mono.dec.wav".
    if (fixture.ima) name = name.substr(0, name.size() - 4) + ".dec.wav";
    readWav(fixturePath(name), info);
    return info;
}

}  // namespace support
