// The layout editor driven from a script through StarBaseHelper: the publish reaches the test game server only
// once every object has its place, after the editor's actions.

#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorScene.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameplay/game/game.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/gameplay/input/input_manager.h"
#include "tests/sources/gameAPI/logic/StarBaseEditor/editor_publish_rig.h"
#include "tests/sources/gameAPI/logic/script_run.h"

namespace session_test {
namespace {

using script_run::run;

// Connects the Lua state to a live editor scene, so that StarBaseHelper calls in a script change
// the layout whose requests the rig records. The one test empties a place, sees the publish
// refused, fills the place again and then waits for the request. The scene and the exports are set
// up before the Lua state, and teardown goes the other way, with the Lua state first.
class EditorPublishTest : public EditorPublishRig {
protected:
    void SetUp() override {
        EditorPublishRig::SetUp();
        editor_scene::install(game::editorScene());
        game_export::registerAll();
        luaZev::create(nullptr);
    }
    void TearDown() override {
        luaZev::destroy();
        editor_scene::remove();
        // The prebuilder point is held by input_manager, not by the fixture, so the one set in the
        // test would otherwise still be there for the next test.
        input_manager::setEditorPrebuilder(false, Vec2(0.0f));
        EditorPublishRig::TearDown();
    }
};

TEST_F(EditorPublishTest, OnlyACompleteLayoutIsPublished) {
    ASSERT_NE(enterEditor(), nullptr);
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

    // Building 6 is removed twice, through the helper and through the base, yet a single
    // building_remove_position is expected.
    EXPECT_EQ(sentActionNames(), (std::vector<std::string>{"building_remove_position", "building_set_position"}));
    EXPECT_EQ(requestsTo(kPublish).size(), 1u);
}

}  // namespace
}  // namespace session_test
