// The rows that take an index, a slot or a type from a script: -1, the count itself and 2^31 reach the model as
// numbers of the row's type, never as entry 0, and the model's own bound refuses them: nothing is paid, granted or
// sent.

#include <lua.hpp>

#include <string>
#include <vector>

#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "tests/sources/gameAPI/logic/claim_ending_rig.h"
#include "tests/sources/gameAPI/logic/modules_rig.h"
#include "tests/support/lua/lua_script.h"

namespace claim_ending_test {
namespace {

using gameAPI::Missions;
using gameAPI::Module;
using star_base_test::ModuleFixture;

using ScriptIndexRowsTest = ClaimEndingTest;

// A complete mission worth 5 crystals and an active one; an idle attack module of the killer (hero type 1) and a
// locked box; a hero has 3 module slots.
void indexedRecords(builder::ProfileData& answer) {
    builder::addMission(answer.mutable_missions(), 1, Missions::dmCollectTitan, 100, 100, 5);
    builder::addMission(answer.mutable_missions(), 2, Missions::dmDuelVictory, 0, 3, 5);
    game_logic::modules::PlayerModules modules =
        star_base_test::playerModules(4, {ModuleFixture{5, Module::tHeroKillerAttack, Module::tSimple, 1}});
    star_base_test::addBox(modules, 7, Module::tRare);
    *answer.mutable_star_base()->mutable_modules() = modules;
}

TEST_F(ScriptIndexRowsTest, AnIndexOrTypeOutsideItsTableDoesNothing) {
    struct Row {
        const char* call;   // with "#" for the script's number
        const char* count;  // the row's count, as the scripts read it
        const char* answer;
    };
    const std::vector<Row> rows = {
        {"MissionsHelper:getMissionsHelper():claimReward(#)", "MissionsHelper:getMissionsHelper():missionsCount()",
         "nil"},
        {"MissionsHelper:getMissionsHelper():abortMission(#)", "MissionsHelper:getMissionsHelper():missionsCount()",
         "nil"},
        {"MissionsHelper:getMissionsHelper():getMissionReward(#)",
         "MissionsHelper:getMissionsHelper():missionsCount()", "0"},
        {"ModulesInventoryHelper:getBaseInventory():getModule(#)",
         "ModulesInventoryHelper:getBaseInventory():getNumModules()", "nil"},
        {"ModulesInventoryHelper:getBaseInventory():getLockedBox(#)",
         "ModulesInventoryHelper:getBaseInventory():getNumLockedBoxes()", "nil"},
        {"ModulesInventoryHelper:getBaseInventory():activateModuleToHero("
         "ModulesInventoryHelper:getBaseInventory():getModule(0), 1, #)",
         "3", "false"},
        {"ModulesInventoryHelper:getBaseInventory():getModuleFromHero(1, #)", "3", "nil"},
        {"UnlocksHelper:getState(#)", "17", "0"},
        {"UnlocksHelper:openState(#)", "17", "nil"},
    };
    StarBase* base = enterFresh(indexedRecords);
    ASSERT_NE(base, nullptr);
    lua_State* L = luaZev::getLuaState();
    ASSERT_EQ(support::evalLua(L, "ModulesInventoryHelper:getBaseInventory():getNumModules()"), "1");
    ASSERT_EQ(support::evalLua(L, "MissionsHelper:getMissionsHelper():getMissionReward(0)"), "5");
    const int32_t crystals = base->getCrystals();
    for (const Row& row : rows) {
        for (const std::string& number : {std::string("-1"), "(" + std::string(row.count) + ")", std::string("2^31")}) {
            std::string call = row.call;
            call.replace(call.find('#'), 1, number);
            SCOPED_TRACE(call);
            EXPECT_EQ(support::evalLua(L, call), row.answer);
            asserts.take();
        }
    }
    EXPECT_EQ(base->getCrystals(), crystals) << "nothing paid or granted";
    Strings sent = sentAfterClaim();
    std::erase(sent, "set_localisation");  // the base's start sends its language
    EXPECT_EQ(sent, Strings{}) << "nothing sent";
    EXPECT_EQ(base->getMissions().getEntry(0)->state, Missions::msComplete);
    EXPECT_EQ(base->getMissions().getEntry(1)->state, Missions::msActive);
    EXPECT_EQ(support::evalLua(L, "ModulesInventoryHelper:getBaseInventory():getModuleFromHero(1, 0)"),
              "nil");
    leaveBases();
}

}  // namespace
}  // namespace claim_ending_test
