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
#include "sources/gameplay/game/gameExport.h"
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
    game_export::registerAll();
    std::vector<std::string> functions;
    const LuaRegList& list = luaZev::getFuncsList();
    for (int i = 0; i < list.size(); ++i) functions.push_back(list[i].name ? list[i].name : "");
    // The texture mode's functions end the scene's registration order; only the rows of the pages and the root
    // may follow them: the popup queue's first when the scene registered alone, the pages' first when the root
    // registered (an earlier test of the process may have started the client).
    const auto texture = std::find(functions.begin(), functions.end(), "TextureMode_need2xUI");
    const auto clientRows = std::find_if(texture, functions.end(), [](const std::string& name) {
        return name == "popupQueue_add" || name == "gotoPageFromLUA";
    });
    ASSERT_LT(texture, clientRows);
    EXPECT_EQ(std::vector<std::string>(texture, clientRows),
              (std::vector<std::string>{"TextureMode_need2xUI", "TextureMode_canUse05x"}));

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
