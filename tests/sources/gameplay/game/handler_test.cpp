// The star base's script listener over a real script state: every event reaches the handler table's method of
// its name with typed arguments; new garbage and decorations get their scene objects first; buildings are
// bound to their script class.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorScene.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameplay/game/game.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/pathfinder/pathFinder.h"
#include "sources/gameplay/update_logic/model_binding.h"
#include "tests/support/engine_rig.h"

namespace handler_test {

using gameAPI::Building;

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Every call is heard as "<method> <type>:<value> ..."; scene objects report their steps the same way.
constexpr const char* kScript = R"lua(
function Vec2(x, y) return { x = x, y = y } end
heard = {}
local function hear(name, ...)
  local line = name
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    line = line .. ' ' .. type(v) .. ':' .. (type(v) == 'userdata' and 'u' or tostring(v))
  end
  heard[#heard + 1] = line
end
handler = setmetatable({}, { __index = function(_, name) return function(self, ...) hear(name, ...) end end })
function LuaCreateGameObject(kind, object)
  hear('create', kind)
  local t = {}
  function t:setAPI(api) hear('setAPI', api) end
  function t:setupWithAPI() hear('setupWithAPI') end
  function t:establishHere() hear('establishHere') end
  function t:destroy() end
  return t
end
)lua";

// Fixture that gives each test its own script state, map and path finder, with the script's global
// "handler" table bound to the listener. That table's __index hands back a recording function for
// whatever name is looked up, so a misspelled event name shows up as a wrong line of text and not
// as a script error.
class HandlerTest : public support::EngineRig {
protected:
    HandlerTest() : EngineRig({.through = "plist::init", .storage = true}) {}
    // The order follows what each step needs: the rig comes before the script state, the state
    // before the script, and the script before the listener can be given its table. The map and
    // path finder come next, and the scene table last, so that objects can stand as soon as a test
    // begins.
    void SetUp() override {
        game_export::registerAll();
        EngineRig::SetUp();
        luaZev::create(nullptr);
        lua_State* L = luaZev::getLuaState();
        // A failed load leaves its message on top of the stack, which is what lua_tostring prints.
        // A fatal failure here ends SetUp at once, and gtest then skips the test body but still
        // runs TearDown.
        ASSERT_EQ(luaL_dostring(L, kScript), 0) << lua_tostring(L, -1);
        lua_getglobal(L, "handler");
        // The reference is taken while the table is still on top of the stack. The pop that
        // follows leaves the stack at the height it had before, and the listener reaches the table
        // through its reference.
        listener.setLuaRef(obtainLuaRef(L, -1));
        lua_pop(L, 1);
        map::init();
        // Both sides are given kMapCells, so the path finder's grid covers the same square of
        // cells as the map.
        pathFinder::init(map::kMapCells, map::kMapCells);
        // The handler stands new objects through the scene table the client installs.
        editor_scene::install(game::editorScene());
    }
    // The scene table, the map and the path finder go before luaZev::destroy, because scene
    // objects are backed by tables that live in the script state. The rig, set up before the state
    // was created, is taken down after it.
    void TearDown() override {
        editor_scene::remove();
        map::shutdown();
        pathFinder::shutdown();
        luaZev::destroy();
        EngineRig::TearDown();
    }
    // Returns the recorded lines and empties the record, so each call yields only what was heard
    // since the previous one. Tests rely on this to check one step at a time; calling it twice in
    // a row gives an empty second result.
    std::vector<std::string> heard() {
        lua_State* L = luaZev::getLuaState();
        std::vector<std::string> lines;
        lua_getglobal(L, "heard");
        // Lua sequences start at 1, so the loop runs from 1 up to and including the length. An
        // empty record has length 0 and yields no lines.
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            // The pointer from lua_tostring is only good while the string is held by Lua, so the
            // text is copied into the vector before the pop.
            lines.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        // Replacing the global is enough to reset the record, because the script's hear function
        // looks up "heard" by name on each call and keeps no reference to the old table.
        luaL_dostring(L, "heard = {}");
        return lines;
    }

    // Held by value, and gtest builds a new fixture for each test, so calling end() in one test
    // does not silence the listener in the next.
    GameAPIEventHandler listener;
};

// Pairs one listener call with the exact line the script should record for it. The call is kept as
// a function because the test runs the whole table twice, before and after the listener is ended.
struct EventCase {
    std::function<void(GameAPIEventHandler&)> call;
    const char* heard;
};

// All calls are made first and the record is read once, so the comparison covers order as well as
// content: a missing, doubled or swapped event shifts the lines and fails.
TEST_F(HandlerTest, EveryEventReachesItsMethodWithTypedArguments) {
    using H = GameAPIEventHandler;
    // The largest 32-bit unsigned value. It must arrive as 4294967295; an id squeezed through a
    // signed 32-bit integer would be heard as -1. The -2 passed to onSpawnAdditionalDron checks
    // the opposite case, where the sign has to survive.
    const uint32_t top = 4294967295u;
    plist::Element* rating = plist::createElement(plist::tDict, "rating", nullptr);
    // Null strings must arrive as nil and keep their place: onNetworkError("tag", nullptr, "text",
    // 500) is heard as string, nil, string, number. The script counts arguments with select('#'),
    // so even a trailing nil, as in onCouponApplyResult(0, nullptr), is recorded. Userdata is
    // written as "u" because its printed address would differ between runs.
    const std::vector<EventCase> cases = {
        {[&](H& h) { h.onUpgradeComplete(top); }, "onUpgradeComplete number:4294967295"},
        {[](H& h) { h.onUpgradeCancel(3); }, "onUpgradeCancel number:3"},
        {[](H& h) { h.onSpawnAdditionalDron(-2); }, "onSpawnAdditionalDron number:-2"},
        {[&](H& h) { h.onAdditionalDroneGainedTarget(1, top); }, "onAdditionalDroneGainedTarget number:1 number:4294967295"},
        {[](H& h) { h.onBuildingExpired(9); }, "onBuildingExpired number:9"},
        {[](H& h) { h.onProductionTroopCompete(1); }, "onProductionTroopCompete number:1"},
        {[](H& h) { h.onProductionTroopsStart(1); }, "onProductionTroopsStart number:1"},
        {[](H& h) { h.onProductionTroopsFinish(1); }, "onProductionTroopsFinish number:1"},
        {[](H& h) { h.onProductionTechsCompete(1); }, "onProductionTechsCompete number:1"},
        {[](H& h) { h.onProductionTechsStart(1); }, "onProductionTechsStart number:1"},
        {[](H& h) { h.onProductionTechsFinish(1); }, "onProductionTechsFinish number:1"},
        {[](H& h) { h.onStarshipUpgradeComplete(5, 2); }, "onStarshipUpgradeComplete number:5 number:2"},
        {[](H& h) { h.onStarshipUpgradeStart(5, 2); }, "onStarshipUpgradeStart number:5 number:2"},
        {[](H& h) { h.onUnitAddedToProduction(5, 2, 3); }, "onUnitAddedToProduction number:5 number:2 number:3"},
        {[](H& h) { h.onUnitUpgradeStarted(5, 2); }, "onUnitUpgradeStarted number:5 number:2"},
        {[](H& h) { h.onTechAddedToProduction(5, 2, 3); }, "onTechAddedToProduction number:5 number:2 number:3"},
        {[](H& h) { h.onTechUpgradeStarted(5, 2); }, "onTechUpgradeStarted number:5 number:2"},
        {[](H& h) { h.onLoadingAttackStart(); }, "onLoadingAttackStart"},
        {[](H& h) { h.onLoadingAttackFinish(); }, "onLoadingAttackFinish"},
        {[](H& h) { h.onMineBoostStarted(4); }, "onMineBoostStarted number:4"},
        {[](H& h) { h.onMineBoostFinished(4); }, "onMineBoostFinished number:4"},
        {[](H& h) { h.onHireAdvisor(1); }, "onHireAdvisor number:1"},
        {[](H& h) { h.onFinishAdvisor(1); }, "onFinishAdvisor number:1"},
        {[](H& h) { h.onRemoveAdditionalDrone(7); }, "onRemoveAdditionalDrone number:7"},
        {[](H& h) { h.onDronesStateChanged(); }, "onDronesStateChanged"},
        {[](H& h) { h.onExpChanged(); }, "onExpChanged"},
        {[](H& h) { h.onRankChanged(); }, "onRankChanged"},
        {[](H& h) { h.onBattleTimerSecondsChanged(2.5f); }, "onBattleTimerSecondsChanged number:2.5"},
        {[](H& h) { h.onCloseOfferPopup(); }, "onCloseOfferPopup"},
        {[](H& h) { h.onChangeOffer(3); }, "onChangeOffer number:3"},
        {[](H& h) { h.onQuestCompleted("q1"); }, "onQuestCompleted string:q1"},
        {[](H& h) { h.onQuestRewardClaimed(nullptr); }, "onQuestRewardClaimed nil:nil"},
        {[](H& h) { h.onCorporationExpChanged(); }, "onCorporationExpChanged"},
        {[](H& h) { h.onCorporationLevelChanged(); }, "onCorporationLevelChanged"},
        {[](H& h) { h.onCorporationChanged(); }, "onCorporationChanged"},
        {[](H& h) { h.onSecretKeyObtained("k", 1); }, "onSecretKeyObtained string:k number:1"},
        {[](H& h) { h.onSecretKeyValidated("k", 1, 2); }, "onSecretKeyValidated string:k number:1 number:2"},
        {[](H& h) { h.onSecretKeyInvalidated("k"); }, "onSecretKeyInvalidated string:k"},
        {[](H& h) { h.onPurchaseStart("p"); }, "onPurchaseStart string:p"},
        {[](H& h) { h.onPurchaseSuccess("p"); }, "onPurchaseSuccess string:p"},
        {[](H& h) { h.onPurchaseFailed("p"); }, "onPurchaseFailed string:p"},
        {[](H& h) { h.onNetworkError("tag", nullptr, "text", 500); },
         "onNetworkError string:tag nil:nil string:text number:500"},
        {[](H& h) { h.onCrystalsChange(10, "gift"); }, "onCrystalsChange number:10 string:gift"},
        {[](H& h) { h.onModuleInventoryUpdated(2); }, "onModuleInventoryUpdated number:2"},
        {[](H& h) { h.onVideoPackReady("v"); }, "onVideoPackReady string:v"},
        {[](H& h) { h.onSpecialOfferUpdate(); }, "onSpecialOfferUpdate"},
        {[](H& h) { h.onChangeResourcesCount(); }, "onChangeResourcesCount"},
        {[](H& h) { h.onBuyMiniboost(1, 2); }, "onBuyMiniboost number:1 number:2"},
        {[](H& h) { h.onSpecialOfferStartApply(); }, "onSpecialOfferStartApply"},
        {[](H& h) { h.onSpecialOfferPurchaseFailed(); }, "onSpecialOfferPurchaseFailed"},
        {[](H& h) { h.onRewardsLoaded(true); }, "onRewardsLoaded boolean:true"},
        {[](H& h) { h.onAllRewardsLoaded(); }, "onAllRewardsLoaded"},
        {[](H& h) { h.onBuildingApiUpdatedFromOffer(8); }, "onBuildingApiUpdatedFromOffer number:8"},
        {[](H& h) { h.onDuelHistoryLoaded(); }, "onDuelHistoryLoaded"},
        {[](H& h) { h.onCurrentDuelStateLoaded(false); }, "onCurrentDuelStateLoaded boolean:false"},
        {[](H& h) { h.onQuestContentDownloadingComplete(); }, "onQuestContentDownloadingComplete"},
        {[](H& h) { h.onAccountServiceHasConnectedBase(); }, "onAccountServiceHasConnectedBase"},
        {[](H& h) { h.onUnitsRecreationFinish(true); }, "onUnitsRecreationFinish boolean:true"},
        {[](H& h) { h.onOffersCrystalPriceLoaded(true, 4); }, "onOffersCrystalPriceLoaded boolean:true number:4"},
        {[](H& h) { h.onChangePlayerLeague(); }, "onChangePlayerLeague"},
        {[](H& h) { h.onChangeAccountInfo(); }, "onChangeAccountInfo"},
        {[](H& h) { h.onVideoForLuckyWheelCallback(1); }, "onVideoForLuckyWheelCallback number:1"},
        {[](H& h) { h.onOfferRewardAction(1, 2, 3, 4); }, "onOfferRewardAction number:1 number:2 number:3 number:4"},
        {[](H& h) { h.onMercenariesCooldownExpired(6); }, "onMercenariesCooldownExpired number:6"},
        {[](H& h) { h.onMiniBoostFinished(1, 2); }, "onMiniBoostFinished number:1 number:2"},
        {[](H& h) { h.onCouponApplyResult(0, nullptr); }, "onCouponApplyResult number:0 nil:nil"},
        {[](H& h) { h.onMissionsLoaded(); }, "onMissionsLoaded"},
        {[](H& h) { h.onMissionComplete(3); }, "onMissionComplete number:3"},
        {[](H& h) { h.onMissionStateChanged(3); }, "onMissionStateChanged number:3"},
        {[](H& h) { h.onDailyRewardsDayReached(2); }, "onDailyRewardsDayReached number:2"},
        {[](H& h) { h.onDailyRewardsTimeIsUp(); }, "onDailyRewardsTimeIsUp"},
        {[](H& h) { h.onDailyRewardsLoaded(); }, "onDailyRewardsLoaded"},
        {[](H& h) { h.onDailyRewardsBuildBuilding(22); }, "onDailyRewardsBuildBuilding number:22"},
        {[](H& h) { h.onVideoAdAvailabilityChange(1, true); }, "onVideoAdAvailabilityChange number:1 boolean:true"},
        {[](H& h) { h.onPlayerProfileResponse(); }, "onPlayerProfileResponse"},
        {[](H& h) { h.onGlobalRatingResponse(); }, "onGlobalRatingResponse"},
        {[](H& h) { h.onCountryRatingResponse(); }, "onCountryRatingResponse"},
        {[](H& h) { h.onCorporationsRatingResponse(); }, "onCorporationsRatingResponse"},
        {[](H& h) { h.onPlayerRequestResponse(); }, "onPlayerRequestResponse"},
        {[](H& h) { h.onRecruitingBoardStateResponse(); }, "onRecruitingBoardStateResponse"},
        {[](H& h) { h.onCorpWarsLoaded(); }, "onCorpWarsLoaded"},
        {[&](H& h) { h.onWarRatingLoaded(plist::Elem(rating)); }, "onWarRatingLoaded userdata:u"},
        {[](H& h) { h.onCorporationCrystalsChanged(-5); }, "onCorporationCrystalsChanged number:-5"},
    };
    // Calls and expected lines come from the same table, so a deleted entry would vanish from both
    // and the comparison would still pass. The count catches that, and has to be raised when an
    // event is added.
    ASSERT_EQ(cases.size(), 83u);  // with the five that carry base objects, 88
    std::vector<std::string> expected;
    for (const EventCase& c : cases) {
        c.call(listener);
        expected.push_back(c.heard);
    }
    // Reading here also clears the record, so the empty result checked after end() speaks for the
    // second round of calls alone.
    EXPECT_THAT(heard(), ElementsAreArray(expected));
    // Once its base ended, the listener calls nobody.
    listener.end();
    for (const EventCase& c : cases) c.call(listener);
    EXPECT_THAT(heard(), ElementsAre());
    // Released only after the second round, since the onWarRatingLoaded case captures the pointer
    // by reference and uses it again there.
    plist::releaseElement(rating);
}

TEST_F(HandlerTest, NewGarbageStandsBeforeItsEventAndDecorationsOnlyStand) {
    // Stand-ins of the model objects.
    struct Model final : gameAPI::BaseObject {
        Model() : BaseObject("garbage", nullptr) {}
        // Both models report otGarbage, the decoration included. The differing outcomes below
        // therefore come from which listener method is called, not from the type the model
        // reports.
        ObjectType getObjectType() const override { return otGarbage; }
    } garbage, decoration;
    asserts.take();  // they belong to no base
    listener.onGarbageCreated({&garbage, 77, "Garbage", "stone", Vec2(10, 10), 2});
    // The event comes last, after establishHere, so a script handling onGarbageCreated finds the
    // object already standing. "stone" is the kind given to LuaCreateGameObject, while the event
    // carries only the id 77.
    EXPECT_THAT(heard(), ElementsAre("create string:stone", "setAPI userdata:u", "setupWithAPI", "establishHere",
                                     "onGarbageCreated number:77"));
    listener.onDecorationCreated({&decoration, 78, "Decoration", "tree", Vec2(20, 20), 1});
    EXPECT_THAT(heard(), ElementsAre("create string:tree", "setAPI userdata:u", "setupWithAPI", "establishHere"));
    int32_t count = 0;
    map::getSceneObjects(count);
    EXPECT_EQ(count, 2);
    // Objects are listed in the order they were stood, so index 0 is the garbage placed at (10,
    // 10).
    EXPECT_EQ(map::getSceneObjects(count)[0]->getPosition(), Vec2(10, 10));
    // These two calls only pass the id on to the script. The count is still 2 further down, so
    // neither of them takes the scene object off the map.
    listener.onGarbageRemoved(77);
    listener.onDecorationSold(78);
    EXPECT_THAT(heard(), ElementsAre("onGarbageRemoved number:77", "onDecorationSold number:78"));
    // A piece that cannot stand on the map is removed and not announced.
    listener.onGarbageCreated({&garbage, 79, "Garbage", "stone", Vec2(83, 83), 2});
    // The sequence stops after setAPI: the object has been created and given its model by the time
    // the position is refused, but setupWithAPI, establishHere and the event are not reached.
    EXPECT_THAT(heard(), ElementsAre("create string:stone", "setAPI userdata:u"));
    map::getSceneObjects(count);
    EXPECT_EQ(count, 2);
    // Once its base ended, the listener stands nothing more.
    listener.end();
    // After end() the refusal comes before any script work: the result is false, not even a
    // "create" line is recorded, and the map keeps its two objects.
    EXPECT_FALSE(listener.onGarbageCreated({&garbage, 80, "Garbage", "stone", Vec2(30, 30), 2}));
    EXPECT_FALSE(listener.onDecorationCreated({&decoration, 81, "Decoration", "tree", Vec2(40, 40), 1}));
    EXPECT_THAT(heard(), ElementsAre());
    map::getSceneObjects(count);
    EXPECT_EQ(count, 2);
}

// The object's table is the script's: setAPI is looked up inside the protected call, so a raising __index is a
// logged script error.
TEST_F(HandlerTest, SetAPIIsLookedUpInsideTheProtectedCall) {
    // The wrapper keeps the first function in a local and calls it, then clears setAPI so that the
    // lookup falls through to __index, which raises. With the field left in place, __index would
    // not be consulted and nothing would fail.
    ASSERT_EQ(luaL_dostring(luaZev::getLuaState(),
                            "local create = LuaCreateGameObject "
                            "function LuaCreateGameObject(kind, object) local t = create(kind, object) "
                            "t.setAPI = nil return setmetatable(t, {__index = function(_, key) error('no ' .. key) "
                            "end}) end"),
              0);
    GameLuaObject* object = map::createGameObject("plain");
    ASSERT_NE(object, nullptr);
    // Capture starts after the object has been created, so the text checked below comes from
    // setupModelAPI alone.
    logCapture.start();
    model_binding::setupModelAPI(object, nullptr, "Plain");
    // Lua puts the chunk name and line in front of the message, hence the substring match. Raised
    // outside a protected call, the error would reach Lua's panic handler and end the process
    // instead of being logged.
    EXPECT_THAT(logCapture.take(), ::testing::HasSubstr("no setAPI"));
}

// Several building types may share one script class: btTitanMine and btTitanMine_am both give
// "TitanMine". Types without a class give nullptr, as does the bare number 36, so callers must
// check the result before using it as a string.
TEST_F(HandlerTest, BuildingTypesNameTheirScriptClass) {
    EXPECT_STREQ(model_binding::buildingScriptClass(Building::btTitanMine), "TitanMine");
    EXPECT_STREQ(model_binding::buildingScriptClass(Building::btTitanMine_am), "TitanMine");
    EXPECT_STREQ(model_binding::buildingScriptClass(Building::btPlasmaTower_am), "PlasmaTower");
    EXPECT_STREQ(model_binding::buildingScriptClass(Building::btHeroPad), "HeroPad");
    EXPECT_EQ(model_binding::buildingScriptClass(Building::btScienceFacility), nullptr);
    EXPECT_EQ(model_binding::buildingScriptClass(Building::btExperimentalLab), nullptr);
    EXPECT_EQ(model_binding::buildingScriptClass(36), nullptr);
}

}  // namespace
}  // namespace handler_test
