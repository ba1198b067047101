#pragma once

// The session's rig: the engine through the script host over fresh storage with the sample configuration
// documents, an authenticated account, the test game server (HTTPS with the test CA) and the game root's queue 9;
// the session itself is started by each test's fixture.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/zev_curl.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/user_actions.pb.h"
#include "tests/support/engine_rig.h"
#include "tests/support/game_server/game_server.h"
#include "tests/support/profile_builder/profile_builder.h"
#include "tests/support/rig_device_info.h"
#include "tests/support/tls/rig_certificates.h"

namespace session_test {

namespace builder = support::profile_builder;
using support::GameServer;

constexpr const char* kOwnerEnter = "proto_gs_api/star_base/owner/enter";
constexpr const char* kOwnerActions = "proto_gs_api/star_base/owner/apply_actions";

class SessionRig : public support::EngineRig {
protected:
    SessionRig() : EngineRig({.through = "plist::init", .storage = true}) {}

    void SetUp() override {
        EngineRig::SetUp();
        for (const char* folder : {"configs", "strings", "scripts"})
            std::filesystem::copy(std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "data" / folder,
                                  storage->pathOf(file::stData, folder), std::filesystem::copy_options::recursive);
        platform::setGetDeviceInfoCallback(&support::rigDeviceInfo);
        ASSERT_TRUE(rigCertificates().ca);
        settings::set(settings::siCAFile, rigCertificates().ca->caFilePath().c_str());
        ASSERT_TRUE(server.start());
        settings::set(settings::siGameServerUrl, server.url(false).c_str());
        settings::set(settings::siGameServerSecureUrl, server.url(true).c_str());
        // The session talks to the test server from the first start on.
        settings::set(settings::siOfflineTutorial, "0");
        ASSERT_TRUE(startThrough("luaZev::init"));
        account_new::_setAuthenticatedID("ACC-42");
        vary::createQueue(game_queues::kRootQueue, game_queues::kRootQueueDesc);
        startupAsserts.clear();
    }

    void TearDown() override {
        // Transfers still in flight (chat credentials, the account's define request) end against the live server
        // before the engine stops.
        pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; });
        gameAPI::session::stop();
        vary::destroyQueue(game_queues::kRootQueue);
        server.stop();
        account_new::testing::clearId();
        settings::resetAll();
        EngineRig::TearDown();
        platform::resetCallbacks();
    }

    // Answers the own base's enter with the answer.
    void answerOwnBase(const builder::ProfileData& answer) {
        server.setAnswer(kOwnerEnter, GameServer::success(builder::serialise(answer)));
        server.setAnswer(kOwnerActions, GameServer::success(""));
    }

    // Requests the own base and pumps until it is ready (event 130).
    gameAPI::StarBase* enterOwnBase(const builder::ProfileData& answer) {
        answerOwnBase(answer);
        EXPECT_TRUE(gameAPI::profile::requestOwnStarBase(false));
        EXPECT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
        return gameAPI::profile::getStarBase();
    }

    // The requests the server saw on the path.
    std::vector<support::RecordedRequest> requestsTo(const std::string& action) const {
        std::vector<support::RecordedRequest> found;
        for (const support::RecordedRequest& request : server.requests())
            if (request.path == "/" + action) found.push_back(request);
        return found;
    }

    static std::vector<game_logic::user_actions::StarBaseUserAction> actionsOf(
        const support::RecordedRequest& request) {
        std::vector<game_logic::user_actions::StarBaseUserAction> actions;
        for (const gs_protocol::KeyValue& item : request.envelope.args()) {
            game_logic::user_actions::StarBaseUserAction action;
            if (item.key() == "action" && action.ParseFromString(item.value())) actions.push_back(action);
        }
        return actions;
    }

    GameServer server{{settings::get(settings::siRequestSignatureSuffix), rigCertificates().loopback}};
};

}  // namespace session_test
