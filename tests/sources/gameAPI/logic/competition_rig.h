#pragma once

// The competition services from the scripts: the session against the test game server with the services' fixture
// answers, the interface registered, a real script state whose star-base handler records what it hears, and
// the answers of a path counted as they arrive.

#include <lua.hpp>

#include <any>
#include <optional>
#include <string>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "sources/gameAPI/logic/CorporateWars/CorporateWars.h"
#include "sources/gameAPI/logic/Ratings/Ratings.h"
#include "sources/gameAPI/logic/Recruiting/Recruiting.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/logic/session/session.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/lua/lua_script.h"
#include "tests/support/model_scripts/model_interface.h"
#include "tests/support/profile_builder/competition_answers.h"

namespace competition_test {

namespace answers = support::competition_answers;
using gameAPI::StarBase;
using support::GameServer;
using Texts = std::vector<std::string>;

class CompetitionRig : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        registerInterface();
        gameAPI::session::start();
        scripts.emplace();
        answers::addAnswers(server);
        events.listen({EVENT_STAR_BASE_READY});
        events.listen(EVENT_GS_REQUEST_FINISHED, [](unsigned char, void* data) -> std::any {
            const auto* response = static_cast<const GSProtocol::Response*>(data);
            return std::string(response && response->url ? response->url : "");
        });
    }

    // The script interface the scripts run against: the model's.
    virtual void registerInterface() { support::registerModelInterface(); }

    void TearDown() override {
        gameAPI::profile::releaseStarBase();
        gameAPI::session::stop();
        ratings::testing::reset();
        recruiting::testing::reset();
        gameAPI::CorporateWars::resetProcessValues();
        scripts.reset();
        SessionRig::TearDown();
    }

    // The own base of the answer, with the recording script handler.
    StarBase* enter(const session_test::builder::ProfileData& answer) {
        answerOwnBase(answer);
        const size_t ready = events.count(EVENT_STAR_BASE_READY);
        EXPECT_TRUE(gameAPI::profile::requestOwnStarBase(false));
        EXPECT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY, ready + 1));
        StarBase* base = gameAPI::profile::getStarBase();
        if (base) base->setListener(scripts->makeListener());
        takeActionRequests();
        return base;
    }

    // The chunk's first result as text ("nil" for none).
    static std::string run(const std::string& chunk) {
        return support::evalLuaChunk(luaZev::getLuaState(), chunk);
    }

    // Answers of the path delivered so far.
    size_t answered(const std::string& path) const {
        size_t count = 0;
        for (const std::string& url : events.dataOf<std::string>(EVENT_GS_REQUEST_FINISHED))
            count += url.find(path) != std::string::npos;
        return count;
    }
    bool pumpUntilAnswered(const std::string& path, size_t times = 1) {
        return pumpUntil([&] { return answered(path) >= times; });
    }

    // The requests to the path since the last call (the path without its leading "/").
    std::vector<support::RecordedRequest> takeRequests(const std::string& path) {
        frame();
        std::vector<support::RecordedRequest> found = requestsTo(path);
        server.clearRequests();
        return found;
    }
    void takeActionRequests() {
        pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; });
        server.clearRequests();
    }

    // The values of one argument key, in order.
    static Texts argsOf(const support::RecordedRequest& request, const std::string& key) {
        Texts values;
        for (const gs_protocol::KeyValue& item : request.envelope.args())
            if (item.key() == key) values.push_back(item.value());
        return values;
    }
    static Texts keysOf(const support::RecordedRequest& request) {
        Texts keys;
        for (const gs_protocol::KeyValue& item : request.envelope.args()) keys.push_back(item.key());
        return keys;
    }

    std::optional<star_base_test::ScriptHandler> scripts;
};

}  // namespace competition_test
