// A new player name from a script through the test game server: the request and every answer's result code.

#include <gmock/gmock.h>
#include <lua.hpp>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevConvert.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfoScriptExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/lua/lua_script.h"
#include "tests/support/model_scripts/model_interface.h"
#include "tests/support/profile_builder/meta_answers.h"

namespace session_test {
namespace {

// Sends a rename from a Lua script to the test server and follows the outcome back. The table test
// enters an own base, gives the script its player record as the global player, calls setPlayerName
// and lets the server accept or refuse. The outcome must then agree in three places: the result
// event, the code heard by GUICallbackCenter.onPlayerNameSetup, and the name and selections left
// in the record. The second test shows that an empty name is refused before a request exists.
constexpr const char* kSetName = "proto_gs_api/star_base/owner/set_name";

class PlayerNameTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        support::registerModelInterface();
        gameAPI::session::start();
        events.listen({EVENT_PLAYER_NAME_RESULT, EVENT_STAR_BASE_READY});
        luaZev::create(nullptr);
        lua_State* L = luaZev::getLuaState();
        ASSERT_EQ(luaL_dostring(L, "heard = {} GUICallbackCenter = {onPlayerNameSetup = function(code) "
                                   "heard[#heard + 1] = code end}"),
                  0);
    }

    void TearDown() override {
        gameAPI::profile::releaseStarBase();
        luaZev::destroy();
        SessionRig::TearDown();
    }

    // The script's call with the own base's record as "player"; its result as text.
    std::string run(gameAPI::StarBase* base, const char* chunk) {
        lua_State* L = luaZev::getLuaState();
        // Set anew before the chunk runs, so the script addresses the record of the base passed
        // in, even after a later case has entered another base.
        luaPushObject(L, &base->getPlayerInfo(), "luaL_PlayerInfo");
        lua_setglobal(L, "player");
        return support::evalLuaChunk(L, chunk);
    }
};

TEST_F(PlayerNameTest, EveryAnswerReachesTheScriptsWithItsCode) {
    struct Case {
        int32_t serverCode;  // 0: accepted
        // Spliced into the Lua call as a literal and also compared with the request's argument, so
        // it must be spelled as both expect.
        const char* setToZero;
        int32_t scriptCode;
        const char* name;
        // Starts at 3. An accepted name leaves 2, or 0 with set_to_zero; the refused "true" case
        // still leaves 3, so the zeroing depends on acceptance.
        int32_t selectionsLeft;
    };
    const Case cases[] = {
        {0, "false", 0, "Vega Prime", 2},  {555400, "false", 1, "Vega", 3}, {555405, "true", 2, "Vega", 3},
        {555406, "false", 4, "Vega", 3}, {500, "false", 3, "Vega", 3},      {0, "true", 0, "Vega Prime", 0},
    };
    for (const Case& c : cases) {
        auto answer = builder::sampleOwnBase();
        *answer.mutable_player_info() = support::meta_answers::playerInfo("Vega");
        answer.mutable_player_info()->set_count_name_selected(3);
        gameAPI::StarBase* base = enterOwnBase(answer);
        ASSERT_NE(base, nullptr);
        server.setAnswerer(kSetName, [&c](const support::RecordedRequest& request) {
            if (c.serverCode != 0) return GameServer::failure(c.serverCode, "name", "refused");
            // Echoes the requested name, so the record ends as "Vega Prime" only if the name made
            // the whole round trip.
            return GameServer::success(support::meta_answers::playerNameAnswer(request.arg("name").value_or("")));
        });
        server.clearRequests();
        // Drops the events of earlier cases and of entering the base; an old result event would
        // end the wait below too early.
        events.clear();
        const std::string call =
            std::string("return tostring(player:setPlayerName('Vega Prime', ") + c.setToZero + "))";
        // True here means that the request was started; whether the server accepted the name is
        // known after the pump.
        EXPECT_EQ(run(base, call.c_str()), "true");
        ASSERT_TRUE(pumpUntilSeen(EVENT_PLAYER_NAME_RESULT));
        const auto sent = requestsTo(kSetName);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].arg("name"), "Vega Prime");
        EXPECT_EQ(sent[0].arg("set_to_zero"), c.setToZero);
        // Reads the last code and empties the list, so a missing callback in a later case cannot
        // pass on an old code.
        EXPECT_EQ(run(base, "local code = heard[#heard] heard = {} return code"), std::to_string(c.scriptCode));
        EXPECT_EQ(base->getPlayerInfo().getName(), std::string(c.name)) << c.serverCode;
        EXPECT_EQ(base->getPlayerInfo().getNameSelectionsLeft(), c.selectionsLeft) << c.serverCode;
        asserts.take();
    }
}

TEST_F(PlayerNameTest, AnEmptyNameSendsNothing) {
    gameAPI::StarBase* base = enterOwnBase(builder::sampleOwnBase());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(run(base, "return tostring(player:setPlayerName('', false))"), "false");
    EXPECT_EQ(asserts.take(), Texts{"can && playerName && *playerName"});
    // Runs one frame, so that a request waiting to be sent would show up in the check below.
    frame();
    EXPECT_TRUE(requestsTo(kSetName).empty());
}

}  // namespace
}  // namespace session_test
