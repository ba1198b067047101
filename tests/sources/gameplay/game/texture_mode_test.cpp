// The texture mode: the "@2x" preference from the renderer's content scale, and its script functions in a real
// Lua state.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameplay/game/TextureMode.h"
#include "sources/root/client_export.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/lua/lua_script.h"

namespace {

class TextureModeTest : public support::AssertionTest {
protected:
    void SetUp() override { ASSERT_TRUE(rig.ok()); }
    void TearDown() override { TextureLoader::setRetinaEnabled(false); }

    support::GlRig rig{16, 16};
};

TEST_F(TextureModeTest, TwoTimesContentScaleTurnsTheRetinaPreferenceOn) {
    struct Case {
        float scale;
        bool retina;
    };
    const Case cases[] = {{2.0005f, true}, {2.0f, true}, {1.998f, false}, {3.0f, false}, {1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        TextureLoader::setRetinaEnabled(false);
        render::getRender()->setContentScale(c.scale);
        EXPECT_TRUE(TextureMode::init());
        EXPECT_EQ(TextureMode::need2xUI(), c.retina);
        EXPECT_FALSE(TextureMode::canUse05x());
    }
}

TEST_F(TextureModeTest, ScriptFunctionsAreRegisteredInOrderAndAnswerFromARealState) {
    client_export::registerAll();
    std::vector<std::string> functions;
    const LuaRegList& list = luaZev::getFuncsList();
    for (int i = 0; i < list.size(); ++i) functions.push_back(list[i].name ? list[i].name : "");
    // In the client's order the popup queue's functions come with the online features; the texture mode's end the
    // game's interface, and the pages' own functions follow them.
    const auto popupQueue = std::find(functions.begin(), functions.end(), "popupQueue_add");
    const auto texture = std::find(functions.begin(), functions.end(), "TextureMode_need2xUI");
    ASSERT_LT(popupQueue, texture);
    ASSERT_LT(texture + 2, functions.end());
    EXPECT_EQ(std::vector<std::string>(texture, texture + 3),
              (std::vector<std::string>{"TextureMode_need2xUI", "TextureMode_canUse05x", "gotoPageFromLUA"}));

    luaZev::create([](const char* message) { ADD_FAILURE() << message; });
    render::getRender()->setContentScale(2.0005f);
    TextureMode::init();
    EXPECT_EQ(support::evalLua(luaZev::getLuaState(), "TextureMode_need2xUI()"), "true");
    EXPECT_EQ(support::evalLua(luaZev::getLuaState(), "TextureMode_canUse05x()"), "false");
    TextureLoader::setRetinaEnabled(false);
    EXPECT_EQ(support::evalLua(luaZev::getLuaState(), "TextureMode_need2xUI()"), "false");
    luaZev::destroy();
}

}  // namespace
