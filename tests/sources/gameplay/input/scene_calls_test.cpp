// Every question and notice that the program gives a scene object's table, each answered by a script that ends
// the object asked, the object the caller holds, or a sibling: nothing ended is touched again, nothing ended stays
// in the queue, the grid or the selection, the answer of an ended object counts as "no", and the map still steps
// and takes taps.
//
// The rows are the calls found by
//   grep -rn "askScript(\|callScript(\|getInside(\|callLuaObjProc(\|callLuaObjFunc<" sources/gameplay sources/tools
// on scene objects (the table of a GameLuaObject, not a battle logic's), plus the script global that makes the
// table (LuaCreateGameObject) and the model binding's "setAPI".

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "sources/gameplay/game/game.h"
#include "sources/gameplay/update_logic/model_binding.h"
#include "tests/sources/gameplay/input/input_rig.h"

namespace input_test {
namespace {

// `endObjects` ends the named objects once each; `ending` makes a method that does so and then answers.
constexpr const char* kEndingPrelude = R"lua(
function endObjects(names)
  for _, name in ipairs(names) do
    local t = objects[name]
    if t and rawget(t, "object") and not rawget(t, "ended") then
      t.ended = true
      t.object:removeSelf()
    end
  end
end
function ending(names, answer)
  return function(me, ...)
    heard[#heard + 1] = me.name .. " ended " .. table.concat(names, ",")
    endObjects(names)
    return answer
  end
end
)lua";

constexpr int32_t kEvent = 201;

class SceneCallsTest : public InputRig {
public:
    // What the rows drive.
    void tapCell(const Vec2& cell) { tapAt(screenOf(cell)); }
    void doubleTapCell(const Vec2& cell) {
        tapAt(screenOf(cell));
        mClock.advanceMs(100);
        tapAt(screenOf(cell));
    }
    void dragFrom(const Vec2& cell) {
        const Vec2 start = screenOf(cell);
        down(start);
        move(start + Vec2(60.0f, 0.0f));
        up(start + Vec2(60.0f, 0.0f));
    }
    void loadOwnBase() { load(star_base_test::builder::answerForMode(gameAPI::modeOwn)); }

protected:
    void SetUp() override {
        InputRig::SetUp();
        ASSERT_TRUE(run(kEndingPrelude));
    }

    // A fresh map with the asked object `a` (size 3 at (20, 20)) and the sibling `b` (size 3 at (40, 40)).
    void freshScene() {
        freshMap();
        run("objects = {}");
        mA = object("a", Vec2(20.0f, 20.0f), 3);
        mB = object("b", Vec2(40.0f, 40.0f), 3);
        for (const char* answered : {"getInside", "singleTapped", "canDrag", "isBuilding", "isWall"})
            answer("a", answered, "true");
        mA->regEvent(kEvent);
        mB->regEvent(kEvent);
        mClock.advanceMs(1000);
        heard();
    }

    // The method of the object ends the victims and answers.
    void endIn(const std::string& name, const std::string& method, const std::vector<std::string>& victims,
               const std::string& answerText) {
        std::string list = "{";
        for (const std::string& victim : victims) list += "'" + victim + "',";
        list += "}";
        ASSERT_TRUE(run("rawset(objects['" + name + "'], '" + method + "', ending(" + list + ", " + answerText + "))"));
    }

    static std::set<const GameLuaObject*> liveObjects() {
        std::set<const GameLuaObject*> live;
        int32_t count = 0;
        GameLuaObject* const* objects = map::getSceneObjects(count);
        for (int32_t i = 0; i < count; ++i) live.insert(objects[i]);
        return live;
    }

    // Nothing ended is listed, filed in a cell or selected; what was not ended is still there.
    void expectConsistent(const std::vector<const GameLuaObject*>& ended, const std::vector<const GameLuaObject*>& kept) {
        const std::set<const GameLuaObject*> live = liveObjects();
        for (const GameLuaObject* object : ended) {
            EXPECT_EQ(live.count(object), 0u) << "an ended object stays in the queue";
            EXPECT_TRUE(object->isEnding());
        }
        for (const GameLuaObject* object : kept) EXPECT_EQ(live.count(object), 1u) << "a kept object left";
        for (int32_t col = 0; col < pathFinder::getColumns(); ++col) {
            for (int32_t row = 0; row < pathFinder::getRows(); ++row) {
                const GameLuaObject* filed = pathFinder::getObjectAt(col, row);
                if (filed) EXPECT_EQ(live.count(filed), 1u) << "cell " << col << "," << row << " keeps an ended object";
            }
        }
        const GameLuaObject* selectedObject = input_manager::getSelectedObject();
        if (selectedObject) EXPECT_EQ(live.count(selectedObject), 1u);
    }

    // The map steps, frees what ended, and a new object takes a tap.
    void expectStepsAndTakesTaps() {
        step(0.1f);
        graveyard::sweep();
        EXPECT_EQ(graveyard::buried(), 0u);
        object("probe", Vec2(60.0f, 60.0f), 1);
        answer("probe", "getInside", "true");
        heard();
        mClock.advanceMs(1000);
        tapAt(screenOf(Vec2(60.0f, 60.0f)));
        const std::vector<std::string> lines = heard();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "probe singleTapped"), lines.end());
        input_manager::selectObject(nullptr);
        // Without a renderer the border has no sprites to show; nothing else may be raised.
        for (const std::string& text : asserts.take())
            EXPECT_EQ(text, "gSprites[kFill].wasGiven() && gSprites[kOutline].wasGiven()");
    }

    GameLuaObject* mA = nullptr;
    GameLuaObject* mB = nullptr;
};

struct Row {
    const char* call;    // where the program calls
    const char* method;  // the table's method that ends objects
    const char* answer;  // what it answers after ending them
    // Drives the call; answers false when the call's own result shows the ended object was not taken as given.
    std::function<bool(SceneCallsTest&, GameLuaObject* a)> drive;
};

TEST_F(SceneCallsTest, EveryCallToASceneObjectsTableToleratesEndingObjects) {
    const Vec2 cornerA(19.0f, 19.0f);
    const Row rows[] = {
        {"GameLuaObject::onEvent", "onEvent", "nil", [](SceneCallsTest&, GameLuaObject*) {
             event::fire(kEvent, nullptr);
             return true;
         }},
        {"GameLuaObject::onGameSpriteFinish", "onGameSpriteFinish", "nil", [](SceneCallsTest&, GameLuaObject* a) {
             a->onGameSpriteFinish(nullptr);
             return true;
         }},
        {"GameLuaObject::removeSelf destroy", "destroy", "nil", [](SceneCallsTest&, GameLuaObject* a) {
             a->removeSelf();
             return true;
         }},
        {"GameLuaObject::setSize", "setSize", "nil", [](SceneCallsTest&, GameLuaObject* a) {
             a->setSize(3);
             return true;
         }},
        {"GameLuaObject::setPosFromCenter", "setPosFromCenter", "nil", [](SceneCallsTest&, GameLuaObject* a) {
             a->setPosFromCenter(Vec2(20.0f, 20.0f));
             return true;
         }},
        {"GameLuaObject::setPosition", "setPosition", "nil", [](SceneCallsTest&, GameLuaObject* a) {
             a->setPosition(a->getPosition());
             return true;
         }},
        {"input_manager::selectObject setSelected", "setSelected", "nil", [](SceneCallsTest&, GameLuaObject* a) {
             input_manager::selectObject(a);
             return true;
         }},
        {"input_manager objectAt getInside", "getInside", "true", [](SceneCallsTest& t, GameLuaObject*) {
             t.tapCell(Vec2(20.0f, 20.0f));
             return true;
         }},
        {"input_manager tap singleTapped", "singleTapped", "true", [](SceneCallsTest& t, GameLuaObject*) {
             t.tapCell(Vec2(20.0f, 20.0f));
             return true;
         }},
        {"input_manager tap doubleTapped", "doubleTapped", "true", [](SceneCallsTest& t, GameLuaObject*) {
             t.doubleTapCell(Vec2(20.0f, 20.0f));
             return true;
         }},
        {"input_manager canDragSelected getInside", "getInside", "true", [](SceneCallsTest& t, GameLuaObject* a) {
             input_manager::selectObject(a);
             t.dragFrom(Vec2(20.0f, 20.0f));
             return true;
         }},
        {"input_manager canDragSelected canDrag", "canDrag", "true", [](SceneCallsTest& t, GameLuaObject* a) {
             input_manager::selectObject(a);
             t.dragFrom(Vec2(20.0f, 20.0f));
             return true;
         }},
        {"input_manager onUntouch isProxy", "isProxy", "false", [](SceneCallsTest& t, GameLuaObject* a) {
             input_manager::selectObject(a);
             t.tapCell(Vec2(70.0f, 70.0f));
             return true;
         }},
        {"input_manager::selectObject canDrag", "canDrag", "true", [](SceneCallsTest&, GameLuaObject* a) {
             input_manager::selectObject(a);
             input_manager::selectObject(nullptr);
             return true;
         }},
        {"input_manager::selectObject canEstablishHere", "canEstablishHere", "false",
         [](SceneCallsTest&, GameLuaObject* a) {
             input_manager::selectObject(a);
             a->getGamePosition()->setPosFromCenter(Vec2(30.0f, 30.0f));
             input_manager::selectObject(nullptr);
             return true;
         }},
        {"input_manager::selectObject establishHere", "establishHere", "nil", [](SceneCallsTest& t, GameLuaObject* a) {
             t.loadOwnBase();
             input_manager::selectObject(a);
             input_manager::selectObject(nullptr);
             return true;
         }},
        {"map::fillCellsWithObject isWalkable", "isWalkable", "true", [cornerA](SceneCallsTest&, GameLuaObject* a) {
             map::fillCellsWithObject(cornerA, 2, a);
             return true;
         }},
        {"pathFinder::findClosestWallOnAttackLines isWall", "isWall", "true",
         [cornerA](SceneCallsTest&, GameLuaObject* a) {
             map::fillCellsWithWeight(cornerA, 3, 1, a);
             const int32_t ref = pathFinder::findClosestWallOnAttackLines(Vec2(10.0f, 19.0f), false, false, false, true);
             // A wall that ended while it answered is no wall.
             return !a->isEnding() || ref == -1;
         }},
        {"starbase_border::recreate isHidden", "isHidden", "false", [](SceneCallsTest&, GameLuaObject*) {
             starbase_border::recreate();
             return true;
         }},
        {"starbase_border::recreate isBuilding", "isBuilding", "true", [](SceneCallsTest&, GameLuaObject*) {
             starbase_border::recreate();
             return true;
         }},
        {"game::setupLuaMapObject setupWithAPI", "setupWithAPI", "nil", [](SceneCallsTest&, GameLuaObject* a) {
             const bool placed = game::setupLuaMapObject(a, "a", 30.0f, 30.0f, 3);
             return placed != a->isEnding();
         }},
        {"game::setupLuaMapObject establishHere", "establishHere", "nil", [](SceneCallsTest&, GameLuaObject* a) {
             const bool placed = game::setupLuaMapObject(a, "a", 30.0f, 30.0f, 3);
             return placed != a->isEnding();
         }},
        {"model_binding::setupModelAPI setAPI", "setAPI", "nil", [](SceneCallsTest&, GameLuaObject* a) {
             model_binding::setupModelAPI(a, nullptr, "Garbage");
             return true;
         }},
    };
    // The object asked is the one its caller holds; the sibling is held by no frame.
    const std::vector<std::vector<std::string>> variants = {{"a"}, {"b"}, {"a", "b"}};
    for (const Row& row : rows) {
        for (const std::vector<std::string>& victims : variants) {
            std::string names;
            for (const std::string& v : victims) names += v + " ";
            SCOPED_TRACE(std::string(row.call) + " ends " + names);
            freshScene();
            endIn("a", row.method, victims, row.answer);
            GameLuaObject* a = mA;
            GameLuaObject* b = mB;
            EXPECT_TRUE(row.drive(*this, a)) << "an ended object was taken as placed or as a wall";
            const std::vector<std::string> lines = heard();
            EXPECT_NE(std::find(lines.begin(), lines.end(), "a ended " + std::string(
                                                                   victims.size() == 1 ? victims[0] : "a,b")),
                      lines.end())
                << "the call was not made";
            std::vector<const GameLuaObject*> ended;
            std::vector<const GameLuaObject*> kept;
            for (GameLuaObject* object : {a, b}) {
                const bool victim = std::find(victims.begin(), victims.end(), object == a ? "a" : "b") != victims.end();
                const bool destroyed = std::string(row.method) == "destroy" && object == a;
                (victim || destroyed ? ended : kept).push_back(object);
            }
            expectConsistent(ended, kept);
            input_manager::selectObject(nullptr);
            expectStepsAndTakesTaps();
        }
    }
}

// The script global that makes an object's table may end the new object or another: the new one is then no
// object at all.
TEST_F(SceneCallsTest, AnObjectEndedWhileItsTableIsMadeIsNoObject) {
    for (const char* victim : {"c", "b"}) {
        SCOPED_TRACE(victim);
        freshScene();
        ASSERT_TRUE(run(std::string(R"(
            originalCreate = LuaCreateGameObject
            local make = LuaCreateGameObject
            function LuaCreateGameObject(name, object)
              local t = make(name, object)
              if name == 'c' then endObjects({')") + victim + R"('}) end
              return t
            end
        )"));
        GameLuaObject* made = map::createGameObject("c");
        ASSERT_TRUE(run("LuaCreateGameObject = originalCreate"));
        if (std::string(victim) == "c") {
            EXPECT_EQ(made, nullptr);
            expectConsistent({}, {mA});
        } else {
            EXPECT_NE(made, nullptr);
            expectConsistent({mB}, {mA, made});
        }
        expectStepsAndTakesTaps();
    }
}

}  // namespace
}  // namespace input_test
