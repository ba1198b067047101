// The layout editor driven from a script through StarBaseHelper: the publish reaches the test game server only
// once every object has its place, after the editor's actions.

#include <lua.hpp>

#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/gameplay/input/input_manager.h"
#include "tests/sources/gameAPI/profile/session_rig.h"

namespace session_test {
namespace {

using gameAPI::Building;
using gameAPI::StarBase;

constexpr const char* kEditorEnter = "proto_gs_api/star_base/editor/enter";
constexpr const char* kPublish = "proto_gs_api/star_base/editor/publish";
constexpr uint32_t kWallUid = 6;

class EditorPublishTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        gameAPI::profile::init();
        events.listen({EVENT_STAR_BASE_READY});
        game_export::registerAll();
        luaZev::create(nullptr);
    }
    void TearDown() override {
        luaZev::destroy();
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

    // Runs a chunk that answers one value, as text.
    std::string run(const char* chunk) {
        lua_State* L = luaZev::getLuaState();
        if (luaL_dostring(L, chunk) != 0) {
            const std::string message = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, 0);
            return message;
        }
        lua_getglobal(L, "tostring");
        lua_insert(L, -2);
        lua_call(L, 1, 1);
        const std::string answer = lua_tostring(L, -1);
        lua_settop(L, 0);
        return answer;
    }
};

TEST_F(EditorPublishTest, OnlyACompleteLayoutIsPublished) {
    server.setAnswer(kEditorEnter, GameServer::success(builder::serialise(editorAnswer())));
    server.setAnswer(kPublish, GameServer::success(""));
    ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(true));
    ASSERT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
    StarBase* base = gameAPI::profile::getStarBase();
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(run("return StarBaseHelper:getMode()"), "5");

    EXPECT_EQ(run("return StarBaseHelper:editorRemove(false, 6)"), "true");
    EXPECT_EQ(run("return StarBaseHelper:editorPublish()"), "false");
    EXPECT_EQ(gameAPI::protocol::getBatchesInFlight(), 0u);
    EXPECT_EQ(run("return StarBaseHelper:getStarBase():editorBuildingRemove(StarBaseHelper:getBuilding(6))"), "true");
    input_manager::setEditorPrebuilder(true, Vec2(12, 12));
    EXPECT_EQ(run("return StarBaseHelper:editorBuild(false, 6)"), "true");
    EXPECT_EQ(run("return StarBaseHelper:editorIsAllBuildingsInstalled()"), "true");
    EXPECT_EQ(run("return StarBaseHelper:editorPublish()"), "true");
    ASSERT_TRUE(pumpUntil([&] { return !requestsTo(kPublish).empty(); }));

    std::vector<std::string> sent;
    for (const auto& request : server.requests())
        for (const auto& action : actionsOf(request)) sent.push_back(action.name());
    EXPECT_EQ(sent, (std::vector<std::string>{"building_remove_position", "building_set_position"}));
    EXPECT_EQ(requestsTo(kPublish).size(), 1u);
}

}  // namespace
}  // namespace session_test
