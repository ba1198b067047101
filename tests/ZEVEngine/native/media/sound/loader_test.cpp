// Sound loaders: paths, the RIFF walk and its refusals, whole-file and streamed decoding compared with sox,
// the IMA ADPCM decoder and loader recycling.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "ZEVEngine/native/media/sound/SoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundLoaders/WAVSoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundLoaders/codecs/ImaAdpcmDecoder.h"
#include "tests/support/audio/sound_rig.h"
#include "tests/support/audio/wav_fixtures.h"

namespace {

using support::makeWav;

class SoundLoaderTest : public support::SoundRig {
protected:
    bool startManager() override { return false; }
    void SetUp() override {
        SoundRig::SetUp();
        SoundLoader::init();
    }
    void TearDown() override {
        // Held loaders go back while SoundLoader is still running; left to the destructor of
        // mHeld, they would be released only after shutdown().
        mHeld.clear();
        SoundLoader::shutdown();
        SoundRig::TearDown();
    }

    // Loads a data file whole; the loader is released when the test's holder goes.
    SoundLoader* loadWhole(const std::string& name, const std::string& bytes) {
        writeData(name, bytes);
        return hold(SoundLoader::load(name.c_str(), "", file::stData, false));
    }
    // The holder takes over the caller's reference without adding one (the recycling test sees a
    // count of 1), so the pointer stays good until TearDown and must not be released by hand.
    SoundLoader* hold(SoundLoader* loader) {
        mHeld.emplace_back(loader);
        return loader;
    }
    // Answers a copy, so the bytes collected from a stream don't depend on what the loader's
    // buffer holds later.
    static std::string current(const SoundLoader* loader) {
        return std::string(reinterpret_cast<const char*>(loader->getCurrentData()), loader->getCurrentSize());
    }

    std::vector<RefHolder> mHeld;
};

std::string pcm16(uint32_t frames, uint16_t channels) {
    return support::int16Bytes(support::testSignal(frames, channels, 44100));
}

TEST_F(SoundLoaderTest, WholeFilesDecodeToTheSamplesSoxDecodes) {
    for (const support::SoundFixture& fixture : support::soundFixtures()) {
        SCOPED_TRACE(fixture.name);
        SoundLoader* loader = loadWhole(fixture.name, support::fixtureBytes(fixture.name));
        ASSERT_NE(loader, nullptr);
        ASSERT_EQ(loader->getError(), SoundLoader::eNoError);
        const support::WavInfo expected = support::soxDecoded(fixture);
        // An empty reference would match a loader that decoded nothing.
        ASSERT_FALSE(expected.data.empty());
        EXPECT_EQ(loader->getChannels(), fixture.channels);
        EXPECT_EQ(loader->getBitsPerSample(), fixture.bits);
        EXPECT_EQ(loader->getSampleRate(), expected.rate);
        // The format index is 2 for 16 bits plus 1 for more than one channel, so 16-bit stereo is
        // 3 and 8-bit mono is 0.
        EXPECT_EQ(loader->getAudioFormat(), (fixture.bits == 16 ? 2u : 0u) + (fixture.channels > 1 ? 1u : 0u));
        EXPECT_TRUE(current(loader) == expected.data) << "decoded bytes differ from sox's";
        if (fixture.ima) {
            const uint32_t perBlock = static_cast<WAVSoundLoader*>(loader)->getSamplesPerBlock();
            EXPECT_EQ(perBlock, ImaAdpcmDecoder::getNumSamples(fixture.channels, fixture.blockAlign));
        }
    }
}

// Each channel has a 4-byte header that holds one sample, and every further byte holds two. Mono:
// (512 - 4) * 2 + 1 = 1017. Stereo: (2048 - 8) * 2 / 2 + 1 = 2041 per channel. Seven bytes can't
// hold two headers, so the count is 0, as it is for no channels.
TEST_F(SoundLoaderTest, ImaBlocksOf512MonoAnd2048StereoBytesHold1017And2041Samples) {
    EXPECT_EQ(ImaAdpcmDecoder::getNumSamples(1, 512), 1017u);
    EXPECT_EQ(ImaAdpcmDecoder::getNumSamples(2, 2048), 2041u);
    EXPECT_EQ(ImaAdpcmDecoder::getNumSamples(2, 7), 0u);
    EXPECT_EQ(ImaAdpcmDecoder::getNumSamples(0, 512), 0u);
    // One block each: the decoded size is the samples per block, interleaved.
    const std::string mono = support::imaEncode(support::testSignal(1017, 1, 44100), 1, 512);
    const std::string stereo = support::imaEncode(support::testSignal(2041, 2, 44100), 2, 2048);
    ASSERT_EQ(mono.size(), 512u);
    ASSERT_EQ(stereo.size(), 2048u);
    SoundLoader* a = loadWhole("mono.wav", makeWav(0x11, 1, 44100, 4, 512, mono, 1017));
    SoundLoader* b = loadWhole("stereo.wav", makeWav(0x11, 2, 44100, 4, 2048, stereo, 2041));
    EXPECT_EQ(a->getCurrentSize(), 1017u * 2);
    EXPECT_EQ(b->getCurrentSize(), 2041u * 2 * 2);
}

TEST_F(SoundLoaderTest, NibblesBeyondTheSampleRangeAreClamped) {
    struct Case {
        int16_t predictor;
        uint8_t index;
        uint8_t codes;  // two codes, low nibble first
        int16_t second, third;
    };
    // The last row step by step: index 60 has step 2272, and code 7 adds 2272 + 1136 + 568 + 284 =
    // 4260, so 32000 becomes 36260 and is clamped to 32767. The index rises by 8 to 68, step 4871.
    // Code 8 is the sign with no magnitude and takes off 4871 / 8 = 608, which gives 32159. The
    // subtraction starts from the clamped value, not from 36260.
    const Case cases[] = {
        {32767, 88, 0x77, 32767, 32767},     // largest positive steps
        {-32768, 88, 0xFF, -32768, -32768},  // largest negative steps
        {32000, 60, 0x87, 32767, 32159},     // up past the top, then down from there
    };
    for (const Case& c : cases) {
        // The block is the predictor with its low byte first, the step index, a zero byte, then a
        // word of codes. Three samples are asked for: the predictor itself and the two codes of
        // the first byte.
        const uint8_t block[8] = {uint8_t(c.predictor & 0xFF), uint8_t((c.predictor >> 8) & 0xFF), c.index, 0,
                                  c.codes, 0, 0, 0};
        int16_t out[3] = {};
        ImaAdpcmDecoder::decodeChannel(block, 0, 1, out, 3, 1);
        EXPECT_EQ(out[0], c.predictor);
        EXPECT_EQ(out[1], c.second);
        EXPECT_EQ(out[2], c.third);
    }
}

TEST_F(SoundLoaderTest, AnInitialStepIndexAbove88IsReportedAndDecodedFromZero) {
    // 89 is the first index past the step table, which ends at 88. The codes aren't zero, so a
    // different step size would show in the samples: from index 0 they are 0, 7 and 17.
    const uint8_t bad[8] = {0, 0, 89, 0, 0x44, 0, 0, 0};
    const uint8_t zero[8] = {0, 0, 0, 0, 0x44, 0, 0, 0};
    int16_t a[3], b[3];
    ImaAdpcmDecoder::decodeChannel(bad, 0, 1, a, 3, 1);
    EXPECT_EQ(asserts.take(), Texts{"!\"IMA_ADPCM block initial-state out of range!\""});
    ImaAdpcmDecoder::decodeChannel(zero, 0, 1, b, 3, 1);
    EXPECT_EQ(std::memcmp(a, b, sizeof(a)), 0);
}

// A PCM header with the given fields around a data chunk; chunks before "data" are given whole.
std::string header(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& chunks) {
    // The block size is in whole bytes: 4 for 16-bit stereo, but 0 for the 4-bit and 3-bit mono
    // cases.
    std::string file = makeWav(tag, channels, rate, bits, uint16_t(channels * bits / 8), "");
    file.resize(36);  // RIFF, WAVE and the 16-byte format chunk
    return file + chunks;
}

// size is written low byte first and isn't checked against body, so a chunk can lie about its
// length. No padding byte is added after an odd body.
std::string chunk(const char* id, uint32_t size, const std::string& body = "") {
    std::string out(id, 4);
    for (int i = 0; i < 4; ++i) out += char((size >> (8 * i)) & 0xFF);
    return out + body;
}

TEST_F(SoundLoaderTest, LyingAndBrokenFilesGiveErrorsAndNeverReadPastTheFile) {
    const std::string samples = pcm16(100, 2);
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t error;
        uint32_t dataSize;
    };
    // A junk size of 0xFFFFFFF8 plus its 8-byte header wraps to 0 in 32 bits, so a walk that adds
    // them that way would stay on the same chunk forever. The data size 0xFFFFFFF0 is cut to the
    // 400 bytes that are there. Three bytes are less than one 4-byte frame, so no whole frame is
    // left. A stereo IMA block of 4 bytes can't hold two 4-byte headers. The 24-bit row has ten
    // whole frames, so it is refused for its format and not for its length.
    const Case cases[] = {
        {"35 bytes", std::string(35, 'x'), SoundLoader::eInvalidData, 0},
        {"no data chunk", header(1, 2, 44100, 16, chunk("LIST", 4, "abcd")), SoundLoader::eInvalidFormat, 0},
        {"empty data chunk", header(1, 2, 44100, 16, chunk("data", 0)), SoundLoader::eInvalidFormat, 0},
        {"chunk size that stands still",
         header(1, 2, 44100, 16, chunk("junk", 0xFFFFFFF8u) + chunk("data", 400, samples)),
         SoundLoader::eInvalidFormat, 0},
        {"chunk size past the end", header(1, 2, 44100, 16, chunk("junk", 0x7FFFFFF0u) + chunk("data", 400, samples)),
         SoundLoader::eInvalidFormat, 0},
        {"data longer than the file", header(1, 2, 44100, 16, chunk("data", 0xFFFFFFF0u, samples)),
         SoundLoader::eNoError, 400},
        {"data header at the very end", header(1, 2, 44100, 16, chunk("data", 16)), SoundLoader::eInvalidFormat, 0},
        {"half a sample frame", header(1, 2, 44100, 16, chunk("data", 3, "abc")), SoundLoader::eInvalidFormat, 0},
        {"no channels", header(1, 0, 44100, 16, chunk("data", 400, samples)), SoundLoader::eInvalidData, 0},
        {"no sample rate", header(1, 2, 0, 16, chunk("data", 400, samples)), SoundLoader::eInvalidData, 0},
        {"IMA ADPCM block too small for its headers", makeWav(0x11, 2, 44100, 4, 4, std::string(64, 'x'), 1),
         SoundLoader::eInvalidData, 0},
        {"IMA ADPCM without room for a fact chunk", header(0x11, 1, 44100, 4, chunk("data", 8, "12345678")),
         SoundLoader::eInvalidFormat, 0},
        {"skipped chunk ends the file", header(1, 2, 44100, 16, chunk("LIST", 2, "ab")), SoundLoader::eInvalidFormat,
         0},
        {"skipped chunk leaves a partial header", header(1, 2, 44100, 16, chunk("LIST", 0) + "dat"),
         SoundLoader::eInvalidFormat, 0},
        // PCM that OpenAL cannot take.
        {"3-bit PCM", header(1, 1, 8000, 3, chunk("data", 400, samples)), SoundLoader::eInvalidFormat, 0},
        {"24-bit PCM", header(1, 2, 8000, 24, chunk("data", 60, std::string(60, 'x'))), SoundLoader::eInvalidFormat, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundLoader* loader = loadWhole("case.wav", c.bytes);
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->getError(), c.error) << SoundLoader::getErrorName(loader->getError());
        if (c.error == SoundLoader::eNoError) {
            EXPECT_EQ(loader->getCurrentSize(), c.dataSize);
        }
    }
}

TEST_F(SoundLoaderTest, TruncatedImaDataDecodesTheWholeBlocksAndTheShortTail) {
    const std::string blocks = support::imaEncode(support::testSignal(1017 * 3, 1, 44100), 1, 512);
    // The data chunk claims three blocks; the file holds two and 100 bytes of the third.
    std::string file = makeWav(0x11, 1, 44100, 4, 512, blocks, 1017);
    // 1536 - 412 = 1124 bytes of data stay, two blocks of 512 and 100 bytes, while the header goes
    // on claiming 1536.
    file.resize(file.size() - (512 - 100));
    logCapture.start();
    SoundLoader* loader = loadWhole("cut.wav", file);
    EXPECT_NE(logCapture.take().find("cut.wav' is cut short: its data claims 1536 bytes and the file holds 1124"),
              std::string::npos);
    ASSERT_EQ(loader->getError(), SoundLoader::eNoError);
    // The tail counts as a short block: (100 - 4) * 2 + 1 = 193 samples, so 2227 samples or 4454
    // bytes in all.
    EXPECT_EQ(loader->getCurrentSize(), (2 * 1017 + ImaAdpcmDecoder::getNumSamples(1, 100)) * 2u);
}

TEST_F(SoundLoaderTest, FormatIndexFollowsBitsAndChannels) {
    struct Case {
        uint16_t channels, bits;
        uint32_t format;
    };
    const Case cases[] = {{2, 16, 3}, {1, 16, 2}, {2, 8, 1}, {1, 8, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
        // Ten whole frames, so no case can fail for a partial one; 16-bit stereo gives 40 bytes.
        const std::string data(size_t(c.channels) * c.bits / 8 * 10, '\x10');
        SoundLoader* loader = loadWhole("f.wav", header(1, c.channels, 8000, c.bits, chunk("data", uint32_t(data.size()), data)));
        ASSERT_EQ(loader->getError(), SoundLoader::eNoError);
        EXPECT_EQ(loader->getAudioFormat(), c.format);
    }
}

TEST_F(SoundLoaderTest, PathsGetTheFolderAndTheDefaultExtension) {
    const std::string file = support::fixtureBytes("pcm16_mono.wav");
    writeData("click.wav", file);
    writeData("sounds/ui/tap.wav", file);
    writeData("odd.name.wav", file);
    struct Case {
        const char* name;
        const char* folder;
        uint32_t error;
    };
    // A name without a dot gets the default extension, and a slash at the end of the folder makes
    // no difference. A missing file still gives a loader, which carries the error.
    const Case cases[] = {
        {"click", "", SoundLoader::eNoError},          {"click.wav", "", SoundLoader::eNoError},
        {"tap", "sounds/ui", SoundLoader::eNoError},   {"tap", "sounds/ui/", SoundLoader::eNoError},
        {"ui/tap.wav", "sounds", SoundLoader::eNoError}, {"odd.name.wav", "", SoundLoader::eNoError},
        {"missing", "", SoundLoader::eFileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundLoader* loader = hold(SoundLoader::load(c.name, c.folder, file::stData, false));
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->getError(), c.error);
    }
    // What follows the last dot is the extension, and case counts: odd.name is not completed to
    // odd.name.wav although that file exists, and .hidden is all extension. These names give null
    // instead of a loader with an error, so there is nothing to hold.
    for (const char* name : {"click.WAV", "click.ogg", ".hidden", "odd.name"}) {
        SCOPED_TRACE(name);
        logCapture.start();
        EXPECT_EQ(SoundLoader::load(name, "", file::stData, false), nullptr);
        EXPECT_NE(logCapture.take().find("Couldn't create loader, unknown type ('2')!"),
                  std::string::npos);
    }
}

TEST_F(SoundLoaderTest, EmptyFileIsAnOpenErrorAndEveryErrorHasItsName) {
    SoundLoader* loader = loadWhole("empty.wav", "");
    EXPECT_EQ(loader->getError(), SoundLoader::eFileOpenError);
    // Indexed by the error code, so a new code or a changed order has to be mirrored here; 8 is
    // the first value without a name of its own.
    const char* names[] = {"OK", "File not found", "Error while opening file", "File has invalid format",
                           "Invalid file data", "Not enough memory", "File read error", "Unknown"};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_STREQ(SoundLoader::getErrorName(i), names[i]);
    EXPECT_STREQ(SoundLoader::getErrorName(8), "Unknown error code!");
}

TEST_F(SoundLoaderTest, ReleasedLoadersAreRecycledAndTheOldestOfNineIsDeleted) {
    std::vector<SoundLoader*> released;
    std::vector<SoundLoader*> made;
    for (int i = 0; i < 9; ++i) made.push_back(SoundLoader::createLoader(SoundLoader::ltWAV));
    // Loaders are released in the order they were made, so the first is the oldest. released keeps
    // bare addresses for comparing: the first one is deleted once the ninth is released and must
    // not be followed.
    for (SoundLoader* loader : made) {
        released.push_back(loader);
        loader->release();
    }
    std::set<SoundLoader*> reused;
    // The eight are held at the same time, so each has to be a different object; begin() + 1 below
    // leaves out the deleted one.
    for (int i = 0; i < 8; ++i) {
        SoundLoader* loader = hold(SoundLoader::createLoader(SoundLoader::ltWAV));
        EXPECT_EQ(loader->getRefCount(), 1);
        reused.insert(loader);
    }
    EXPECT_EQ(reused, std::set<SoundLoader*>(released.begin() + 1, released.end()));
    // A recycled loader starts clean.
    SoundLoader* pcm = hold(SoundLoader::createLoader(SoundLoader::ltPCM));
    EXPECT_EQ(pcm->getType(), uint32_t(SoundLoader::ltPCM));
    EXPECT_EQ(SoundLoader::createLoader(SoundLoader::ltOther), nullptr);
}

TEST_F(SoundLoaderTest, StreamedBlocksJoinToTheWholeFileAndRewindStartsAgain) {
    for (const char* name : {"pcm16_stereo.wav", "ima_stereo.wav", "ima_stereo_2048.wav", "pcm8_stereo.wav"}) {
        SCOPED_TRACE(name);
        SoundLoader* whole = loadWhole(name, support::fixtureBytes(name));
        // Opens the file that loadWhole has just written, so these two lines can't change places.
        SoundLoader* stream = hold(SoundLoader::load(name, "", file::stData, true));
        ASSERT_EQ(stream->getError(), SoundLoader::eNoError);
        ASSERT_TRUE(stream->isStreaming());
        for (int pass = 0; pass < 2; ++pass) {
            std::string joined;
            // nextBlock() answers false at the end; the guard keeps a stream that never ends from
            // hanging the test.
            for (int guard = 0; guard < 1000 && stream->nextBlock(); ++guard) joined += current(stream);
            EXPECT_TRUE(stream->isStreamEnd());
            EXPECT_TRUE(joined == current(whole)) << "pass " << pass << ": " << joined.size() << " bytes";
            stream->rewind();
            EXPECT_FALSE(stream->isStreamEnd());
        }
    }
}

TEST_F(SoundLoaderTest, StreamOfALyingFileStopsAtTheFileEnd) {
    const std::string data = pcm16(40000, 2);
    SoundLoader* stream = hold([&] {
        // The chunk claims 0x7FFFFFF0 bytes while 160000 follow (40000 frames of 4 bytes); the
        // stream has to give just those and then end.
        writeData("lie.wav", header(1, 2, 44100, 16, chunk("data", 0x7FFFFFF0u, data)));
        return SoundLoader::load("lie", "", file::stData, true);
    }());
    ASSERT_EQ(stream->getError(), SoundLoader::eNoError);
    std::string joined;
    for (int guard = 0; guard < 1000 && stream->nextBlock(); ++guard) joined += current(stream);
    EXPECT_TRUE(joined == data);
    EXPECT_TRUE(stream->isStreamEnd());
}

}  // namespace
