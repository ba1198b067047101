// Scene objects in a real script state: the fixed battle step, the end of an object by its logic, by itself
// and from its own callbacks, events, positions and handles that outlive their objects.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "tests/sources/gameplay/scene_rig.h"

namespace scene_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class SceneObjectTest : public SceneRig {};

struct StepCase {
    float dt;
    std::vector<std::string> steps;
};

TEST_F(SceneObjectTest, AnUpdateRunsFixedStepsAndOneRemainder) {
    const std::string third = "0.033333335";
    const std::vector<StepCase> cases = {
        {0.02f, {"0.020000000"}},
        // 0.1 is three fixed steps; in floats the remainder comes out a few billionths below zero: clamped.
        {0.1f, {third, third, third, "0.000000000"}},
        {0.25f, {third, third, third, third, third, third, third, "0.016666651"}},
    };
    ASSERT_TRUE(run("unit = createGameObject('unit') unit:createScriptedLogic()"));
    GameLuaObject* object = sceneObject(0);
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.dt);
        EXPECT_TRUE(object->update(c.dt));
        std::vector<std::string> expected;
        for (const std::string& step : c.steps) expected.push_back("unit step " + step);
        EXPECT_THAT(heard(), ElementsAreArray(expected));
    }
}

TEST_F(SceneObjectTest, ALogicAnsweringFalseEndsItsObjectOnce) {
    ASSERT_TRUE(run(R"(
        calls = 0
        function onStep(t, dt) calls = calls + 1 return calls < 2 end
        unit = createGameObject('unit')
        unit:createScriptedLogic()
        position = unit:getGamePosition()
    )"));
    ASSERT_EQ(sceneObjectCount(), 1);
    vary::update(0.2f);  // six fixed steps are due; the second ends the object
    EXPECT_EQ(eval("calls"), "2");
    EXPECT_THAT(heard(), ElementsAre("unit destroy"));
    EXPECT_EQ(sceneObjectCount(), 0);
    // Handles to the object and its position answer nothing now.
    logCapture.start();
    EXPECT_EQ(eval("unit:getSize()"), "nil");
    EXPECT_EQ(eval("position:getRadius()"), "nil");
    vary::update(0.2f);
    EXPECT_EQ(eval("calls"), "2");
    EXPECT_THAT(heard(), ElementsAre());
}

TEST_F(SceneObjectTest, AnObjectRemovedFromItsOwnCallbacksEndsAtOnce) {
    ASSERT_TRUE(run(R"(
        steps = 0
        function onStep(t, dt)
          steps = steps + 1
          t.object:removeSelf()
          replaced = t.object:createScriptedLogic()  -- an ended object takes no new logic
          return true
        end
        unit = createGameObject('unit')
        unit:createScriptedLogic()
        other = createGameObject('other')
    )"));
    logCapture.start();
    vary::update(0.2f);  // the first of six fixed steps ends the object; no further step is made
    EXPECT_THAT(heard(), ElementsAre("unit destroy"));
    EXPECT_EQ(eval("steps"), "1");
    EXPECT_EQ(eval("replaced"), "nil");
    EXPECT_EQ(sceneObjectCount(), 1);
    ASSERT_TRUE(run(R"(
        local t = other:getLuaObj()
        function t:onEvent(n) self.object:removeSelf() self.object:regEvent(n) end
        other:regEvent(201)
    )"));
    event::fire(201, nullptr);
    EXPECT_THAT(heard(), ElementsAre("other destroy"));
    EXPECT_EQ(sceneObjectCount(), 0);
}

TEST_F(SceneObjectTest, EventsReachOnlyLiveSubscriptionsByTheirLowByte) {
    ASSERT_TRUE(run(R"(
        a = createGameObject('a')
        a:regEvent(256)   -- event 0
        a:regEvent(-1)    -- event 255
        a:regEvent(77)
        a:unregEvent(77)
    )"));
    event::fire(0, nullptr);
    event::fire(255, nullptr);
    event::fire(77, nullptr);
    EXPECT_THAT(heard(), ElementsAre("a onEvent 0", "a onEvent 255"));
    // An object that ends while subscribed hears nothing more.
    ASSERT_TRUE(run("a:removeSelf()"));
    event::fire(0, nullptr);
    event::fire(255, nullptr);
    EXPECT_THAT(heard(), ElementsAre("a destroy"));
}

TEST_F(SceneObjectTest, ThePositionGivesCornerCentreRadiusAndDepth) {
    ASSERT_TRUE(run(R"(
        big = createGameObject('big'):getGamePosition()
        big:setSize(3) big:setPosFromCenter(Vec2(10, 10))
        pair = createGameObject('pair'):getGamePosition()
        pair:setSize(2) pair:setPosition(Vec2(4, 4))
        one = createGameObject('one')
        one:getGamePosition():setPosFromCenter(Vec2(0, 0))
    )"));
    EXPECT_EQ(eval("big:getPosition().x .. ',' .. big:getPosition().y"), "9,9");
    EXPECT_EQ(eval("big:getRadius()"), "1.5");
    EXPECT_EQ(eval("pair:getCenterPosition().x .. ',' .. pair:getCenterPosition().y"), "4.5,4.5");
    EXPECT_EQ(eval("pair:getRadius()"), "1");
    EXPECT_EQ(eval("one:getZ()"), "2784");
    EXPECT_EQ(eval("one:getPosition().x .. ',' .. one:getCenterPosition().x"), "0,0");
    // The object's setters only ask its table, which moves it through the position.
    ASSERT_TRUE(run("one:setSize(3) one:setPosition(Vec2(9, 9))"));
    EXPECT_EQ(eval("one:getCenterPosition().x"), "10");
    // A call through the class table has no object.
    EXPECT_EQ(eval("GamePosition.getSize(GamePosition)"), "nil");
}

// The objects a script makes come from its share of the objects' queue: past it createGameObject answers nil with one
// logged line and no assertion; the engine's own objects still find room up to the queue's capacity, and the full
// queue refuses object 1025.
TEST_F(SceneObjectTest, AScriptsObjectsComeFromItsShareAndTheFullQueueRefusesObject1025) {
    const uint32_t places = GameLuaObject::scriptShare().getPlaces();
    const std::string log = support::logOf([this] {
        run("made = 0 for i = 1, 2000 do if not createGameObject('o' .. i) then break end made = i end");
    });
    EXPECT_EQ(eval("made"), std::to_string(places));
    EXPECT_THAT(log, ::testing::HasSubstr("createGameObject refused: the scripts hold their share of " +
                                          std::to_string(places) + " scene objects"));
    EXPECT_TRUE(asserts.take().empty());
    for (int32_t i = sceneObjectCount(); i < 1024; ++i) ASSERT_NE(map::createGameObject("engine"), nullptr) << i;
    EXPECT_EQ(map::createGameObject("extra"), nullptr);
    EXPECT_THAT(asserts.take(), ElementsAre("res"));
    EXPECT_THAT(heard().back(), "extra destroy");
    EXPECT_EQ(sceneObjectCount(), 1024);
}

TEST_F(SceneObjectTest, TheLuaObjectIsTheTableAndQuestionsWantBooleans) {
    ASSERT_TRUE(run(R"(
        w = createGameObject('w')
        t = w:getLuaObj()
        function t:canDrag() return 1 end
        function t:isProxy() return true end
    )"));
    EXPECT_EQ(eval("w:getLuaObj() == t"), "true");
    GameLuaObject* object = sceneObject(0);
    EXPECT_TRUE(object->askScript("isProxy"));
    EXPECT_FALSE(object->askScript("canDrag"));  // a number is no answer
    logCapture.start();
    EXPECT_FALSE(object->askScript("singleTapped"));  // missing
    EXPECT_THAT(logCapture.take(), ::testing::HasSubstr("callLuaObjFunc error"));
}

// The object's table is the script's: its __index runs inside the protected call, so an error is logged and the
// answer is false.
TEST_F(SceneObjectTest, QuestionsReachTheTablesIndexOnlyInsideAProtectedCall) {
    ASSERT_TRUE(run(R"(
        w = createGameObject('w')
        setmetatable(w:getLuaObj(), {__index = function(_, key) error('no ' .. key) end})
    )"));
    GameLuaObject* object = sceneObject(0);
    logCapture.start();
    EXPECT_FALSE(object->askScript("isProxy"));
    EXPECT_FALSE(object->getInside(Vec2(1, 1)));
    const std::string log = logCapture.take();
    EXPECT_THAT(log, ::testing::HasSubstr("no isProxy"));
    EXPECT_THAT(log, ::testing::HasSubstr("no getInside"));
}

}  // namespace
}  // namespace scene_test
