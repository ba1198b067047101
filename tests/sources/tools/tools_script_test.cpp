// The game's tool script functions in a real script state over the GL screen: numbers and durations, frame
// groups over registered materials, refused file removals, object comparison and the gradual text fill whose
// element sizes come from real text renders.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/ui/elems/props/UIPText.h"
#include "ZEVEngine/native/ui/lua/UIScriptExport.h"
#include "sources/gameplay/game/gameExport.h"
#include "tests/ZEVEngine/native/ui/ui_rig.h"
#include "tests/support/log_capture.h"

namespace {

// Runs the game's tool functions from Lua against real materials, files, fonts and UI elements,
// and compares their answers as text. The eval helper turns an expression into a string, run
// executes statements, and globals set by one call stay available to the next. Materials and frame
// groups that a test makes are noted in the fixture's lists, which TearDown empties in order of
// dependence. Text filling is judged by element size, measured against a second element that shows
// the expected text.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class ToolsScriptTest : public ui_test::UiRig {
protected:
    void SetUp() override {
        UiRig::SetUp();
        game_export::registerAll();
        // Whatever luaZev reports through this callback fails the running test, so scripts here
        // must not raise errors by accident.
        luaZev::create([](const char* message) { ADD_FAILURE() << message; });
        // The scripts below build positions with Vec2(x, y); this supplies it as a plain table
        // with the fields x and y.
        ASSERT_TRUE(run("function Vec2(x, y) return {x = x, y = y} end"));
        zev_freetype::init();
        // The font is copied into the data storage first, because loadFont is given a path
        // relative to it.
        storage->writeFile(file::stData, "fonts/mono.ttf", support::slurp(kFont));
        ASSERT_TRUE(zev_freetype::loadFont("mono", "fonts/mono.ttf"));
        frameTexture = Texture::create(tfRGBA8888, 4, 4, 0xffffffffu, "frames");
    }
    void TearDown() override {
        // Release runs from user to used: frame groups refer to materials, and the materials were
        // created over the one texture. The base fixture goes last, as it was set up first.
        for (int32_t group : groups) AnimSprite::removeFramesStorage(group);
        for (Material* m : materials) m->release();
        frameTexture->release();
        zev_freetype::shutdown();
        luaZev::destroy();
        UiRig::TearDown();
    }
    // Materials prefix1 .. prefixN over one texture.
    void makeFrames(const std::string& prefix, int32_t count) {
        for (int32_t i = 1; i <= count; ++i)
            materials.push_back(Material::create(frameTexture, (prefix + std::to_string(i)).c_str()));
    }
    // Counts upwards until the storage returns null, so it relies on null for the first index past
    // the end.
    static int32_t framesOf(int32_t group) {
        int32_t count = 0;
        while (AnimSprite::getStorageFrame(group, count)) ++count;
        return count;
    }
    // Only an error message is popped. Code passed here should therefore return no values, or they
    // would stay on the stack.
    static bool run(const std::string& code) {
        lua_State* L = luaZev::getLuaState();
        const bool ok = luaL_dostring(L, code.c_str()) == 0;
        if (!ok) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        return ok;
    }
    // The expression is wrapped in tostring, so nil and booleans can be compared as text too. The
    // saved stack top is restored on both paths, and a failing expression yields "<error>" besides
    // failing the test.
    static std::string eval(const std::string& code) {
        lua_State* L = luaZev::getLuaState();
        const int top = lua_gettop(L);
        std::string result = "<error>";
        if (luaL_dostring(L, ("return tostring(" + code + ")").c_str()) == 0)
            result = lua_tostring(L, -1);
        else
            ADD_FAILURE() << code << ": " << lua_tostring(L, -1);
        lua_settop(L, top);
        return result;
    }
    // An element whose text renders in the monospace font, at most `width` points wide.
    UIElement* textElement(const char* name, float width) {
        UIElement* element = child(screen, name, {0, 0}, {width, 10});
        EXPECT_TRUE(element->getOrAddProp<UIPText>()->setup("", "mono", 16, 0xFFFFFFFF, {width, 100},
                                                            UIPText::cmParentFit, false, false));
        return element;
    }
    // The size the element takes when it shows exactly this text.
    Vec2 sizeOf(const char* text, float width) {
        UIElement* element = textElement("reference", width);
        EXPECT_TRUE(element->getOrAddProp<UIPText>()->change(text));
        const Vec2 size = element->getSize();
        UIElement::remove(element);
        return size;
    }

    Texture* frameTexture = nullptr;
    std::vector<Material*> materials;
    // Groups in order of creation; the frame test addresses them by index, and TearDown removes
    // them.
    std::vector<int32_t> groups;
};

TEST_F(ToolsScriptTest, NumbersDurationsLayersAndTextLengths) {
    struct Case {
        const char* expression;
        const char* value;
    };
    // A quarter turn of 8 steps is 2, and a negative one wraps to 6. For 2^31 the range becomes
    // 2147483647, and divided by 2 pi that is about 341782637.8; floats of this size lie 32 apart,
    // which gives 341782624. Durations add up in seconds: 2d 3h is 172800 + 10800 = 183600, and a
    // number without a unit counts as 0. A layer is the argument plus 1000, with the argument held
    // at 2^31 - 1, so the sum may exceed a 32-bit int. In text lengths an image tag counts as one
    // character, while an unclosed or unknown tag counts letter by letter.
    const Case cases[] = {
        {"rotationToIntRange(0, 8)", "0"},
        {"rotationToIntRange(math.pi / 2, 8)", "2"},
        {"rotationToIntRange(-math.pi / 2, 8)", "6"},
        // An angle that is no finite number has no step but 0; any float angle gives a step in range.
        {"rotationToIntRange(1/0, 8)", "0"},
        {"rotationToIntRange(-1/0, 8)", "0"},
        {"rotationToIntRange(0/0, 8)", "0"},
        {"rotationToIntRange(1e300, 8)", "0"},
        {"rotationToIntRange(3e38, 2^31 - 1)", "0"},
        {"rotationToIntRange(-1e-9, 2^31 - 1)", "0"},
        {"rotationToIntRange(1, 2^31)", "341782624"},  // the range stops at the int's bound
        {"tools_parseConfigTimeStr('1H30M')", "5400"},
        {"tools_parseConfigTimeStr('2d 3h')", "183600"},
        {"tools_parseConfigTimeStr('45')", "0"},
        {"tools_parseConfigTimeStr('30m1h')", "108000"},
        {"toGameLayer(0)", "1000"},
        {"toGameLayer(2^31 - 1)", "2147484647"},
        {"toGameLayer(2^31)", "2147484647"},
        {"maxGameLayer()", "6000"},
        {"ctPlayerSettings .. ',' .. ctCorporateWars .. ',' .. ctCorporationBonuses", "44,46,25"},
        {"textLengthWithoutTags('<clr:ff0000ff>Hi</clr>')", "2"},
        {"textLengthWithoutTags('[img:crystal]a')", "2"},
        {"textLengthWithoutTags('[ui:(1,2)')", "9"},
        {"textLengthWithoutTags('<b>')", "3"},
        {"textLengthWithoutTags('<sz:20><fnt:x>ab</fnt></sz>')", "2"},
        {"textLengthWithoutTags('')", "0"},
        {"textLengthWithoutTags(nil)", "0"},
        {"tools_getPlatform() .. ' ' .. tools_getPlatformName()", "ios ios_ipad"},
        {"GameChatRooms.rCorporationDonate", "3"},
        {"tools_arePointersEaqual(nil, nil)", "true"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.value) << c.expression;
    // Counting ends at 1023 of the 1100 letters, and the assertion below goes with that.
    EXPECT_EQ(eval("textLengthWithoutTags(string.rep('a', 1100))"), "1023");
    expectAssert("!*p");
    // 168 hours are seven days. The answer still comes when the configuration lookup asserts.
    EXPECT_EQ(eval("game_getVideoDisableDurationHours()"), "168") << "the default without a configuration";
    expectAssert("index < gNumConfigs");
}

TEST_F(ToolsScriptTest, FrameGroupsStopAtTheirEndAndAtTheirLimit) {
    makeFrames("f", 5);
    makeFrames("big", 600);
    struct Case {
        const char* call;
        int32_t frames;  // -1: no group
        const char* error;
    };
    // A count of -1 runs until a material is missing: f1 to f5 make a group of 5, and the error
    // names f6 although the group is valid. The last argument plays the frames back without
    // repeating the turning point, so 1 to 3 give 2 * 3 - 1 = 5 frames, and 1 to 600 would give
    // 1199 but stop at 1024. A start above the end counts down, so 5 to 2 gives 4 frames. A
    // pattern must hold exactly one %d.
    const Case cases[] = {
        {"createAnimFramesGroup('f%d', 1, -1, false)", 5, "Couldn't find material with name 'f6'"},
        {"createAnimFramesGroup('f%d', 1, 3, true)", 5, ""},
        {"createAnimFramesGroup('f%d', 5, 2, false)", 4, ""},
        {"createAnimFramesGroup('big%d', 1, 600, true)", 1024, "stops at 1024 frames"},
        {"createAnimFramesGroup('big%d', 1, -1, false)", 600, "Couldn't find material with name 'big601'"},
        {"createAnimFramesGroup('none%d', 1, -1, false)", -1, "numFrames is zero.\n\nperf mem:"},
        {"createAnimFramesGroup('f%s', 1, 2, false)", -1, "bad name pattern"},
        {"createAnimFramesGroup('f%d%d', 1, 2, false)", -1, "bad name pattern"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const int32_t group = std::stoi(eval(c.call));
        if (c.frames < 0) {
            EXPECT_EQ(group, -1);
        } else {
            ASSERT_GE(group, 0);
            groups.push_back(group);
            EXPECT_EQ(framesOf(group), c.frames);
        }
        // Read after each call: the second case expects an empty text right after one that left an
        // error, so a new call clears the old message.
        const std::string error = eval("getCreateAnimFramesGroupError()");
        if (*c.error)
            EXPECT_THAT(error, ::testing::HasSubstr(c.error));
        else
            EXPECT_EQ(error, "");
    }
    // Five of the eight cases yield a group, and the indexes below depend on that: groups[1] is
    // the mirrored one and groups[2] the one counting down.
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(AnimSprite::getStorageFrame(groups[1], 3), AnimSprite::getStorageFrame(groups[1], 1)) << "1 2 3 2 1";
    EXPECT_EQ(AnimSprite::getStorageFrame(groups[2], 0), Material::get("f5"));
    EXPECT_TRUE(run("s = createAnimSprite(" + std::to_string(groups[0]) + ", 3, Vec2(1, 2))"));
    EXPECT_EQ(eval("s ~= nil"), "true");
    // The sprite is destroyed here, before TearDown removes the frame group it was made from.
    EXPECT_TRUE(run("tools_destroySprite(s)"));
}

TEST_F(ToolsScriptTest, RemovalTakesOnlyRelativePathsInARealStorage) {
    // Both files exist, so a "false" below comes from the refusal and not from a missing file.
    storage->writeFile(file::stDocuments, "keep.txt", "x");
    storage->writeFile(file::stDocuments, "gone.txt", "x");
    struct Case {
        const char* call;
        const char* answer;
    };
    // Any ".." is refused, even where the path would lead back to keep.txt inside the same
    // storage. The final call shows that a plain relative path does remove its file.
    const Case cases[] = {
        {"tools_removeFile(file.stNone, 'keep.txt')", "false"},
        {"tools_removeFile(file.stDocuments, '/keep.txt')", "false"},
        {"tools_removeFile(file.stDocuments, '../documents/keep.txt')", "false"},
        {"tools_removeFile(file.stDocuments, 'sub/../keep.txt')", "false"},
        {"tools_removeFile(file.stDocuments, 'gone.txt')", "true"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.call), c.answer) << c.call;
    EXPECT_TRUE(storage->fileExists(file::stDocuments, "keep.txt"));
    EXPECT_FALSE(storage->fileExists(file::stDocuments, "gone.txt"));
}

TEST_F(ToolsScriptTest, HandlesOfOneObjectDifferButNameTheSameObject) {
    makeFrames("icon", 1);
    // The two offer calls give separate Lua handles to one object, while the two sprites are
    // separate objects made with equal arguments.
    ASSERT_TRUE(run(R"(
        a = game_getOfferForAdvisor()
        b = game_getOfferForAdvisor()
        s = tools_createSprite('icon1', 2, Vec2(3, 4))
        t = tools_createSprite('icon1', 2, Vec2(3, 4))
    )"));
    // Lua's == compares the handles, so scripts need tools_arePointersEaqual to ask whether two of
    // them name the same object.
    EXPECT_EQ(eval("a == b"), "false");
    EXPECT_EQ(eval("tools_arePointersEaqual(a, b)"), "true");
    EXPECT_EQ(eval("tools_arePointersEaqual(s, t)"), "false");
    EXPECT_EQ(eval("tools_arePointersEaqual(s, nil)"), "false");
    EXPECT_EQ(eval("tools_createSprite('no_such_material', 2, Vec2(0, 0))"), "nil");
    // The list must hold exactly this one text, so the missing material asserts once and the
    // comparisons before it not at all.
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"sp"});
    EXPECT_TRUE(run("tools_destroySprite(s) tools_destroySprite(t) tools_destroySprite(nil)"));
}

TEST_F(ToolsScriptTest, TextSpritesAndConfigurationElements) {
    ASSERT_TRUE(run("t = tools_createTextSprite('Hi', 0, 2, Vec2(1, 1), 0, 'mono', 16, 0xFFFFFFFF, 0, 0, true)"));
    EXPECT_EQ(eval("t ~= nil"), "true");
    // An unregistered font name gives nil instead of a sprite, so a script has to check the
    // result.
    EXPECT_EQ(eval("tools_createTextSprite('Hi', 0, 2, Vec2(1, 1), 0, 'no_font', 16, 0xFFFFFFFF, 0, 0, false)"), "nil");
    EXPECT_TRUE(run("tools_destroySprite(t)"));
}

// An index outside the documents, whatever number the script gives, is the configuration module's assertion and an
// empty element.
TEST_F(ToolsScriptTest, AConfigurationIndexOutsideTheDocumentsIsTheModulesAssertionAndAnEmptyElement) {
    // The list goes past the 32-bit range on both sides and up to infinity, so a conversion that
    // wrapped such a number to a valid index would show up here.
    for (const char* index : {"99", "48", "-1", "2^31", "-2^31 - 1", "1/0"}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(eval(std::string("config_get(") + index + "):isValid()"), "false");
        EXPECT_EQ(asserts.take(), (std::vector<std::string>{"index < gNumConfigs"}));
    }
}

TEST_F(ToolsScriptTest, IconsAreFoundByTheirEndingsButNotAsPlainPvrtc) {
    storage->writeFile(file::stData, "icons/a.webp", "x");
    storage->writeFile(file::stData, "icons/b.png", "x");
    storage->writeFile(file::stData, "icons/c.pvrtc", "x");
    struct Case {
        const char* name;
        const char* answer;
    };
    // The names carry their own Lua quotes so that a bare nil can stand in the same table. The
    // file c.pvrtc does exist, yet its ending is not among those accepted.
    const Case cases[] = {{"'icons/a'", "true"}, {"'icons/b'", "true"}, {"'icons/c'", "false"}, {"nil", "false"}};
    for (const Case& c : cases) EXPECT_EQ(eval(std::string("tools_isIconFileExists(") + c.name + ")"), c.answer) << c.name;
}

TEST_F(ToolsScriptTest, GradualFillShowsTheReachedPartAndBreaksAWrappingWordAtOnce) {
    const float width = 100.0f;  // about ten characters of the font
    struct Case {
        const char* text;
        float progress;
        int32_t count;
        const char* shown;  // the text the element must match in size
    };
    // The reached part is progress times count in visible characters, and colour tags do not
    // count: 0.5 * 10 = 5 gives abc and de. In the fourth case 0.35 * 20 = 7 covers aaaa, the
    // space and bb. The whole b word cannot fit beside aaaa in about ten characters, so it starts
    // on the second line from its first letter and does not jump there later.
    const Case cases[] = {
        {"abcde", 1.0f, 5, "abcd"},
        {"abcde", 3.0f, 5, "abcd"},
        {"<clr:ff0000ff>abc</clr>defghij<clr:00ff00ff>k", 0.5f, 10, "<clr:ff0000ff>abc</clr>de"},
        {"aaaa bbbbbbbbbbbb cc", 0.35f, 20, "aaaa\nbb"},
        {"aaaaaaaaaaaaaaaaaaaa", 0.5f, 20, "aaaaaaaaaa"},
        // A script's count past the text, or a progress that is no number, shows the text whole.
        {"abcde", 1.0f, 2147483647, "abcd"},
        {"abcde", std::nanf(""), 5, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UIElement* element = textElement("fill", width);
        lua_State* L = luaZev::getLuaState();
        // The call is built by hand because a UIElement pointer and a NaN cannot be written into
        // script text. The function is pushed first and its four arguments follow in order.
        lua_getglobal(L, "tools_fillTextString");
        luaPushObject(L, element, "luaL_UIElement");
        lua_pushstring(L, c.text);
        lua_pushnumber(L, c.progress);
        lua_pushinteger(L, c.count);
        ASSERT_EQ(lua_pcall(L, 4, 0, 0), 0) << lua_tostring(L, -1);
        // The expected size comes from a real render at the same width, so the test holds no pixel
        // numbers that depend on the font.
        const Vec2 shown = element->getSize();
        const Vec2 expected = sizeOf(c.shown, width);
        EXPECT_EQ(shown.x, expected.x);
        EXPECT_EQ(shown.y, expected.y);
        UIElement::remove(element);
    }
    UIElement* element = textElement("untouched", width);
    const Vec2 before = element->getSize();
    // A nil element is accepted without a script error.
    EXPECT_TRUE(run("tools_fillTextString(nil, 'abc', 1, 3)"));
    lua_State* L = luaZev::getLuaState();
    lua_getglobal(L, "tools_fillTextString");
    luaPushObject(L, element, "luaL_UIElement");
    lua_pushstring(L, "abcdef");
    lua_pushnumber(L, 0);
    lua_pushinteger(L, 6);
    ASSERT_EQ(lua_pcall(L, 4, 0, 0), 0);
    EXPECT_EQ(element->getSize().x, before.x) << "progress 0 changes nothing";
}

}  // namespace
