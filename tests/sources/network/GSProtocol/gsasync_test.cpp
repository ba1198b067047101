// Script requests through a real script state and the test game server: the shared arguments, the answers and
// cancellations delivered to the script handler, refused paths, and what the arguments and pending requests hold on
// the script memory account.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/network/GSProtocol/GSAsync.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/log_capture.h"
#include "tests/support/model_scripts/model_interface.h"

namespace session_test {
namespace {

using ::testing::HasSubstr;

// Sends script requests through GSAsync to a test game server and checks what arrives there, what
// the script handler hears and how much script memory is charged. Each test starts with a fresh
// script state whose handler appends one line per answer, the handle followed by the status, to
// the global table heard. Answers arrive only while the test pumps, whereas a cancellation is
// delivered inside the call that cancels. The last two tests fill the small memory limit with
// arguments and with pending requests.
constexpr const char* kRatings = "proto_gs_api/ratings/get";
// Small, so that a few texts of a MiB reach it.
constexpr size_t kMemoryLimit = 16 << 20;

class GSAsyncTest : public SessionRig {
protected:
    // The limit is written before the script state is created, and TearDown takes it back only
    // after the state is destroyed, so one limit holds for the state's whole life.
    void SetUp() override {
        SessionRig::SetUp();
        support::registerModelInterface();
        settings::set(settings::siScriptMemoryLimit, std::to_string(kMemoryLimit).c_str());
        luaZev::create(nullptr);
        gameAPI::session::start();
        ASSERT_TRUE(GSAsync::init());
        server.setAnswer(kRatings, GameServer::success("rated"));
        run("heard = {}\n"
            "function onAnswer(handle, response) heard[#heard + 1] = handle .. ' ' .. response:getStatus() end\n"
            "GSAsync_setLuaHandlerName('onAnswer')\n");
    }
    // Hanging answers are let go and the transfers pumped to their end before GSAsync and the
    // script state are shut down, so that none is still active by then.
    void TearDown() override {
        server.releaseHangs();
        pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; });
        GSAsync::shutdown();
        luaZev::destroy();
        settings::set(settings::siScriptMemoryLimit, nullptr);
        SessionRig::TearDown();
    }

    // Runs a chunk and returns its first result as text, or an empty string when it is neither
    // text nor a number. Exactly one value is left on the stack either way, the result or the
    // error message, so one pop restores it.
    std::string run(const std::string& code) {
        lua_State* L = luaZev::getLuaState();
        EXPECT_EQ(luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
        const std::string result = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return result;
    }
    static size_t charged() { return luaScriptMemory::chargedBytes(luaZev::getLuaState()); }
    // The collector reports whole kilobytes and the remaining bytes separately: 5 and 100 make 5 *
    // 1024 + 100 = 5220. The bytes charged to the account are added, as the limit covers both.
    static size_t heapAndCharges() {
        lua_State* L = luaZev::getLuaState();
        return size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(L, LUA_GCCOUNTB, 0)) + charged();
    }
    // Reading does not empty the table, so a test that wants a fresh start sets heard to a new
    // one.
    std::vector<std::string> heard() {
        std::vector<std::string> lines;
        for (int i = 1; i <= std::stoi(run("return tostring(#heard)")); ++i)
            lines.push_back(run("return heard[" + std::to_string(i) + "]"));
        return lines;
    }
};

TEST_F(GSAsyncTest, ArgumentsGoOutAsGivenAndEveryAnswerReachesTheHandler) {
    // The arguments go into one shared list that each later request takes along until it is
    // cleared.
    const std::string first = run(
        "GSAsync_clearArgs()\n"
        "GSAsync_addArgString('league', 'gold')\n"
        "GSAsync_addArgInt('page', -1)\n"
        "GSAsync_addArgInt('size', 258)\n"
        "return GSAsync_makeRequest('proto_gs_api/ratings/get', false)\n");
    // A handle of "0" means that the request was refused.
    ASSERT_NE(first, "0");
    const std::string second = run("return GSAsync_makeRequest('/proto_gs_api/ratings/get', true)");
    const std::string third = run("GSAsync_clearArgs() return GSAsync_makeRequest('proto_gs_api/ratings/get', false)");
    ASSERT_TRUE(pumpUntil([this] { return heard().size() == 3; }));
    std::vector<std::string> answers = heard();
    std::vector<std::string> expected = {first + " 0", second + " 0", third + " 0"};
    // Both sides are sorted because the second request uses the other queue and may be answered
    // out of turn.
    std::sort(answers.begin(), answers.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(answers, expected) << "two queues: any order";

    const auto sent = requestsTo(kRatings);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].arg("league"), std::optional<std::string>("gold"));
    // Whole numbers travel as four bytes, lowest first: -1 is four times FF, and 258 = 1 * 256 + 2
    // becomes 02 01 00 00. The length is given for 258 because its zero bytes would otherwise cut
    // the text short.
    EXPECT_EQ(sent[0].arg("page"), std::optional<std::string>("\xFF\xFF\xFF\xFF"));
    EXPECT_EQ(sent[0].arg("size"), std::optional<std::string>(std::string("\x02\x01\x00\x00", 4)));
    EXPECT_EQ(sent[1].arg("page"), sent[0].arg("page")) << "the list stays until cleared";
    EXPECT_EQ(sent[2].envelope.args_size(), 0);

    run("GSAsync_setLuaHandlerName(nil)");
    run("heard = {} return GSAsync_makeRequest('proto_gs_api/ratings/get', false)");
    // Waits for the request to arrive, then for its transfer to end, then a little longer, so an
    // answer that was still delivered would be seen.
    ASSERT_TRUE(pumpUntil([this] { return requestsTo(kRatings).size() == 4; }));
    pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; });
    pumpFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(heard().empty()) << "no handler: dropped";
}

// The arguments a script adds are held on its memory account: past the limit one is refused with a line, and
// clearing them gives the room back.
TEST_F(GSAsyncTest, ACancelledRequestIsHeardOnce) {
    // The server holds its answer back, so the cancellation is sure to come first.
    server.setBehaviour(kRatings, support::Behaviour::hang);
    const std::string handle = run("return GSAsync_makeRequest('proto_gs_api/ratings/get', false)");
    ASSERT_TRUE(pumpUntil([this] { return requestsTo(kRatings).size() == 1; }));
    run("GSAsync_cancelRequest('" + handle + "')");
    EXPECT_EQ(heard(), std::vector<std::string>{handle + " 2"}) << "cancelled, delivered at once";
    // Neither a second cancellation nor an unknown handle adds a line, and nor does the answer
    // released afterwards.
    run("GSAsync_cancelRequest('" + handle + "')");
    run("GSAsync_cancelRequest('12345')");
    server.releaseHangs();
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(heard().size(), 1u);
}

TEST_F(GSAsyncTest, OnlyRelativeGameServerPathsAreSent) {
    // A full address is refused even when it points to the game server itself. The other paths
    // name another host, step up a directory or start outside the allowed prefix.
    const std::string elsewhere = server.url(true) + "proto_gs_api/ratings/get";
    for (const std::string& path : {elsewhere, std::string("https://example.invalid/steal"),
                                    std::string("proto_gs_api/../admin"), std::string("analytics/track")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(run("return GSAsync_makeRequest('" + path + "', false)"), "0");
    }
    // Gives a request that was sent after all the time to reach the server before the lists are
    // checked.
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(heard().empty());
}

TEST_F(GSAsyncTest, ArgumentsAddedInALoopAreRefusedAtTheScriptMemoryLimitAndClearingGivesTheRoomBack) {
    struct Row {
        const char* what;
        const char* add;  // adds a text of a MiB as a value or a key
    };
    // One row puts the large text in the value, the other in the key, as both count towards the
    // account. The name 'big' repeats, and the charge still grows with each add.
    const Row rows[] = {{"GSAsync_addArgString", "GSAsync_addArgString('big', text)"},
                        {"GSAsync_addArgInt", "GSAsync_addArgInt(text, 1)"}};
    const size_t before = charged();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The loop asks for 64 MiB against a limit of 16, so a refusal must come along the way.
        const std::string log = support::logOf(
            [&] { run(std::string("text = string.rep('x', 1048576) for i = 1, 64 do ") + row.add + " end"); });
        EXPECT_THAT(log, HasSubstr(std::string(row.what) + " refused"));
        // More than 4 MiB must have been accepted first, which rules out a refusal that comes far
        // too early.
        EXPECT_GT(charged(), before + (4 << 20));
        EXPECT_LE(heapAndCharges(), kMemoryLimit);
        run("GSAsync_clearArgs() text = nil collectgarbage()");
        EXPECT_EQ(charged(), before);
    }
}

TEST_F(GSAsyncTest, RequestsMadeInALoopAreRefusedAtTheScriptMemoryLimitAndTheRoomComesBackWhenTheyGo) {
    // Unanswered requests stay pending, and each keeps its own charge for the arguments it took
    // along.
    server.setBehaviour(kRatings, support::Behaviour::hang);
    const size_t before = charged();
    // The collection frees the script's copy of the text, leaving the argument list as its holder.
    run("GSAsync_addArgString('big', string.rep('x', 1048576)) collectgarbage()");
    const size_t withArgs = charged();
    const std::string log = support::logOf([&] {
        run("handles = {} for i = 1, 24 do handles[i] = GSAsync_makeRequest('proto_gs_api/ratings/get', false) end");
    });
    EXPECT_THAT(log, HasSubstr("GSAsync_makeRequest refused"));
    EXPECT_LE(heapAndCharges(), kMemoryLimit);
    // Refused requests returned "0", so the others are counted as made. With about 1 MiB each, the
    // limit falls somewhere between 4 and 24.
    const int made = std::stoi(run("local n = 0 for i = 1, 24 do if handles[i] ~= '0' then n = n + 1 end end "
                                   "return tostring(n)"));
    EXPECT_GT(made, 4);
    EXPECT_LT(made, 24);
    EXPECT_GT(charged(), withArgs + (4 << 20));

    // The refused handles are passed as well, and the number of lines shows that cancelling "0" is
    // not heard.
    run("for i = 1, 24 do GSAsync_cancelRequest(handles[i]) end");
    EXPECT_EQ(heard().size(), size_t(made)) << "cancelled, delivered at once";
    // The requests give back their own share only; the shared argument list stays charged until it
    // is cleared.
    EXPECT_EQ(charged(), withArgs);
    run("GSAsync_clearArgs()");
    EXPECT_EQ(charged(), before);
}

}  // namespace
}  // namespace session_test
