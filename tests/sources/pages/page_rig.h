/*
 * Gives tests a fixture in which Lua scripts from the source tree drive pages and popups through
 * the engine's own events and queues. SetUp copies the scripts into the rig's storage, then brings
 * up the root queue, the script exports, the pages and the configuration. A test can then call
 * startPage, send touches or script code, and read the outcome through take or eval. Scripts
 * report by calling test_record, which appends to gRecords, a list that outlives each test and is
 * therefore emptied in SetUp.
 */
#pragma once

// A real script page on the element tree: the test page and popup scripts of tests/sources/pages/data, their
// records, taps, frames (each followed by the graveyard's sweep, as the application loop does) and script calls.

#include <gmock/gmock.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/ui/page_manager.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/game_state.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "sources/gameplay/game/game.h"
#include "sources/gameplay/input/input_manager.h"
#include "sources/pages/BasePage.h"
#include "sources/pages/PageScriptExport.h"
#include "sources/root/client_export.h"
#include "tests/ZEVEngine/native/ui/ui_rig.h"

namespace page_test {

using ui_test::touchAt;
using Records = std::vector<std::string>;

inline Records gRecords;

inline void testRecord(const char* text) { gRecords.push_back(text ? text : ""); }

inline std::string sourceFile(const std::string& path) {
    // Without ZEV_TEST_SOURCE_DIR the path is taken from the working directory. A file that cannot
    // be opened yields an empty string, with no failure raised here.
    const char* root = std::getenv("ZEV_TEST_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(root ? root : ".") / "tests/sources/pages/data" / path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline PageParams testPage(int32_t initType = -1, const char* first = "") {
    BasePage::PageInitParams init;
    std::strcpy(init.scriptPath, "scripts/ui/Test.lua");
    init.layer = 10000;
    init.initType = initType;
    std::strcpy(init.firstText, first);
    PageParams params;
    params.setRecord(0, init);
    return params;
}

class GUIPageTest : public ui_test::UiRig {
protected:
    void SetUp() override {
        UiRig::SetUp();
        for (const char* file : {"scripts/init.lua", "scripts/GameLogic.lua", "scripts/ui/Test.lua", "scripts/ui/Popup.lua"})
            storage->writeFile(file::stData, file, sourceFile(file));
        // The same popup under a second script name.
        std::string other = sourceFile("scripts/ui/Popup.lua");
        // The 18 characters replaced are exactly the searched text, quotes included. If Popup.lua
        // loses that line, find returns npos and replace throws.
        other.replace(other.find("local me = \"Popup\""), 18, "local me = \"Other\"");
        storage->writeFile(file::stData, "scripts/ui/Other.lua", other);
        ASSERT_TRUE(vary::createQueue(game_queues::kRootQueue, game_queues::kRootQueueDesc));
        // The flag is static, so registration happens once per process although every TearDown
        // destroys the Lua state.
        static bool registered = false;
        if (!registered) {
            registered = true;
            client_export::registerAll();
            luaExportFunctions({{"test_record", luaFunction<&testRecord>}});
        }
        BasePage::registerKinds();
        page_manager::init();
        config::init();  // the game's start reads its documents
        events.listen({EVENT_TOUCH_MAP});
        gRecords.clear();
    }
    void TearDown() override {
        // Swept before the shutdowns, so that what the test buried goes while the engine is still
        // up; the second sweep takes what the shutdowns themselves buried.
        graveyard::sweep();
        if (game_state::isInited()) game::shutdown();
        config::shutdown();
        page_manager::shutdown();
        luaZev::destroy();
        vary::destroyQueue(game_queues::kRootQueue);
        graveyard::sweep();
        UiRig::TearDown();
    }
    // Frames of 0.1 s through every queue.
    static void frames(int count) {
        for (int i = 0; i < count; ++i) {
            vary::update(0.1f);
            graveyard::sweep();
        }
    }
    static void tap(float x, float y) {
        // Both halves of the tap are fired with no frame between them.
        TouchEvent began = touchAt(TouchEvent::kBegan, x, y);
        event::fire(EVENT_TOUCH, &began);
        TouchEvent ended = touchAt(TouchEvent::kEnded, x, y);
        event::fire(EVENT_TOUCH, &ended);
    }
    static void touches(std::initializer_list<TouchEvent> list) {
        // Iterated by value because initializer_list elements are const, while fire is given a
        // pointer to a mutable touch.
        for (TouchEvent touch : list) event::fire(EVENT_TOUCH, &touch);
    }
    static Records take() {
        Records out;
        // The swap also empties gRecords, so the next take returns only later records.
        out.swap(gRecords);
        return out;
    }
    static bool run(const std::string& code) {
        lua_State* L = luaZev::getLuaState();
        const bool ok = luaL_dostring(L, code.c_str()) == 0;
        if (!ok) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        return ok;
    }
    static std::string eval(const std::string& code) {
        lua_State* L = luaZev::getLuaState();
        const int top = lua_gettop(L);
        std::string result = "<error>";
        // The code must be an expression, as it is wrapped in tostring: "1 + 1" gives "2" and nil
        // gives "nil". An error yields "<error>" without failing the test. The text is copied
        // before lua_settop drops it from the stack.
        if (luaL_dostring(L, ("return tostring(" + code + ")").c_str()) == 0) result = lua_tostring(L, -1);
        lua_settop(L, top);
        return result;
    }
    // The test page in place, faded in and taking touches.
    void startPage() {
        // The page is expected after one frame; four more bring the total to 0.5 s.
        page_manager::gotoPage("GUIPage", testPage(2, "first"));
        frames(1);
        ASSERT_NE(page_manager::getCurrentPage(), nullptr);
        frames(4);
    }
    BasePage* page() { return dynamic_cast<BasePage*>(page_manager::getCurrentPage()); }
    static BasePage* popup(int32_t index) { return dynamic_cast<BasePage*>(page_manager::getPopup(index)); }
    // Opens the popup script at layer 20000 and unblocks it.
    void openPopup(const char* script = "scripts/ui/Popup.lua") {
        run(std::string("showPopupFromLUA('") + script + "', 20000, false)");
        // The newest popup has the last index, read with no frame run since the script call.
        popup(page_manager::getNumPopups() - 1)->setBlocked(false);
    }
};
}  // namespace page_test
