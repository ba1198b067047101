// The sound manager: activation, the source and buffer limits, shared and preloaded buffers, the purge, and a
// device that cannot be opened.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "ZEVEngine/native/media/sound/SoundBuffer.h"
#include "ZEVEngine/native/media/sound/SoundSource.h"
#include "tests/support/audio/sound_rig.h"
#include "tests/support/audio/wav_fixtures.h"

namespace {

// Each test gets a data directory with three short sounds, which are asked for by name without the
// ".wav" ending. Sources made through create() stay alive until their entry in mHeld goes, so a
// test lets one go by erasing an entry.
class SoundManagerTest : public support::SoundRig {
protected:
    void SetUp() override {
        SoundRig::SetUp();
        writeData("click.wav", support::fixtureBytes("pcm16_mono.wav"));
        writeData("boom.wav", support::fixtureBytes("ima_mono.wav"));
        writeData("music.wav", support::fixtureBytes("pcm16_stereo.wav"));
    }
    // Returns a plain pointer that is good only while its entry stays in mHeld. A null result is
    // passed back but not stored, so mHeld counts just the sources that were really made and its
    // indexes follow the order of creation.
    SoundSource* create(const char* name, bool stream = false) {
        SoundSource* made = manager().createSource(name, "", false, stream);
        if (made) mHeld.emplace_back(made);
        return made;
    }
    void TearDown() override {
        // The sources go before the rig is taken down. Left to the destructor, mHeld would be
        // emptied only after TearDown, because gtest destroys the fixture object last.
        mHeld.clear();
        SoundRig::TearDown();
    }
    // Makes a buffer under the given name and marks it as preloaded through the last argument of
    // createBuffer. The loader is needed only for that call, so its reference is dropped straight
    // after. A failed load still passes its null loader to createBuffer, and only the release is
    // guarded.
    bool preload(const char* name) {
        SoundLoader* loader = SoundLoader::load(name, "", file::stData, false);
        const bool made = manager().createBuffer(name, loader, true);
        if (loader) loader->release();
        return made;
    }
    std::vector<RefHolder> mHeld;
};

// Being valid and being active are separate: the manager is valid from the start, yet gives out
// sources only between activate() and deactivate(). The empty capture shows that a request made
// while inactive is turned down without a log line.
TEST_F(SoundManagerTest, SourcesAreMadeOnlyWhileTheApplicationIsActive) {
    EXPECT_TRUE(SoundManager::isValid());
    testing::internal::CaptureStdout();
    EXPECT_EQ(create("click"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    activate();
    EXPECT_NE(create("click"), nullptr);
    deactivate();
    EXPECT_EQ(create("click"), nullptr);
    activate();
    EXPECT_NE(create("click"), nullptr);
}

TEST_F(SoundManagerTest, TheThirtyThirdSourceIsRefusedUntilOneGoes) {
    activate();
    // Even turns make "boom" and odd turns "click", so 32 sources rest on two shared buffers and
    // only the source limit is reached.
    for (int i = 0; i < 32; ++i) ASSERT_NE(create(i % 2 ? "click" : "boom"), nullptr) << i;
    testing::internal::CaptureStdout();
    EXPECT_EQ(manager().createSource("click", "", false, false), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Couldn't create SoundSource because limit was reached (32)!"),
              std::string::npos);
    // Drops the sixth source. Its place is free at once, with no frame run in between, and the
    // next create() brings the count back to 32.
    mHeld.erase(mHeld.begin() + 5);
    EXPECT_NE(create("click"), nullptr);
    EXPECT_EQ(manager().getNumSources(), 32u);
}

TEST_F(SoundManagerTest, SourcesOfOneSoundShareABufferThatGoesWithTheLastOfThem) {
    activate();
    SoundSource* a = create("click");
    SoundSource* b = create("click");
    EXPECT_EQ(a->getBuffer(), b->getBuffer());
    EXPECT_EQ(manager().getNumBuffers(), 1u);
    // Releases the source behind a, which must not be used from here on. The buffer stays because
    // b still refers to it.
    mHeld.erase(mHeld.begin());
    EXPECT_EQ(manager().getNumBuffers(), 1u);
    // With the last source gone the buffer leaves the list immediately. No frame is run, so the
    // timed purge plays no part.
    mHeld.clear();
    EXPECT_EQ(manager().getNumBuffers(), 0u);
}

// Three ways to keep a buffer meet here: the preloaded mark on "click", a source that uses "boom",
// and an outside reference to "music". Only the last is given up, and only that buffer is checked
// to be purged.
TEST_F(SoundManagerTest, PreloadedBuffersSurviveThePurgeUntilRemoved) {
    activate();
    ASSERT_TRUE(preload("click"));
    create("boom");
    // A second buffer of the name answers the existing one with one more reference, never purged while held.
    SoundLoader* loader = SoundLoader::load("music", "", file::stData, false);
    SoundBuffer* listed = manager().createBufferImpl("music", loader, false);  // the list's reference only
    SoundBuffer* extra = manager().createBufferImpl("music", loader, false);
    loader->release();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra, listed);
    // One reference belongs to the manager's list and one to extra. The first call added none for
    // its caller, so listed must not be released.
    EXPECT_EQ(extra->getRefCount(), 2);
    for (int i = 0; i < 250; ++i) frame(0.05f);  // 12.5 s: at least one purge
    EXPECT_NE(manager().findBuffer("click"), nullptr);
    EXPECT_NE(manager().findBuffer("music"), nullptr);
    // Leaves "music" with the list's reference alone, which makes it fit for the purge. The 220
    // frames of 0.05 s that follow last 11 s, so a purge has to fall within that span.
    extra->release();
    for (int i = 0; i < 220; ++i) frame(0.05f);
    EXPECT_EQ(manager().findBuffer("music"), nullptr);
    EXPECT_NE(manager().findBuffer("click"), nullptr);
    // A preloaded buffer goes when it is removed by name. A second removal finds nothing and only
    // logs.
    manager().removeBuffer("click");
    EXPECT_EQ(manager().findBuffer("click"), nullptr);
    testing::internal::CaptureStdout();
    manager().removeBuffer("click");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Fail to unload buffer with name 'click', it's not found!"),
              std::string::npos);
}

// Buffers are made here without activate(), as the active state limits sources and not buffers.
// The names are added in the order music, boom, click, so reading back boom, click, music shows
// that the list sorts on insertion.
TEST_F(SoundManagerTest, BuffersStaySortedByNameAndAFullListIsPurgedWithForce) {
    const char* names[] = {"music", "boom", "click"};
    for (const char* name : names) ASSERT_TRUE(preload(name));
    ASSERT_EQ(manager().getNumBuffers(), 3u);
    EXPECT_STREQ(manager().getBuffer(0)->getName(), "boom");
    EXPECT_STREQ(manager().getBuffer(1)->getName(), "click");
    EXPECT_STREQ(manager().getBuffer(2)->getName(), "music");
    // Fill the list with preloaded copies under other names; the 129th purges them all.
    SoundLoader* loader = SoundLoader::load("click", "", file::stData, false);
    // Starts at 3 because three buffers are already listed: 125 copies bring the total to 128. One
    // loader serves them all.
    for (uint32_t i = 3; i < SoundManager::kMaxBuffers; ++i) {
        const std::string name = "copy" + std::to_string(i);
        ASSERT_TRUE(manager().createBuffer(name.c_str(), loader, true)) << i;
    }
    EXPECT_EQ(manager().getNumBuffers(), 128u);
    // The list is full, so this call forces a purge that takes even preloaded buffers, which
    // nothing outside the list refers to. The count of 1 afterwards is "last" alone.
    EXPECT_TRUE(manager().createBuffer("last", loader, false));
    EXPECT_EQ(manager().getNumBuffers(), 1u);
    loader->release();
}

// The worker adds 16 preloaded buffers while the main thread makes, runs and releases 16 sources.
// Both change the same buffer list, so the final count comes out right only if neither side loses
// an entry.
TEST_F(SoundManagerTest, AWorkerThreadPreloadsBuffersWhileTheMainThreadPlays) {
    activate();
    // Loaders are made on the main thread (file reads happen there in the client's loader too); the worker makes
    // the buffers under the manager's lock.
    std::vector<SoundLoader*> loaders;
    for (int i = 0; i < 16; ++i) loaders.push_back(SoundLoader::load("boom", "", file::stData, false));
    std::thread worker([&] {
        for (int i = 0; i < 16; ++i) {
            const std::string name = "worker" + std::to_string(i);
            EXPECT_TRUE(manager().createBuffer(name.c_str(), loaders[size_t(i)], true));
        }
    });
    for (int i = 0; i < 16; ++i) {
        // Odd turns use "click" and even ones "music". Turns 0, 4, 8 and 12 are streamed, so
        // shared and streamed buffers both come and go beside the worker.
        SoundSource* source = manager().createSource(i % 2 ? "click" : "music", "", true, i % 4 == 0);
        ASSERT_NE(source, nullptr);
        frame(0.05f);
        source->release();
    }
    // The worker reads the loaders and adds to the list until it ends, so the loaders are released
    // and the buffers counted only after the join.
    worker.join();
    for (SoundLoader* loader : loaders) loader->release();
    // Just the worker's buffers remain, since those of the main thread went with their sources.
    EXPECT_EQ(manager().getNumBuffers(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_NE(manager().findBuffer(("worker" + std::to_string(i)).c_str()), nullptr);
}

// Unlike whole sounds, two streams of one sound share nothing. Each buffer gets a name that begins
// with the eight characters "_stream_" in place of the sound's own.
TEST_F(SoundManagerTest, StreamedSourcesGetABufferOfTheirOwnEachTime) {
    activate();
    SoundSource* a = create("music", true);
    SoundSource* b = create("music", true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->getBuffer(), b->getBuffer());
    EXPECT_EQ(std::strncmp(a->getBuffer()->getName(), "_stream_", 8), 0);
    mHeld.clear();
    EXPECT_EQ(manager().getNumBuffers(), 0u);
}

// Deactivation marks the sources it pauses, and activation resumes only those with the mark. A
// source the caller had paused thus stays paused, and one that was not started stays in its
// initial state, though it shares its buffer with the playing one.
TEST_F(SoundManagerTest, DeactivationPausesOnlyPlayingSources) {
    activate();
    SoundSource* playing = create("click");
    SoundSource* paused = create("boom");
    SoundSource* idle = create("click");
    playing->play();
    paused->play();
    paused->setPaused(true);
    deactivate();
    EXPECT_EQ(playing->getState(), uint32_t(SoundSource::ssPaused));
    EXPECT_TRUE(playing->hasFlag(SoundSource::sfPausedByDeactivation));
    EXPECT_FALSE(paused->hasFlag(SoundSource::sfPausedByDeactivation));
    activate();
    EXPECT_EQ(playing->getState(), uint32_t(SoundSource::ssPlaying));
    EXPECT_FALSE(playing->hasFlag(SoundSource::sfPausedByDeactivation));
    EXPECT_EQ(paused->getState(), uint32_t(SoundSource::ssPaused));
    EXPECT_EQ(idle->getState(), uint32_t(SoundSource::ssInitial));
}

TEST_F(SoundManagerTest, LoadFailuresAndBadNamesAreLoggedAndAnswerNull) {
    activate();
    // The file exists but its 35 bytes hold no RIFF header, so the failure is about the data and
    // not a missing file.
    writeData("broken.wav", std::string(35, 'x'));
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    // Each case lists texts that must occur somewhere in the log; their order and any further
    // lines are not checked. No "tune.mp3" is written, yet the expected error is the unknown type,
    // so the ending is judged before the file is looked for.
    const Case cases[] = {
        {"", {"Couldn't create SoundSource, name is invalid!"}},
        {"nothing", {"Fail to load sound with name 'nothing'. Error is 'File not found'.",
                     "Couldn't create SoundSource because couldn't create buffer with name 'nothing'!"}},
        {"broken", {"Fail to load sound with name 'broken'. Error is 'Invalid file data'."}},
        {"tune.mp3", {"Couldn't create loader, unknown type ('2')!",
                      "Fail to load sound with name 'tune.mp3'. Error is 'null'."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(manager().createSource(c.name, "", true, false), nullptr);
        const std::string log = testing::internal::GetCapturedStdout();
        for (const std::string& line : c.lines) EXPECT_NE(log.find(line), std::string::npos) << log;
    }
    // Failed requests must leave no half-made source or buffer behind.
    EXPECT_EQ(manager().getNumSources(), 0u);
    EXPECT_EQ(manager().getNumBuffers(), 0u);
}

TEST_F(SoundManagerTest, ASecondInitAndAnUnknownBackEndAreRefused) {
    SoundManager* first = SoundManager::get();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SoundManager::init(0));
    EXPECT_FALSE(SoundManager::init(1));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Fail to initialize SoundManager instance, because there it's already exist!"),
              std::string::npos);
    // The refused calls leave the running instance and its back end as they were.
    EXPECT_EQ(SoundManager::get(), first);
    EXPECT_EQ(SoundManager::get()->getAPI(), 0);
}

class SoundManagerStartTest : public support::SoundRig {
protected:
    // Keeps the rig from starting a manager, so that these tests call init() and shutdown()
    // themselves and can begin with no instance.
    bool startManager() override { return false; }
};

TEST_F(SoundManagerStartTest, UnknownBackEndAndShutdownWithoutInstanceAreLogged) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SoundManager::init(1));
    SoundManager::shutdown();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("because API value is invalid: '1'!"), std::string::npos);
    EXPECT_NE(log.find("Fail to deinitialize SoundManager instance, because there it's not exist!"),
              std::string::npos);
    EXPECT_EQ(SoundManager::get(), nullptr);
}

TEST_F(SoundManagerStartTest, ADeviceThatWillNotOpenIsRetriedOnceOnActivation) {
    writeData("click.wav", support::fixtureBytes("pcm16_mono.wav"));
    struct Case {
        int failures;
        bool validAfterRetry;
    };
    // With one failure the open in init() fails and the retry works. With two the retry fails as
    // well, and the manager stays without a device even though a third open would succeed, because
    // it is not tried again.
    for (const Case& c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.failures);
        support::AudioLoopback::failOpens(c.failures);
        testing::internal::CaptureStdout();
        // init() succeeds without a device: the instance exists, but isValid() is false.
        EXPECT_TRUE(SoundManager::init(0));
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Couldn't open OpenAL device! Error is"),
                  std::string::npos);
        EXPECT_FALSE(SoundManager::isValid());
        SoundLoader::init();
        // The retry happens on the first activation; the manager stays inactive until the next one.
        activate();
        EXPECT_EQ(SoundManager::isValid(), c.validAfterRetry);
        // Null in both cases, even where the device has just opened, because the retry itself does
        // not make the manager active.
        EXPECT_EQ(SoundManager::get()->createSource("click", "", false, false), nullptr);
        deactivate();
        testing::internal::CaptureStdout();
        activate();
        const std::string log = testing::internal::GetCapturedStdout();
        SoundSource* source = SoundManager::get()->createSource("click", "", false, false);
        EXPECT_EQ(source != nullptr, c.validAfterRetry);
        if (!c.validAfterRetry) {
            EXPECT_NE(log.find("Fail to activate Sound Manager, OpenAL Device not exists!"), std::string::npos);
        }
        // The source is released before the loader and the manager shut down. Each case ends with
        // no instance, so that init() in the next one is not refused.
        if (source) source->release();
        SoundLoader::shutdown();
        SoundManager::shutdown();
    }
}

}  // namespace
