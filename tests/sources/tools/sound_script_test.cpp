// The music and game-sound switches of the scripts in a real script state over the OpenAL loopback device:
// class-table calls, temporary tracks, mute and the configured unmute volume.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/media/music/music.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/tools/musicManager.h"
#include "tests/support/audio/sound_rig.h"
#include "tests/support/audio/wav_fixtures.h"
#include "tests/support/lua/lua_script.h"

namespace {

// Calls MusicManager and SoundManagerHelper from Lua and checks the effect on the native side, in
// the music volume, the game-sound mute flag and the number of live sound sources. The fixture
// writes one track and starts the music modules before it creates the script state. Tests that
// need a configuration build a document here and load it through useConfig, and unmute then takes
// its volume from it.
std::string configWith(const std::string& gameEntries) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>game</key><dict>" + gameEntries +
           "</dict></dict></plist>";
}

class SoundScriptTest : public support::SoundRig {
protected:
    void SetUp() override {
        SoundRig::SetUp();
        activate();
        writeData("media/music/theme.wav", support::fixtureBytes("pcm16_stereo.wav"));
        music::init();
        musicManager::init();
        game_export::registerAll();
        luaZev::create(nullptr);
    }
    void TearDown() override {
        // The script state goes first, while the modules its functions call are still running.
        luaZev::destroy();
        config::shutdown();
        // The mute flag is not part of the fixture, so a test that stops between mute and unmute
        // would otherwise leave it set for the next one.
        GameSound::unmute();
        musicManager::shutdown();
        music::shutdown();
        SoundRig::TearDown();
    }
    void useConfig(const std::string& document) {
        // The old configuration is dropped first, so that init reads the file just written. This
        // also runs when none was loaded yet.
        config::shutdown();
        writeData("configs/config.plist", document);
        config::init();
    }
    // The value of an expression as text.
    static std::string eval(const std::string& code) {
        return support::evalLua(luaZev::getLuaState(), code);
    }
};

TEST_F(SoundScriptTest, TemporaryTracksPlayOnceAndMuteStopsTheMusic) {
    EXPECT_EQ(eval("MusicManager:playTemp('theme.wav', true)"), "0");
    EXPECT_EQ(manager().getNumSources(), 1u);
    // Only the flag differs from the first call, and the source count stays at one.
    EXPECT_EQ(eval("MusicManager:playTemp('theme.wav', false)"), "0");
    EXPECT_EQ(manager().getNumSources(), 1u) << "the same track changes nothing";
    // The script gives the bare file name; the manager holds it with the media/music/ folder in
    // front.
    EXPECT_STREQ(musicManager::getCurrentTrack(), "media/music/theme.wav");
    EXPECT_EQ(eval("MusicManager:getVolume()"), "1");
    EXPECT_EQ(eval("MusicManager:isPaused()"), "false");
    EXPECT_EQ(eval("MusicManager:mute()"), "0");
    EXPECT_EQ(eval("MusicManager:getVolume()"), "0");
    // Mute removes the source instead of playing on at volume 0.
    EXPECT_EQ(manager().getNumSources(), 0u);
}

TEST_F(SoundScriptTest, UnmuteTakesTheConfiguredVolume) {
    struct Case {
        std::string document;
        float volume;
        uint32_t sources;
    };
    // The setting is a percentage: 40 becomes 40 / 100 = 0.4. A volume of 0 leaves no source, and
    // without a musicVolume key the volume is 1, whatever sfxVolume says.
    const Case cases[] = {
        {configWith("<key>musicVolume</key><integer>0</integer>"), 0.0f, 0u},
        {configWith("<key>musicVolume</key><integer>40</integer>"), 0.4f, 1u},
        {configWith("<key>sfxVolume</key><integer>40</integer>"), 1.0f, 1u},
    };
    eval("MusicManager:playTemp('theme.wav', true)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        useConfig(c.document);
        // Muting first gives each case the same start. The track is requested only once above, so
        // a source after unmute shows that the manager remembered it, even after the case with
        // volume 0.
        eval("MusicManager:mute()");
        EXPECT_EQ(eval("MusicManager:unmute()"), "0");
        EXPECT_FLOAT_EQ(music::getVolume(), c.volume);
        EXPECT_EQ(manager().getNumSources(), c.sources);
    }
}

TEST_F(SoundScriptTest, StaticClassesRefuseAPlainCallWithAnotherFirstArgument) {
    // With a dot the 5 itself is the first argument, where a colon call passes the class table.
    EXPECT_THAT(support::luaError(luaZev::getLuaState(), "return MusicManager.getVolume(5)"),
                ::testing::AllOf(::testing::HasSubstr("bad argument #1"),
                                 ::testing::HasSubstr("(luaL_MusicManager expected, got number)")));
    EXPECT_EQ(eval("SoundManagerHelper:isMute()"), "false");
    eval("SoundManagerHelper:mute()");
    EXPECT_TRUE(GameSound::isMute());
    EXPECT_EQ(eval("SoundManagerHelper:isMute()"), "true");
    eval("SoundManagerHelper:unmute()");
    EXPECT_FALSE(GameSound::isMute());
}

}  // namespace
