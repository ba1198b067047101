// Chat messages from another client on the chat server reach a script through the engine's script interface,
// as the game hands them on: each field readable during the call, neutral values afterwards.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/app/engine_script_exports.h"
#include "ZEVEngine/native/lua/exports/luaZevServiceExports.h"
#include "tests/ZEVEngine/native/network/chat/chat_module_rig.h"

namespace {

// The peer's JID is signed into its messages and appears again, written out, in the expected
// script results.
constexpr const char* kPeerJid = "peer@localhost/phone";
constexpr const char* kEngineJid = "engine@localhost/game";

// Carries a chat event the whole way into Lua: the handler passes the record to the script
// function, which appends its fields as one line to the global "received", and the test reads that
// table back with eval.
class ChatScriptTest : public ChatModuleTest {
protected:
    void SetUp() override {
        ChatModuleTest::SetUp();
        luaZevEngineExport::registerAll();
        luaZev::create([](const char* message) { ADD_FAILURE() << message; });
        // The script keeps the handle in "kept" on purpose, so the test can use it after delivery
        // has ended. The boolean goes through tostring because table.concat accepts only strings
        // and numbers.
        ASSERT_TRUE(run(R"(
            received = {}
            function onChatMessageReceived(m)
                kept = m
                received[#received + 1] = table.concat({m:getUserId(), m:getUserJID(), m:getUserDisplayName(),
                    m:getTargetJID(), m:getMessageTimeSeconds(), m:getType(), m:getMessage(),
                    tostring(m:isHistoryMessage()), m:getChatroomId(), m:getCustomInfo()}, '|')
            end
        )"));
        event::subscribeHandler(EVENT_CHAT_MESSAGE_RECEIVED, &toScript);
    }
    void TearDown() override {
        // Unsubscribed before the Lua state is destroyed, so no late message is delivered into it.
        event::unsubscribeHandler(EVENT_CHAT_MESSAGE_RECEIVED, &toScript);
        luaZev::destroy();
        ChatModuleTest::TearDown();
    }

    // What the game does with event 110.
    static void toScript(unsigned char, void* data) {
        engine_export::deliverChatMessage(nullptr, "onChatMessageReceived",
                                          *static_cast<const chat::AbstractMessageResponse*>(data));
    }

    static bool run(const std::string& code) {
        lua_State* L = luaZev::getLuaState();
        if (luaL_dostring(L, code.c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
            return false;
        }
        return true;
    }
    static std::string eval(const std::string& expression) {
        lua_State* L = luaZev::getLuaState();
        const int top = lua_gettop(L);
        std::string result = "<error>";
        // Wrapping the expression in tostring makes even nil come back as readable text, "nil".
        // The result is copied into the string before lua_settop drops it, and the same reset also
        // removes an error message.
        if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) == 0) result = lua_tostring(L, -1);
        lua_settop(L, top);
        return result;
    }
    bool sawPresence(const std::string& entry) {
        const std::vector<std::string>& seen = peer().presences();
        return std::find(seen.begin(), seen.end(), entry) != seen.end();
    }
    static int32_t receivedCount() { return std::stoi(eval("#received")); }
};

TEST_F(ChatScriptTest, MessagesFromAnotherClientReachTheScriptWithTheirFields) {
    ASSERT_TRUE(chat::setChatRoom(kRoom, 0, true));
    // The peer enters under the nickname "7" and the engine under "42", its user id from
    // chat::init. The wait below looks for both as "room/nickname".
    peer().joinRoom(kRoom, "7");
    connectEngine();
    answerHistory(kRoom, {});
    // Both are in the room before anyone speaks.
    const std::string room = kRoom;
    ASSERT_TRUE(pumpUntil([&] { return sawPresence(room + "/7") && sawPresence(room + "/42"); }));

    struct Case {
        const char* to;
        const char* text;
        const char* expected;
    };
    // The room message reports room index 0 and the room as its target; the direct one reports -1
    // and the engine's JID. The time is 2017-03-05T10:20:30Z in Unix seconds: 17230 days × 86400 +
    // 37230 = 1488709230.
    const Case cases[] = {
        {kRoom, "hello script",
         "7|peer@localhost/phone|Peer|room1@conference.localhost|1488709230|chat|hello script|false|0|corpId=5"},
        {kEngineJid, "just for you",
         "7|peer@localhost/phone|Peer|engine@localhost/game|1488709230|chat|just for you|false|-1|corpId=5"},
    };
    int32_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string payload;
        auto attributes = signedBody("7", kPeerJid, "Peer", c.text, &payload);
        // Added after signing: encryptMessage does not take these two values, so they can be set
        // freely without invalidating the payload.
        attributes["targetJID"] = c.to;
        attributes["customInfo"] = "corpId=5";
        peer().sendBody(c.to, attributes, payload, "2017-03-05T10:20:30Z");
        // Waiting for exactly one more entry ensures that the last one in "received" belongs to
        // this case.
        ASSERT_TRUE(pumpUntil([&] { return receivedCount() == count + 1; }));
        ++count;
        EXPECT_EQ(eval("received[#received]"), c.expected);
        // The handle is only valid while it is delivered.
        EXPECT_EQ(eval("kept:getMessage()"), "nil");
        EXPECT_EQ(eval("kept:getChatroomId()"), "nil");
    }
}

}  // namespace
