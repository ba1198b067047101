// The classes ModulesInventoryHelper, Inventory, Module and LockedBox from scripts, on the sample own base with
// fixture modules, its requests answered and decoded by the test game server.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/locked_boxes/LockedBox.h"
#include "sources/gameAPI/logic/locked_boxes/LockedBoxScriptExport.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/module_inventory/InventoryScriptExport.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/modules/ModuleScriptExport.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/proto/modules.pb.h"
#include "tests/sources/gameAPI/logic/modules_rig.h"
#include "tests/sources/gameAPI/logic/script_run.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/export_reference.h"
#include "tests/support/model_scripts/model_interface.h"

namespace session_test {
namespace {

using gameAPI::Module;
using gameAPI::StarBase;
using script_run::run;
using star_base_test::ModuleFixture;
using Texts = std::vector<std::string>;
using Args = std::vector<std::pair<std::string, std::string>>;

// Ends with a slash, so a request name can be appended directly to give the full path.
constexpr const char* kBase = "proto_gs_api/star_base/owner/";

// Tesla 1 active, tesla 2 idle, two rare level-3 rockets, the killer's attack module and the tank's shield module;
// a rare box 7 and a simple box 8 the player has seen.
game_logic::modules::PlayerModules fixtureModules() {
    // Six modules and two boxes go into nine slots, which leaves the one free slot that
    // ReadersAndSeenFlags expects. Module 1 has the highest level, 4, and is the one scripts get
    // at index 0. Only module 1 starts active, so both hero slots used later begin empty.
    auto modules = star_base_test::playerModules(
        9, {ModuleFixture{1, Module::tTowerTesla, Module::tRare, 4, {}, true}, ModuleFixture{2, Module::tTowerTesla, Module::tSimple, 2},
            ModuleFixture{3, Module::tTowerRocketLauncher, Module::tRare, 3},
            ModuleFixture{4, Module::tTowerRocketLauncher, Module::tRare, 3},
            ModuleFixture{5, Module::tHeroKillerAttack, Module::tSimple, 1},
            ModuleFixture{6, Module::tHeroTankShield, Module::tSimple, 1}});
    star_base_test::addBox(modules, 7, Module::tRare);
    star_base_test::addBox(modules, 8, Module::tSimple);
    // Index 1 is box 8, as the boxes are stored in the order they were added.
    modules.mutable_locked_boxes(1)->set_is_player_seen(true);
    return modules;
}

class InventoryScriptTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        support::registerModelInterface();
        luaZev::create(nullptr);
        gameAPI::session::start();
        events.listen({EVENT_STAR_BASE_READY, EVENT_GS_REQUEST_ERROR, EVENT_MODULE_INVENTORY_UPDATED});
    }
    void TearDown() override {
        // The base goes while the script state still exists, and the rig is torn down last.
        gameAPI::profile::releaseStarBase();
        luaZev::destroy();
        SessionRig::TearDown();
    }

    // Enters the base with a chosen crystal balance and leaves its inventory in the script global
    // inv, which the later chunks use. Calling it is therefore a precondition for them.
    StarBase* enter(int32_t crystals = 500) {
        builder::ProfileData answer = builder::sampleOwnBase();
        *answer.mutable_star_base()->mutable_modules() = fixtureModules();
        answer.mutable_player_info()->set_crystals(crystals);
        StarBase* base = enterOwnBase(answer);
        // EXPECT is used because gtest's ASSERT macros return without a value and so can't stand
        // in a function that returns a pointer.
        EXPECT_EQ(run("inv = ModulesInventoryHelper:getBaseInventory() return inv:getNumModules()"), "6");
        return base;
    }

    // The arguments of the last request to the path, as the server decoded them.
    Args argsOf(const std::string& name) const {
        const auto requests = requestsTo(std::string(kBase) + name);
        Args args;
        // The placeholder keeps a request that was never made apart from one that carried no
        // arguments, which the player_modules case expects.
        if (requests.empty()) return {{"no request", ""}};
        for (const auto& item : requests.back().envelope.args()) args.emplace_back(item.key(), item.value());
        return args;
    }

    // Names of every action the server received so far, in order.
    Texts sentActions() const {
        // Batch boundaries are flattened here, so this shows the order of the actions but not how
        // they were grouped.
        Texts names;
        for (const auto& request : requestsTo(kOwnerActions))
            for (const auto& action : actionsOf(request)) names.push_back(action.name());
        return names;
    }
    // Flushes the queue, waits until no batch is in flight, then reads the names and clears the
    // server's log. Each call thus reports what was sent since the previous one, including actions
    // that went out by themselves before the flush. Clearing the log also drops the other requests
    // recorded in it.
    Texts sendAndTakeActions() {
        gameAPI::protocol::sendActions(true);
        pumpUntil([] { return gameAPI::protocol::getBatchesInFlight() == 0; });
        Texts names = sentActions();
        server.clearRequests();
        return names;
    }
};

// Compares what is registered for scripts with the stored lists, so adding, removing or renaming a
// script method fails here until the list agrees.
TEST_F(InventoryScriptTest, NamesFollowTheReferenceLists) {
    EXPECT_EQ(support::registeredMethods<ModulesInventoryHelper>(), support::referenceNames("ModulesInventoryHelper"));
    EXPECT_EQ(support::registeredMethods<gameAPI::Inventory>(), support::referenceNames("Inventory"));
    EXPECT_EQ(support::registeredMethods<Module>(), support::referenceNames("Module"));
    EXPECT_EQ(support::registeredMethods<LockedBox>(), support::referenceNames("LockedBox"));
    // The fixed sizes guard the lists themselves: if both sides lost the same names, the
    // comparisons above would still pass.
    EXPECT_EQ(support::referenceNames("Inventory").size(), 38u);
    EXPECT_EQ(support::referenceNames("Module").size(), 35u);
}

TEST_F(InventoryScriptTest, WithoutAStarBaseTheHelperAnswersNil) {
    // No base has been entered, so both lookups must give nil and not an error.
    EXPECT_EQ(run("return ModulesInventoryHelper:getBaseInventory(), ModulesInventoryHelper:getAttackerInventory()"),
              "nil,nil");
    // These two are called on the class itself, without an inventory object, and so work before a
    // base exists.
    EXPECT_EQ(run("return Inventory:getInfo_getSlotPriceCrystalsCount(), Inventory:getInfo_getMaxModuleLevel(2)"),
              "50,9");
}

TEST_F(InventoryScriptTest, ReadersAndSeenFlags) {
    ASSERT_NE(enter(), nullptr);
    EXPECT_EQ(run("local m = inv:getModule(0) return m:getUID(), m:getTier(), m:getLevel(), m:isActive(), "
                  "m:getTypeName(m:getType())"),
              "1,1,4,true,tesla");
    // Type 4 is the tesla, with uid 1 active and uid 2 idle. The hero slot is empty and gives nil,
    // box 7 has tier 1, and the free slots are 9 - 6 modules - 2 boxes = 1.
    EXPECT_EQ(run("return inv:getActiveModuleByType(4):getUID(), inv:getFirstInactiveModuleByType(4):getUID(), "
                  "inv:getModuleFromHero(0, 0), inv:getLockedBoxByUID(7):getTier(), inv:getNumFreeSlots()"),
              "1,2,nil,1,1");
    EXPECT_EQ(run("return inv:getNumNewLockedBoxs(), inv:getNumNewModules()"), "1,6") << "box 8 is seen";
    // Every call reports true, even the repeated one and the one that sets the flag back to false.
    // Marking box 7 leaves no new box, since box 8 was seen from the start.
    EXPECT_EQ(run("local m = inv:getModuleByUID(2) "
                  "return inv:setModulePlayerSeen(m, true), inv:setModulePlayerSeen(m, true), "
                  "inv:setModulePlayerSeen(m, false), inv:setLockedBoxPlayerSeen(inv:getLockedBoxByUID(7), true), "
                  "inv:getNumNewLockedBoxs()"),
              "true,true,true,true,0");
    // Four successful calls lead to just two actions, so a true result doesn't mean that something
    // was sent.
    EXPECT_EQ(sendAndTakeActions(), (Texts{"modules_set_player_see", "modules_set_player_see"}));
    EXPECT_EQ(run("return inv:getModule(99), inv:getModuleFromHero(3, 0)"), "nil,nil");
    // Lua evaluates the two calls from left to right, which fixes the order of the assertions:
    // first the index past the end, then hero type 3. Both still return nil to the script.
    EXPECT_EQ(asserts.take(), (Texts{"index < mModules.size()", "!\"Wrong hero type or module slot ID\""}));
}

TEST_F(InventoryScriptTest, ATowerSwapDisablesTheOldModuleFirst) {
    ASSERT_NE(enter(), nullptr);
    // Anything queued while entering is sent and dropped, so the next take holds only what the
    // swap causes.
    sendAndTakeActions();
    // Both teslas are of one type, and activating uid 2 switches uid 1 off without the script
    // asking for it.
    EXPECT_EQ(run("return inv:activateModule(inv:getModuleByUID(2)), inv:getModuleByUID(1):isActive()"), "true,false");
    // The order is part of the check: the server must hear of the disabling before the enabling.
    EXPECT_EQ(sendAndTakeActions(), (Texts{"module_disable", "modules_enable"}));
}

TEST_F(InventoryScriptTest, HeroSlots) {
    ASSERT_NE(enter(), nullptr);
    sendAndTakeActions();
    logCapture.start();
    // The arguments after the module are the hero type and the slot. Hero 0 is the tank, so the
    // killer's module is turned down with false and a log line.
    EXPECT_EQ(run("return inv:activateModuleToHero(inv:getModuleByUID(5), 0, 0)"), "false");
    EXPECT_THAT(logCapture.take(),
                testing::HasSubstr("Can't activate module 'killer_attack' , it not suitable for hero 'tank'"));
    EXPECT_EQ(run("return inv:activateModuleToHero(inv:getModuleByUID(6), 0, 1), inv:getModuleFromHero(0, 1):getUID()"),
              "true,6");
    // Removing a module that a hero carries also empties the slot, which reads nil right
    // afterwards.
    EXPECT_EQ(run("return inv:removeModule(inv:getModuleByUID(6), true), inv:getModuleFromHero(0, 1)"), "true,nil");
    // The refused activation left no action behind, and the removal sends no separate disable for
    // the module it takes out of the slot.
    EXPECT_EQ(sendAndTakeActions(), (Texts{"modules_enable", "modules_remove_object"}));
}

TEST_F(InventoryScriptTest, TheFourRequestsCarryTheirArguments) {
    struct Case {
        const char* chunk;
        const char* path;
        Args args;
    };
    // The chunks look modules and boxes up by uid when they run, because handles from before an
    // answer no longer work after it.
    const Case cases[] = {
        {"return inv:requestCurrentModules()", "player_modules", {}},
        {"return inv:startUpgradeModule(inv:getModuleByUID(3), inv:getModuleByUID(4))",
         "upgrade_modules",
         {{"first_module_id", "3"}, {"second_module_id", "4"}}},
        {"return inv:openLockedBox(inv:getLockedBoxByUID(7))", "unlock_locked_box", {{"locked_box_id", "7"}}},
        {"return inv:buySupplyPack('rare_pack', false)",
         "buy_supply_pack_v2",
         {{"pack_name", "rare_pack"}, {"is_module_tutorial", "false"}}},
    };
    StarBase* base = enter();
    ASSERT_NE(base, nullptr);
    int32_t updates = 0;
    for (const Case& c : cases) {
        // Each answer is the complete fixture again, so the upgrade, the opened box and the pack
        // leave uids 3, 4 and 7 in place for the next case.
        server.setAnswer(std::string(kBase) + c.path, GameServer::success(fixtureModules().SerializeAsString()));
        EXPECT_EQ(run(c.chunk), "true") << c.path;
        // The events add up over the loop, so the awaited count rises by one per case; a fixed
        // count of 1 would be met at once from the second case on.
        ASSERT_TRUE(pumpUntilSeen(EVENT_MODULE_INVENTORY_UPDATED, ++updates)) << c.path;
        EXPECT_EQ(argsOf(c.path), c.args) << c.path;
        EXPECT_EQ(run("inv = ModulesInventoryHelper:getBaseInventory() return inv:getNumModules()"), "6");
    }
    // Opening the box costs 60 and the pack 120, which leaves 320 of the 500. The reload and the
    // upgrade take no crystals.
    EXPECT_EQ(base->getCrystals(), 500 - 60 - 120) << "the key and the pack are paid";
}

TEST_F(InventoryScriptTest, AnAnswerEndsTheHandlesHandedOut) {
    ASSERT_NE(enter(), nullptr);
    server.setAnswer(std::string(kBase) + "player_modules", GameServer::success(fixtureModules().SerializeAsString()));
    logCapture.start();
    // The module and the box are kept in script globals so that they outlive this chunk and can be
    // tried again after the answer.
    EXPECT_EQ(run("old, box = inv:getModule(0), inv:getLockedBox(0) return inv:requestCurrentModules()"), "true");
    ASSERT_TRUE(pumpUntilSeen(EVENT_MODULE_INVENTORY_UPDATED));
    // The new inventory holds a module with the same uid 1, yet the old handle gives nil: a handle
    // belongs to the object it was taken from, not to the uid. The inventory handle itself stays
    // usable.
    EXPECT_EQ(run("return old:getUID(), box:getTier(), inv:getModule(0):getUID()"), "nil,nil,1");
    // The captured log is emptied without being checked.
    logCapture.take();
}

TEST_F(InventoryScriptTest, AFailedPaidRequestGivesBackWhatItCost) {
    StarBase* base = enter(200);
    ASSERT_NE(base, nullptr);
    for (const char* path : {"unlock_locked_box", "buy_supply_pack_v2"}) {
        server.setAnswer(std::string(kBase) + path, GameServer::success(""));
        server.setBehaviour(std::string(kBase) + path, support::Behaviour::http500);
    }
    EXPECT_EQ(run("return inv:openLockedBox(inv:getLockedBoxByUID(7))"), "true");
    // The price is taken when the request starts, before any frame is pumped: 200 - 60 = 140. The
    // failure then brings the balance back to 200.
    EXPECT_EQ(base->getCrystals(), 140);
    ASSERT_TRUE(pumpUntilSeen(EVENT_GS_REQUEST_ERROR));
    EXPECT_EQ(base->getCrystals(), 200);
    EXPECT_EQ(run("return inv:buySupplyPack('rare_pack', false)"), "true");
    // The pack takes 120 from the restored balance, 200 - 120 = 80; had the first refund been
    // missing, this would be 20.
    EXPECT_EQ(base->getCrystals(), 80);
    // The count is 2 because the error from the box request is still recorded.
    ASSERT_TRUE(pumpUntilSeen(EVENT_GS_REQUEST_ERROR, 2));
    EXPECT_EQ(base->getCrystals(), 200);
    // Box 7 is still there after the failed opening, and no update event is posted for either
    // failure.
    EXPECT_EQ(run("return inv:getNumModules(), inv:getNumLockedBoxes()"), "6,2");
    EXPECT_EQ(events.count(EVENT_MODULE_INVENTORY_UPDATED), 0u);
}

}  // namespace
}  // namespace session_test
