// The script classes StarBaseEditor and StarBaseEditor_BuildInfo: build groups from the class table and the
// editor's preset objects read through their handles.

#include <gtest/gtest.h>

#include "ZEVEngine/native/lua/luaZevConvert.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorBuildInfo.h"
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditor.h"
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditorScriptExport.h"
#include "tests/sources/gameAPI/logic/script_run.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/support/export_reference.h"
#include "tests/support/model_scripts/model_interface.h"

namespace star_base_test {
namespace {

using gameAPI::StarBaseEditor;
using script_run::run;

// Checks the script classes by running Lua chunks and comparing the joined text of their results.
// SetUp registers the model interface before it creates the Lua state, and TearDown destroys that
// state before the base fixture goes. The state is new for every test, so a global such as "info"
// does not carry over.
class EditorScriptTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        support::registerModelInterface();
        luaZev::create(nullptr);
    }
    void TearDown() override {
        luaZev::destroy();
        StarBaseTest::TearDown();
    }
};

TEST_F(EditorScriptTest, NamesFollowTheReferenceLists) {
    EXPECT_EQ(support::registeredMethods<StarBaseEditor>(), support::referenceNames("StarBaseEditor"));
    EXPECT_EQ(support::registeredMethods<StarBaseEditor::BuildInfo>(),
              support::referenceNames("StarBaseEditor_BuildInfo"));
}

TEST_F(EditorScriptTest, BuildGroupsOfBuildingTypes) {
    struct Case {
        int32_t type;
        int32_t group;
    };
    // Raw type numbers as a script passes them. Type 16, which the tower of the handle test
    // reports, falls in group 0, while 0, 23 and 35 share group 3.
    const Case cases[] = {{22, 1}, {24, 2}, {2, 2}, {16, 0}, {31, 0}, {0, 3}, {35, 3}, {23, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(run("return StarBaseEditor:getBuildGroup(" + std::to_string(c.type) + ")"), std::to_string(c.group))
            << c.type;
    // 36 is past the accepted types: the call still answers a number, 5, but asserts once.
    EXPECT_EQ(run("return StarBaseEditor:getBuildGroup(36)"), "5");
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"false"});
}

TEST_F(EditorScriptTest, APresetObjectReadThroughItsHandle) {
    ProfileData answer = builder::answerForMode(gameAPI::modeEditor);
    builder::addBuild(answer, Building::btGattlingTower, 5, 2, 20, 20);
    StarBase* base = load(answer);
    ASSERT_NE(base, nullptr);
    // No preset build is added for uid 5, so the tower is still to place and index 0 finds it; a
    // placed object would give null.
    const StarBaseEditor::BuildInfo* tower = base->editorGetGroupBuilding(StarBaseEditor::Towers, 0);
    ASSERT_NE(tower, nullptr);
    lua_State* L = luaZev::getLuaState();
    // The group hands out a const pointer and the push takes a mutable one; the chunk calls only
    // getters.
    luaPushObject(L, const_cast<StarBaseEditor::BuildInfo*>(tower), luaClassName<StarBaseEditor::BuildInfo>());
    lua_setglobal(L, "info");
    EXPECT_EQ(run("return info:isDecor(), info:getUid(), info:getType(), info:getLevel(), info:isUpgrade()"),
              "false,5,16,2,false");
}

}  // namespace
}  // namespace star_base_test
