// Publishing a layout through the real request layer to the test game server.

#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameplay/input/input_manager.h"
#include "tests/sources/gameAPI/profile/session_rig.h"

namespace session_test {
namespace {

using gameAPI::Building;
using gameAPI::StarBase;

constexpr const char* kEditorEnter = "proto_gs_api/star_base/editor/enter";
constexpr const char* kPublish = "proto_gs_api/star_base/editor/publish";
constexpr uint32_t kWallUid = 6;

class PublishTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        gameAPI::profile::init();
        events.listen({EVENT_STAR_BASE_READY});
    }
    void TearDown() override {
        input_manager::setEditorPrebuilder(false, Vec2(0.0f));
        SessionRig::TearDown();
    }

    // An editor answer whose preset places the headquarters and the wall.
    static builder::ProfileData editorAnswer() {
        builder::ProfileData answer = builder::answerForMode(StarBase::modeEditor);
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

TEST_F(PublishTest, OnlyACompleteLayoutIsPublishedAfterItsActions) {
    server.setAnswer(kEditorEnter, GameServer::success(builder::serialise(editorAnswer())));
    server.setAnswer(kPublish, GameServer::success(""));
    ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(true));
    ASSERT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
    StarBase* base = gameAPI::profile::getStarBase();
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->getMode(), StarBase::modeEditor);
    ASSERT_TRUE(base->editorIsAllBuildingsInstalled());

    base->editorRemove(false, kWallUid);
    base->editorPublish();
    EXPECT_EQ(gameAPI::protocol::getBatch().items_size(), 1) << "the wall has no place: nothing is sent";
    EXPECT_EQ(gameAPI::protocol::getBatchesInFlight(), 0u);

    ASSERT_TRUE(base->editorBuildingRemove(base->getBuildingByUID(kWallUid)));
    input_manager::setEditorPrebuilder(true, Vec2(12, 12));
    base->editorBuild(false, kWallUid);
    ASSERT_TRUE(base->editorIsAllBuildingsInstalled());
    base->editorPublish();
    ASSERT_TRUE(pumpUntil([&] { return !requestsTo(kPublish).empty(); }));

    // The actions went before the publish request, on their own request.
    std::vector<std::string> sent;
    size_t publishAt = 0;
    const auto requests = server.requests();
    for (size_t i = 0; i < requests.size(); ++i) {
        if (requests[i].path == std::string("/") + kPublish) publishAt = i;
        for (const auto& action : actionsOf(requests[i])) sent.push_back(action.name());
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"building_remove_position", "building_set_position"}));
    for (size_t i = publishAt; i < requests.size(); ++i) EXPECT_TRUE(actionsOf(requests[i]).empty());
    EXPECT_EQ(requestsTo(kPublish).size(), 1u);
}

}  // namespace
}  // namespace session_test
