// Script requests through a real script state and the test game server: the shared arguments, the answers and
// cancellations delivered to the script handler, and refused paths.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/network/GSProtocol/GSAsync.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/log_capture.h"
#include "tests/support/model_scripts/model_interface.h"

namespace session_test {
namespace {

constexpr const char* kRatings = "proto_gs_api/ratings/get";

class GSAsyncTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        support::registerModelInterface();
        luaZev::create(nullptr);
        gameAPI::session::start();
        ASSERT_TRUE(GSAsync::init());
        server.setAnswer(kRatings, GameServer::success("rated"));
        run("heard = {}\n"
            "function onAnswer(handle, response) heard[#heard + 1] = handle .. ' ' .. response:getStatus() end\n"
            "GSAsync_setLuaHandlerName('onAnswer')\n");
    }
    void TearDown() override {
        server.releaseHangs();
        pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; });
        GSAsync::shutdown();
        luaZev::destroy();
        SessionRig::TearDown();
    }

    std::string run(const std::string& code) {
        lua_State* L = luaZev::getLuaState();
        EXPECT_EQ(luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
        const std::string result = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return result;
    }
    std::vector<std::string> heard() {
        std::vector<std::string> lines;
        for (int i = 1; i <= std::stoi(run("return tostring(#heard)")); ++i)
            lines.push_back(run("return heard[" + std::to_string(i) + "]"));
        return lines;
    }
};

TEST_F(GSAsyncTest, ArgumentsGoOutAsGivenAndEveryAnswerReachesTheHandler) {
    const std::string first = run(
        "GSAsync_clearArgs()\n"
        "GSAsync_addArgString('league', 'gold')\n"
        "GSAsync_addArgInt('page', -1)\n"
        "GSAsync_addArgInt('size', 258)\n"
        "return GSAsync_makeRequest('proto_gs_api/ratings/get', false)\n");
    ASSERT_NE(first, "0");
    const std::string second = run("return GSAsync_makeRequest('/proto_gs_api/ratings/get', true)");
    const std::string third = run("GSAsync_clearArgs() return GSAsync_makeRequest('proto_gs_api/ratings/get', false)");
    ASSERT_TRUE(pumpUntil([this] { return heard().size() == 3; }));
    std::vector<std::string> answers = heard();
    std::vector<std::string> expected = {first + " 0", second + " 0", third + " 0"};
    std::sort(answers.begin(), answers.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(answers, expected) << "two queues: any order";

    const auto sent = requestsTo(kRatings);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].arg("league"), std::optional<std::string>("gold"));
    EXPECT_EQ(sent[0].arg("page"), std::optional<std::string>("\xFF\xFF\xFF\xFF"));
    EXPECT_EQ(sent[0].arg("size"), std::optional<std::string>(std::string("\x02\x01\x00\x00", 4)));
    EXPECT_EQ(sent[1].arg("page"), sent[0].arg("page")) << "the list stays until cleared";
    EXPECT_EQ(sent[2].envelope.args_size(), 0);

    run("GSAsync_setLuaHandlerName(nil)");
    run("heard = {} return GSAsync_makeRequest('proto_gs_api/ratings/get', false)");
    ASSERT_TRUE(pumpUntil([this] { return requestsTo(kRatings).size() == 4; }));
    pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; });
    pumpFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(heard().empty()) << "no handler: dropped";
}

// The arguments a script adds are held on its memory account: past the limit one is refused with a line, and
// clearing them gives the room back.
TEST_F(GSAsyncTest, ArgumentsAreRefusedPastTheScriptMemoryLimit) {
    luaZev::destroy();
    settings::set(settings::siScriptMemoryLimit, "8388608");
    luaZev::create(nullptr);
    settings::set(settings::siScriptMemoryLimit, nullptr);
    const std::string log = support::logOf([&] {
        run("big = string.rep('x', 1048576) for i = 1, 16 do GSAsync_addArgString('k' .. i, big) end");
    });
    EXPECT_NE(log.find("GSAsync_addArgString refused"), std::string::npos) << log;
    const std::string again = support::logOf([&] { run("GSAsync_clearArgs() GSAsync_addArgString('k', big)"); });
    EXPECT_EQ(again.find("refused"), std::string::npos) << again;
}

TEST_F(GSAsyncTest, ACancelledRequestIsHeardOnce) {
    server.setBehaviour(kRatings, support::Behaviour::hang);
    const std::string handle = run("return GSAsync_makeRequest('proto_gs_api/ratings/get', false)");
    ASSERT_TRUE(pumpUntil([this] { return requestsTo(kRatings).size() == 1; }));
    run("GSAsync_cancelRequest('" + handle + "')");
    EXPECT_EQ(heard(), std::vector<std::string>{handle + " 2"}) << "cancelled, delivered at once";
    run("GSAsync_cancelRequest('" + handle + "')");
    run("GSAsync_cancelRequest('12345')");
    server.releaseHangs();
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(heard().size(), 1u);
}

TEST_F(GSAsyncTest, OnlyRelativeGameServerPathsAreSent) {
    const std::string elsewhere = server.url(true) + "proto_gs_api/ratings/get";
    for (const std::string& path : {elsewhere, std::string("https://example.invalid/steal"),
                                    std::string("proto_gs_api/../admin"), std::string("analytics/track")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(run("return GSAsync_makeRequest('" + path + "', false)"), "0");
    }
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(heard().empty());
}

}  // namespace
}  // namespace session_test
