// Game sound templates: types and their keys, settings, refusals, containers and preloading.
#include <gtest/gtest.h>

#include <set>

#include "ZEVEngine/native/common/resource_loader.h"
#include "ZEVEngine/native/game/GameSound/GameSoundContainerTemplate.h"
#include "ZEVEngine/native/game/GameSound/sequence/GameSoundSequence.h"
#include "ZEVEngine/native/game/GameSound/single/GameSoundSingle.h"
#include "ZEVEngine/native/game/GameSound/single/GameSoundSingleTemplate.h"
#include "ZEVEngine/native/media/sound/SoundBuffer.h"
#include "ZEVEngine/native/media/sound/SoundSource.h"
#include "tests/ZEVEngine/native/game/GameSound/game_sound_rig.h"

namespace {

using GameSoundTemplateTest = GameSoundRig;

// Volume and speed are given as whole percentages and come out as factors, so 50 gives 0.5 and 150
// gives 1.5. The entry slow passes two limits: speed 20 is raised to 0.5 and volume 250 is lowered
// to 1.0. A key left out leaves the factor at 1.0.
TEST_F(GameSoundTemplateTest, SettingsAreClampedPercentagesAndSingleWinsOverOtherKeys) {
    // The value of the single key comes in three shapes: a string is the sound name itself, an
    // array gives its first element, and a dictionary gives the value under its name key. The
    // entry both also has a random key, which is ignored because single takes precedence.
    ASSERT_TRUE(load(entry("both", str("single", "sounds/short") + list("random", {"sounds/long", "sounds/boom"})) +
                         entry("half", str("single", "sounds/short") + num("volume", 50) + num("speed", 150)) +
                         entry("slow", str("single", "sounds/short") + num("speed", 20) + num("volume", 250)) +
                         entry("arr", list("single", {"sounds/long", "ignored"})) +
                         entry("dict", "<key>single</key><dict>" + str("name", "sounds/boom") + "</dict>"),
                     ""));
    EXPECT_STREQ(GameSoundTemplate::find("both")->getTypeName(), "single");
    struct Case {
        const char* name;
        float volume, speed;
        const char* sound;
    };
    const Case cases[] = {{"both", 1.0f, 1.0f, "sounds/short"}, {"half", 0.5f, 1.5f, "sounds/short"},
                          {"slow", 1.0f, 0.5f, "sounds/short"}, {"arr", 1.0f, 1.0f, "sounds/long"},
                          {"dict", 1.0f, 1.0f, "sounds/boom"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* templ = static_cast<GameSoundSingleTemplate*>(GameSoundTemplate::find(c.name));
        ASSERT_NE(templ, nullptr);
        EXPECT_STREQ(templ->getSoundName(), c.sound);
        GameSound* sound = GameSound::create(c.name, nullptr);
        ASSERT_NE(sound, nullptr);
        EXPECT_FLOAT_EQ(sound->getVolume(), c.volume);
        EXPECT_FLOAT_EQ(sound->getSpeed(), c.speed);
        // The settings are read a second time from the source after play and a short step, which
        // shows that they reach the media layer: speed becomes the source's pitch, and the buffer
        // is the one named by the template.
        sound->play();
        run(0.05f);
        SoundSource* source = static_cast<GameSoundSingle*>(sound)->getSource();
        EXPECT_FLOAT_EQ(source->getVolume(), c.volume);
        EXPECT_FLOAT_EQ(source->getPitch(), c.speed);
        EXPECT_STREQ(source->getBuffer()->getName(), c.sound);
        sound->release();
    }
}

TEST_F(GameSoundTemplateTest, BrokenEntriesAreLoggedAndOnlyTheirTemplateFails) {
    ASSERT_TRUE(load(entry("keep", str("single", "sounds/short")), ""));
    logCapture.start();
    // The load as a whole still succeeds. A random key needs an array, so the string in nolist is
    // refused, while in holes the empty string and the integer are dropped and the third element
    // alone makes the template.
    ASSERT_TRUE(load(entry("empty", str("single", "")) + entry("keep", str("single", "sounds/long")) +
                         entry("typeless", num("volume", 10)) + entry("nolist", str("random", "sounds/long")) +
                         entry("holes", "<key>sequence</key><array><string></string><integer>3</integer>"
                                        "<string>sounds/long</string></array>"),
                     ""));
    const std::string log = logCapture.take();
    // The entries empty and keep are reported twice, first by the cause and then as an unknown
    // type, where the quoted text is the entry's name and not a type. The lines are looked up one
    // by one, so neither their order nor further log text matters.
    const char* lines[] = {
        "Couldn't load Game Sound Template with name 'empty' from plist!",
        "Couldn't load Game Sound Template from plist! Unknown template type: 'empty'!",
        "Couldn't create Game Sound Template with name 'keep' because it's already exists!",
        "Couldn't load Game Sound Template from plist! Unknown template type: 'keep'!",
        "Couldn't load Game Sound Template from plist! Unknown template type: 'typeless'!",
        "Couldn't load Game Sound Template with name 'nolist' from plist!",
        "Invalid sound in container set detected!",
    };
    for (const char* line : lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(GameSoundTemplate::find("empty"), nullptr);
    EXPECT_EQ(GameSoundTemplate::find("nolist"), nullptr);
    EXPECT_STREQ(static_cast<GameSoundSingleTemplate*>(GameSoundTemplate::find("keep"))->getSoundName(), "sounds/short");
    ASSERT_NE(GameSoundTemplate::find("holes"), nullptr);
    EXPECT_EQ(static_cast<GameSoundContainerTemplate*>(GameSoundTemplate::find("holes"))->getNumChildren(), 1u);
}

TEST_F(GameSoundTemplateTest, TypeRegistrationAndRemovalRefusals) {
    logCapture.start();
    EXPECT_FALSE(GameSoundTemplate::reg("single", GameSoundSingleTemplate::creator, GameSoundSingleTemplate::destroyer));
    EXPECT_FALSE(GameSoundTemplate::reg("", GameSoundSingleTemplate::creator, GameSoundSingleTemplate::destroyer));
    EXPECT_EQ(GameSoundTemplate::create("nosuchtype", "x"), nullptr);
    GameSoundTemplate::remove("nothing");
    GameSoundTemplate::remove(nullptr);
    const std::string log = logCapture.take();
    for (const char* line : {"Couldn't reg Game Sound Template 'single'! This type already registered!",
                             "Couldn't reg Game Sound Template! Invalid params!",
                             "Couldn't create Game Sound Template with type 'nosuchtype'! Type was not registered!",
                             "Couldn't remove Game Sound Template with name 'nothing'. Not found!",
                             "Couldn't remove Game Sound Template with name ''. Not found!"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // Types stay for the run: fill the table to 16, then the seventeenth is refused.
    for (uint32_t i = GameSoundTemplate::getNumTypes(); i < GameSoundTemplate::kMaxTypes; ++i)
        EXPECT_TRUE(GameSoundTemplate::reg(("t" + std::to_string(i)).c_str(), GameSoundSingleTemplate::creator,
                                           GameSoundSingleTemplate::destroyer));
    logCapture.start();
    // The loop gives names up to t15 at most, so t17 cannot be a duplicate and the refusal comes
    // from the limit. When the table is already full, as on a repeated run in one process, the
    // loop does nothing and this check still holds.
    EXPECT_FALSE(GameSoundTemplate::reg("t17", GameSoundSingleTemplate::creator, GameSoundSingleTemplate::destroyer));
    EXPECT_NE(logCapture.take().find("Couldn't reg Game Sound Template 't17'! Limit reached: '16'!"),
              std::string::npos);
}

TEST_F(GameSoundTemplateTest, The129thTemplateIsRefusedAndFreed) {
    for (int i = 0; i < 128; ++i) ASSERT_NE(GameSoundTemplate::create("single", ("s" + std::to_string(i)).c_str()), nullptr);
    EXPECT_EQ(GameSoundTemplate::create("single", "late"), nullptr);
    // The refusal comes from the insertion check of the template list, collected by the rig as
    // text. Comparing the whole list also shows that no other assert was raised.
    EXPECT_EQ(asserts.take(), Texts{"canAdd() && where >= begin() && where <= end()"});
    EXPECT_EQ(GameSoundTemplate::getNumTemplates(), 128u);
    EXPECT_EQ(GameSoundTemplate::find("late"), nullptr);
}

TEST_F(GameSoundTemplateTest, RandomPicksOneOfItsChildrenAndAFullGroupMakesNothing) {
    ASSERT_TRUE(load(entry("a", str("single", "sounds/short")) + entry("b", str("single", "sounds/long")) +
                         entry("pick", list("random", {"a", "b", "sounds/boom"}) + str("group", "one")),
                     entry("one", num("max_sounds", 1))));
    std::set<std::string> heard;
    for (int i = 0; i < 12; ++i) {
        GameSound* sound = GameSound::create("pick", nullptr);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(GameSound::create("pick", nullptr), nullptr);  // the group holds one
        // The random template hands out the chosen child's own sound, not a wrapper around it, so
        // the cast to a single sound holds for whichever child was picked. The source has its
        // buffer before anything is played.
        heard.insert(static_cast<GameSoundSingle*>(sound)->getSource()->getBuffer()->getName());
        // Releasing the sound frees the only place in the group; without it the next round's first
        // create would fail.
        sound->release();
    }
    // Twelve draws may miss a child, so the check asks only that what was heard belongs to the
    // three, and does not depend on luck.
    for (const std::string& name : heard)
        EXPECT_TRUE(name == "sounds/short" || name == "sounds/long" || name == "sounds/boom") << name;
}

TEST_F(GameSoundTemplateTest, AContainerChildUsesItsTemplateThenTheContainerSettingsOnTop) {
    // The template quiet sets a volume and a group, seq sets a speed and another group. The child
    // ends up with volume 0.4 from its template and speed 1.5 from the container, and the
    // container's group replaces its own.
    ASSERT_TRUE(load(entry("quiet", str("single", "sounds/short") + num("volume", 40) + str("group", "child")) +
                         entry("seq", list("sequence", {"quiet", "sounds/long"}) + num("speed", 150) +
                                          str("group", "parent")),
                     entry("child", num("max_sounds", 1)) + entry("parent", num("max_sounds", 4))));
    GameSound* sequence = GameSound::create("seq", nullptr);
    ASSERT_NE(sequence, nullptr);
    auto* seq = static_cast<GameSoundSequence*>(sequence);
    ASSERT_EQ(seq->getNumChildren(), 2u);
    GameSound* first = seq->getChild(0);
    EXPECT_FLOAT_EQ(first->getVolume(), 0.4f);
    EXPECT_FLOAT_EQ(first->getSpeed(), 1.5f);
    EXPECT_EQ(first->getGroup(), GameSoundGroup::find("parent"));
    EXPECT_EQ(seq->getChild(1)->getGroup(), GameSoundGroup::find("parent"));
    EXPECT_EQ(sequence->getGroup(), nullptr);
    EXPECT_NEAR(sequence->getDuration(), 0.1f + 2.5f, 1e-3f);
    // The child template's own group check still applies while its group holds a sound.
    GameSound* held = GameSound::create("quiet", nullptr);
    // The child group has one place and held occupies it, since the first sequence's quiet sound
    // had moved to parent. The second sequence therefore loses its first child and is made with
    // sounds/long alone. The parent group still has room: two sounds of the first sequence and one
    // of this against a limit of 4.
    GameSound* second = GameSound::create("seq", nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<GameSoundSequence*>(second)->getNumChildren(), 1u);
    held->release();
    second->release();
    sequence->release();
}

TEST_F(GameSoundTemplateTest, MutedTemplatesMakeNoSoundsButPlayingOnesGoOn) {
    ASSERT_TRUE(load(entry("tap", str("single", "sounds/long")), ""));
    // Muting is checked when a sound is made, so create gives null and playByName gives false. A
    // sound made before the mute keeps playing, as the second half shows.
    GameSound::mute();
    EXPECT_EQ(GameSound::create("tap", nullptr), nullptr);
    EXPECT_FALSE(GameSound::playByName("tap", nullptr));
    GameSound::unmute();
    GameSound* sound = GameSound::create("tap", nullptr);
    sound->play();
    GameSound::mute();
    EXPECT_TRUE(GameSound::isMute());
    run(0.5f);
    EXPECT_EQ(sound->getState(), int32_t(GameSound::gsPlaying));
    sound->release();
}

TEST_F(GameSoundTemplateTest, PreloadedTemplateSoundsSurviveThePurge) {
    ASSERT_TRUE(load(entry("click", str("single", "sounds/short")) +
                         entry("mix", list("random", {"click", "sounds/boom"})) + entry("lost", str("single", "sounds/none")),
                     ""));
    EXPECT_FALSE(GameSoundTemplate::preloadByName("unknown", false));
    EXPECT_FALSE(GameSoundTemplate::preloadByName("lost", false));
    EXPECT_TRUE(GameSoundTemplate::preloadByName("click", false));
    // The asynchronous preload is a wish of the resource loader, fulfilled by its next pass.
    struct Loader {
        // The loader is tied to a local object so that shutdown also runs when an assertion below
        // leaves the test early.
        Loader() { resource_loader::init(); }
        ~Loader() { resource_loader::shutdown(); }
    } loader;
    EXPECT_TRUE(GameSoundTemplate::preloadByName("mix", true));
    resource_loader::processResourcesBlocking();
    // Eleven seconds go by without either sound being played, which gives the purge its chance to
    // drop buffers that nothing uses.
    run(11.0f);
    for (const char* name : {"sounds/short", "sounds/boom"}) {
        SoundBuffer* buffer = manager().findBuffer(name);
        ASSERT_NE(buffer, nullptr) << name;
        EXPECT_TRUE(buffer->hasFlag(SoundBuffer::bfPreloaded));
    }
    // Both click and mix lead to sounds/short, which takes one buffer, and the failed sounds/none
    // leaves none behind, so short and boom make 2.
    EXPECT_EQ(manager().getNumBuffers(), 2u);
}

}  // namespace
