// The sample "sounds" configuration and the sample sound files: every template loads and every sound it names
// decodes and plays; the sample music track streams.
#include <gtest/gtest.h>

#include <filesystem>

#include "ZEVEngine/native/game/GameSound/sequence/GameSoundSequence.h"
#include "ZEVEngine/native/media/sound/SoundLoader.h"
#include "tests/ZEVEngine/native/game/GameSound/game_sound_rig.h"

namespace {

// Copies the sample sounds and music into the test's own data folder and parses the sample
// configuration, so the tests load real sample data through the ordinary paths.
class SampleSoundsTest : public GameSoundRig {
protected:
    void SetUp() override {
        GameSoundRig::SetUp();
        const std::filesystem::path data = std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "data";
        for (const char* folder : {"sounds", "media/music"}) {
            // The target folder is made first because the recursive copy does not create missing
            // parents, such as "media" above "media/music".
            std::filesystem::create_directories(dataPath(folder));
            std::filesystem::copy(data / folder, dataPath(folder), std::filesystem::copy_options::recursive);
        }
        const std::string text = support::slurp(data / "configs/sounds.plist");
        mConfig = plist::loadFromMemory(text.data(), uint32_t(text.size()), nullptr);
        ASSERT_NE(mConfig, nullptr);
    }
    void TearDown() override {
        plist::releaseElement(mConfig);
        GameSoundRig::TearDown();
    }
    // Kept until TearDown, because the plist::Elem a test reads the configuration through is built
    // on this element.
    plist::Element* mConfig = nullptr;
};

TEST_F(SampleSoundsTest, EveryTemplateLoadsPreloadsAndPlays) {
    const plist::Elem config(mConfig);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(GameSound::loadAll(config.getElem("sounds"), config.getElem("groups")));
    // The output must stay empty because trouble with a single group is only logged: loading can
    // succeed with a group refused or its limit cut.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const plist::Elem sounds = config.getElem("sounds");
    // Comparing the counts catches an entry that gave no template.
    ASSERT_EQ(GameSoundTemplate::getNumTemplates(), uint32_t(sounds.getNumElems()));
    EXPECT_NE(GameSoundGroup::find("ui"), nullptr);
    EXPECT_NE(GameSoundGroup::find("battle"), nullptr);
    for (int32_t i = 0; i < sounds.getNumElems(); ++i) {
        const char* name = sounds.getElemByIndex(i).getName();
        SCOPED_TRACE(name);
        EXPECT_TRUE(GameSoundTemplate::preloadByName(name, false));
        GameSound* sound = GameSound::create(name, nullptr);
        ASSERT_NE(sound, nullptr);
        EXPECT_GT(sound->getDuration(), 0.05f);
        EXPECT_TRUE(sound->play());
        // From here the active list alone holds the sound, so its end destroys it and frees its
        // place for the next sample in the same group.
        sound->release();
        run(2.0f);  // every sample ends within 2 s and frees the groups' places
        EXPECT_EQ(GameSound::getNumActive(), 0u);
    }
}

TEST_F(SampleSoundsTest, TheMusicTrackStreams) {
    SoundLoader* loader = SoundLoader::load("media/music/theme", "", file::stData, true);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->getError(), SoundLoader::eNoError);
    EXPECT_TRUE(loader->isStreaming());
    uint32_t bytes = 0;
    // The bound of 100 blocks keeps a stream without an end from hanging the test; a track cut
    // short by it would miss the lower limit below.
    for (int guard = 0; guard < 100 && loader->nextBlock(); ++guard) bytes += loader->getCurrentSize();
    // 176,750 stereo frames, the last block of 505 filled up by the encoder.
    EXPECT_GE(bytes / 4, 176750u);
    EXPECT_LT(bytes / 4, 176750u + 505u);
    loader->release();
}

}  // namespace
