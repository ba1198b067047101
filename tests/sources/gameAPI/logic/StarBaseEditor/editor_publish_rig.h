#pragma once

// The layout editor's base at the test game server, for publishing a layout: an editor answer whose preset places
// the headquarters and a wall, entered through the session. The fixture installs the scene the editor places in.

#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "tests/sources/gameAPI/profile/session_rig.h"

namespace session_test {

class EditorPublishRig : public SessionRig {
protected:
    static constexpr const char* kEditorEnter = "proto_gs_api/star_base/editor/enter";
    static constexpr const char* kPublish = "proto_gs_api/star_base/editor/publish";
    static constexpr uint32_t kWallUid = 6;

    void SetUp() override {
        SessionRig::SetUp();
        gameAPI::session::start();
        events.listen({EVENT_STAR_BASE_READY});
    }

    // The editor base, its publish answered; null when it did not arrive.
    gameAPI::StarBase* enterEditor() {
        server.setAnswer(kEditorEnter, GameServer::success(builder::serialise(editorAnswer())));
        server.setAnswer(kPublish, GameServer::success(""));
        if (!gameAPI::profile::requestOwnStarBase(true) || !pumpUntilSeen(EVENT_STAR_BASE_READY)) return nullptr;
        return gameAPI::profile::getStarBase();
    }

    // The names of the actions the server received, oldest first.
    std::vector<std::string> sentActionNames() {
        std::vector<std::string> sent;
        for (const auto& request : server.requests())
            for (const auto& action : actionsOf(request)) sent.push_back(action.name());
        return sent;
    }

private:
    static builder::ProfileData editorAnswer() {
        using gameAPI::Building;
        builder::ProfileData answer = builder::answerForMode(gameAPI::modeEditor);
        builder::addBuild(answer, Building::btWall, kWallUid, 1, 30, 30);
        for (const uint32_t uid : {1u, kWallUid}) {
            auto* build = answer.mutable_star_base_presets(0)->add_builds();
            build->set_uid(uid);
            build->mutable_position()->set_x(static_cast<int32_t>(uid) * 4);
            build->mutable_position()->set_y(6);
            build->set_type(static_cast<game_logic::builds::BuildType>(uid == 1 ? 1 : 23));
        }
        return answer;
    }
};

}  // namespace session_test
