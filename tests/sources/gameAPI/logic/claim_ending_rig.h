#pragma once

// A claim of a reward record whose grant tells the scripts (ending_script.h), which end there a sibling building
// (the claim goes on) or the claim's own base: released, or replaced by the kept own base, whose action channel
// then carries whatever is queued after. What the claim still owes after its base ended (grants, its action,
// requests, calls) reaches nobody. The scripts can also claim again from inside a grant's call.

#include <lua.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "sources/gameAPI/protocol/protocol.h"
#include "tests/sources/gameAPI/logic/record_calls/record_calls_rig.h"

namespace claim_ending_test {

namespace builder = support::profile_builder;
using gameAPI::StarBase;
using Shape = std::function<void(support::profile_builder::ProfileData& answer)>;
using Strings = std::vector<std::string>;

// What the scripts end at the call: the sibling tower, or the base released or replaced.
inline const Strings kTargets = {std::to_string(record_calls_test::kSiblingUID), "release", "replace"};
inline bool endsTheBase(const std::string& target) { return target == "release" || target == "replace"; }

inline bool has(const Strings& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ClaimEndingTest : public record_calls_test::RecordCallsTest {
protected:
    // Enters the own base of the shape, after a kept one when `keepFirst` (the scripts' "replace" takes it
    // back); what the server and the scripts saw so far is forgotten.
    StarBase* enterFresh(Shape shape, bool keepFirst = false) {
        StarBase* base = enter(record_calls_test::RecordRow{"", "", nullptr, std::move(shape)}, keepFirst);
        if (!base) return nullptr;
        settle();
        server.clearRequests();
        ending_script::heard();
        heardLines.clear();
        asserts.take();
        return base;
    }
    // The same, the scripts planning to end the target at the first `call`.
    StarBase* enterEndingAt(const std::string& call, const std::string& target, Shape shape) {
        StarBase* base = enterFresh(std::move(shape), target == "replace");
        ending_script::plan(call, target);
        return base;
    }

    // The scripts, on first hearing `call`, hear it as ever and then run `code` (a claim again, say).
    static void runOnceAt(const std::string& call, const std::string& code) {
        const std::string chunk = "local done = false\nfunction handler:" + call + "(...)\n  hear('" + call +
                                  "', ...)\n  if done then return end\n  done = true\n  " + code + "\nend\n";
        lua_State* L = luaZev::getLuaState();
        ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
    }

    // Sends what is queued, then a marker on each of the game's two request queues, which send in order; once
    // both markers arrived, answers what reached the server before them since the base was entered, each user
    // action by its name and each other request by its path, and takes what the scripts heard.
    Strings sentAfterClaim() {
        static const std::string marker = "proto_gs_api/test/marker";
        server.setAnswer(marker, support::GameServer::success(""));
        gameAPI::protocol::flushActions(false);
        for (GSQueue* queue : {gameAPI::profile::getGameAPIQueue(), GSProtocol::getDefaultQueue()})
            EXPECT_NE(GSProtocol::makeRequest(marker.c_str(), KeyValues(), queue), nullptr);
        EXPECT_TRUE(pumpUntil([&] { return requestsTo(marker).size() == 2; }));
        settle();
        hear();
        Strings sent;
        for (const support::RecordedRequest& request : server.requests()) {
            if (request.path == "/" + marker) continue;
            if (request.path != std::string("/") + session_test::kOwnerActions) {
                sent.push_back(request.path);
                continue;
            }
            for (const auto& action : actionsOf(request)) sent.push_back(action.name());
        }
        return sent;
    }

    void leaveBases() {
        gameAPI::profile::releaseStarBase();
        gameAPI::profile::dropKeptBase();
        graveyard::sweep();
    }
};

}  // namespace claim_ending_test
