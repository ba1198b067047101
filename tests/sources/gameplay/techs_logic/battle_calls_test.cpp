// The battle logics' calls to their tables and to the scripts' battle functions, each answered by a script that
// ends the object asked, the object the caller holds (a unit walked, a target, a path) or a sibling: nothing ended
// is written to or stays listed, every walk skips what ended, and the battle still steps.
//
// The rows are the calls found by
//   grep -rn "callLuaObjProc(\|callLuaObjFunc<\|callLuaProc(\|callLuaFunc<" sources/gameplay/update_logic
//     sources/gameplay/towers_logic sources/gameplay/techs_logic sources/gameplay/attack sources/gameplay/effects
// (70 call sites, each one row or more; a site that asks for one method in several ways has a row per way).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/attack/AttackListener.h"
#include "sources/gameplay/input/input_manager.h"
#include "sources/gameplay/techs_logic/AirStrikeUpdateLogic.h"
#include "sources/gameplay/techs_logic/FuryUpdateLogic.h"
#include "sources/gameplay/techs_logic/KineticArmorUpdateLogic.h"
#include "sources/gameplay/techs_logic/NanoHealUpdateLogic.h"
#include "sources/gameplay/techs_logic/TeleportUpdateLogic.h"
#include "sources/gameplay/towers_logic/AntiAirUpdateLogic.h"
#include "sources/gameplay/towers_logic/GatlingUpdateLogic.h"
#include "sources/gameplay/towers_logic/MultiRocketUpdateLogic.h"
#include "sources/gameplay/towers_logic/PlasmaUpdateLogic.h"
#include "sources/gameplay/towers_logic/RocketLauncherUpdateLogic.h"
#include "sources/gameplay/towers_logic/TeslaUpdateLogic.h"
#include "sources/gameplay/update_logic/DronUpdateLogic.h"
#include "sources/gameplay/update_logic/HeroAbility.h"
#include "sources/gameplay/update_logic/TimedEventsUpdater.h"
#include "tests/sources/gameplay/techs_logic/tech_rig.h"

namespace {

using battle_test::TechRig;
using namespace techs_logic;

// `endObjects` ends the named objects once each ("path:<name>" destroys that unit's path); `ending` makes a
// method that does so and then answers. `makeWalker` gives the named object a logic of the kind over a path made
// by the script.
constexpr const char* kEndingPrelude = R"lua(
paths = {}
function endObjects(names)
  for _, name in ipairs(names) do
    local path = name:match("^path:(.*)$")
    if path then
      if paths[path] then paths[path]:destroy() paths[path] = nil end
    else
      local t = objects[name]
      if t and rawget(t, "object") and not rawget(t, "ended") then t.ended = true t.object:removeSelf() end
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
function endingGlobal(fname, names)
  local original = _G[fname]
  _G[fname] = function(...)
    heard[#heard + 1] = fname .. " ended " .. table.concat(names, ",")
    endObjects(names)
    if original then return original(...) end
  end
  return original
end
function techDebug_inflictDamageToBuildingByUID(uid, amount) end
function makeWalker(kind, name, x, y)
  local o = objects[name].object
  paths[name] = createPath(Vec2(x, y), 1, 1, pathFinder.kDefaulWalker, o)
  return o["create" .. kind .. "UpdateLogic"](o, paths[name])
end
)lua";

// The rows drive this fixture from lambdas that hold a plain BattleCallsTest reference, so
// whatever they touch has to be public here. That is why two members of the base rig are
// re-exported and why makeTech, makeGatling, script and setAnswer merely forward to the rig. A row
// builds its scene through these helpers, makes the call under test, and leaves the checks to the
// protected helpers, which the test body runs after each scene.
class BattleCallsTest : public TechRig {
public:
    using battle_test::BattleRig::objectOf;
    using battle_test::BattleRig::step;
    // A unit (or hero or drone) of the kind whose path the script made; enemy attackers answer their type 0.
    template <class Logic = UnitUpdateLogic>
    Logic* walker(const std::string& kind, const std::string& name, const Vec2& cell, int32_t uid) {
        // The object is made before its path and its logic, because makeWalker looks it up as
        // objects[name] and hands it both to createPath and to the logic's factory. The default
        // answers are set here too, so a row that needs another unit type has to call setAnswer
        // after walker, not before.
        GameLuaObject* made = object(name, cell);
        answer(name, "getUnitCType", "0");
        answer(name, "getPriorityBuildingGroup", "0");
        // The kind is spliced into a method name, so 'Hero' calls createHeroUpdateLogic on the
        // object. The script keeps the path in paths[name], which is what lets a victim called
        // 'path:h' destroy it later while the logic still refers to it.
        EXPECT_TRUE(run("makeWalker('" + kind + "', '" + name + "', " + std::to_string(cell.x) + ", " +
                        std::to_string(cell.y) + ")"));
        // The cast fails when the script attached no logic, or one that is not a Logic, for
        // instance a plain unit asked for as a hero. The failure is recorded and null is returned,
        // since the two setters below would otherwise dereference it. Most rows use the result
        // directly, so kind and template argument must agree.
        auto* logic = dynamic_cast<Logic*>(made->getUpdateLogic());
        EXPECT_NE(logic, nullptr);
        if (!logic) return nullptr;
        logic->setIsEnemy(true);
        logic->setUID(uid);
        return logic;
    }
    template <class T>
    T* makeTech(const std::string& kind, const std::string& name, const Vec2& cell, int32_t level = 0) {
        return tech<T>(kind, name, cell, level);
    }
    // A tower of the kind facing the unit `u`, stepped until it has fired a few times.
    template <class T>
    T* fightingTower(T* (*create)(GameLuaObject*), const std::function<void(T*)>& setUp = nullptr) {
        // The tower is called 't', which is the name the rows must give as their subject. It
        // stands five cells west of the unit `u` at (25, 20), so that unit has to exist before
        // this call if the tower is to find it in the updates below.
        T* made = tower(create, "t", Vec2(20.0f, 20.0f));
        if (setUp) setUp(made);
        // Forty updates of 0.05 s make a fight of 2 s, so delays given in setUp must be well below
        // that for several shots to fit. The tower may be ended by a script inside any update, so
        // the loop asks hasEnded() before the next one. The pointer is returned even then.
        for (int32_t i = 0; i < 40 && !made->hasEnded(); ++i) made->update(0.05f);
        return made;
    }
    // Puts the tower through the preparing state into the ready one before its first update, so
    // the shooting rows start with a tower that can fire. The prepareForAttack row leaves this
    // set-up out, because there the preparation itself is the call to be heard.
    static void readyMultiRocket(towers_logic::MultiRocketUpdateLogic* tower) {
        tower->setTimeToTarget(0.05f);
        tower->setPrepareForAttackState(towers_logic::MultiRocketUpdateLogic::preparePreparing);
        tower->setPrepareForAttackState(towers_logic::MultiRocketUpdateLogic::prepareReady);
    }
    towers_logic::GatlingUpdateLogic* makeGatling(const std::string& name, const Vec2& cell) {
        return gatling(name, cell);
    }
    BuildingUpdateLogic* makeBuilding(const std::string& name, const Vec2& cell) {
        return update_logic_export::createBuildingUpdateLogic(object(name, cell));
    }
    // A hero whose ability of the type starts at its first step.
    HeroUpdateLogic* abilityHero(HeroAbility::AbilityType type) {
        // The factor common to the ability rows is that nothing has started yet when this returns:
        // replayAbility has accepted the ability, and the row's own update(0.02f) makes the
        // onStartAbility call. A false answer is reported here rather than surfacing later as a
        // call that was never made.
        auto* h = walker<HeroUpdateLogic>("Hero", "h", Vec2(24.0f, 20.0f), -1001);
        EXPECT_TRUE(h->replayAbility(static_cast<uint32_t>(type), 0.0f, 1.0f, 0.0f));
        return h;
    }
    // The same hero on a replay base; the attack base is back in battle afterwards.
    HeroUpdateLogic* replayAbilityHero(HeroAbility::AbilityType type) {
        // The replay base has to be loaded before the hero is made, and the attack base comes back
        // once the hero has its ability. The row then asserts isReplay() on the hero, so it relies
        // on the hero staying a replay hero after the base was changed under it.
        load(star_base_test::builder::answerForMode(gameAPI::modeReplay));
        HeroUpdateLogic* h = abilityHero(type);
        battleBase();
        return h;
    }
    // A hero that walks east from (24, 20) over the cells of the weights (25, 26 ...): a weight above 1 is a wall.
    HeroUpdateLogic* heroOverWalls(const std::vector<float>& weights) {
        auto* h = walker<HeroUpdateLogic>("Hero", "h", Vec2(24.0f, 20.0f), -1001);
        // The route is asked for while the cells are still open, and the weights are raised
        // afterwards. Set the other way round, the search could lead the hero around the walls and
        // no portal would be needed. With weights {5, 1}, cell (25, 20) becomes a wall and (26,
        // 20) stays open, so the hero enters a wall and then leaves it.
        h->getPath()->gotoPos(Vec2(29.0f, 20.0f));
        for (size_t i = 0; i < weights.size(); ++i) pathFinder::setWeight(25 + static_cast<int32_t>(i), 20, weights[i]);
        return h;
    }
    // Steps the unit alone until its path is done or it ended.
    static void walkToEnd(UnitUpdateLogic* u) {
        // The path is read again in each round because a script may destroy it during update,
        // after which getPath() is null and the walk is over. The order of the tests matters for
        // the same reason: isFinished() is reached with a live unit and a path that exists. The
        // limit of 200 rounds, 20 s of walking, keeps a unit that never arrives from hanging the
        // test.
        for (int32_t i = 0; i < 200 && !u->hasEnded() && u->getPath() && !u->getPath()->isFinished(); ++i)
            u->update(0.1f);
    }
    // The tower's sprites made on a rig without frames: only the missing frames are asserted.
    void spritesWithoutFrames(towers_logic::TowerLogicBase* tower) {
        tower->createSprites();
        // Taking the assertions here removes them from the collector, so the check at the end of
        // the row does not report the expected ones again. Each is still compared with the one
        // expected name, so an assertion raised for another reason while the sprites are made
        // fails the row.
        for (const std::string& raised : asserts.take())
            EXPECT_NE(raised.find("mSpriteFrameStorageIds"), std::string::npos) << raised;
    }
    // The attack's armies that the replay listener's records name (group 0 of the attackers and technologies).
    static void replayArmies() {
        // The listener calls in the rows pass group index 0 for both the unit and the technology,
        // so both groups must be in the attack before AttackListener looks them up. The unit group
        // holds five marines.
        gameAPI::AttackInfo& attack = gameAPI::profile::getStarBase()->getAttackInfo();
        EXPECT_TRUE(attack.addUnitGroup(0, units::utMarine, 1, 5, -1));
        EXPECT_TRUE(attack.addTechGroup(0, techs::ttFury, 1, 2));
    }
    // The building id 11 is reused on purpose: rows that strike a building give their own scene
    // building the same id through setBuildingUID(11), so that the scene object and the entry in
    // the base are one building to code that looks it up by id.
    void battleBase() { techBase({{gameAPI::Building::btTitanMine, 11, 40, 40}}); }
    void script(const std::string& code) { EXPECT_TRUE(run(code)); }
    void setAnswer(const std::string& name, const std::string& method, const std::string& value) {
        answer(name, method, value);
    }
    GameLuaObject* sceneObject(const std::string& name) { return object(name, Vec2(30.0f, 30.0f)); }

protected:
    // The order matters. The rig's own set-up provides the script state that the prelude is run
    // in, and the scripts' object factory is saved before a row replaces it. The base is loaded
    // once here; freshBattle does not reload it, so changes a row makes to the base or its attack
    // carry over to the next scene unless the row undoes them.
    void SetUp() override {
        TechRig::SetUp();
        ASSERT_TRUE(run(kEndingPrelude));
        ASSERT_TRUE(run("originalCreate = LuaCreateGameObject"));
        battleBase();
    }

    // The method of the named object's table ends the victims and answers.
    void endIn(const std::string& name, const std::string& method, const std::vector<std::string>& victims,
               const std::string& answerText) {
        std::string list = "{";
        for (const std::string& victim : victims) list += "'" + victim + "',";
        list += "}";
        ASSERT_TRUE(run("rawset(objects['" + name + "'], '" + method + "', ending(" + list + ", " + answerText + "))"));
    }

    // Every list holds only logics that have not ended, and as many units as scene objects with a unit logic.
    static void expectListsConsistent() {
        // The number of units is checked against the scene itself, which catches both kinds of
        // slip: an ended unit that is still listed makes the list too long, and a living unit
        // dropped along with an ended neighbour makes it too short. The loops over the lists alone
        // would miss the second.
        int32_t count = 0;
        GameLuaObject* const* objects = map::getSceneObjects(count);
        int32_t unitObjects = 0;
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_FALSE(objects[i]->isEnding());
            // Heroes and drones count here as well, because their logics are unit logics. Objects
            // with no logic, or with a tower's or building's, give null and are passed over. A
            // unit logic that is not listed is left out of the count too, so it does not upset the
            // comparison.
            const auto* unit = dynamic_cast<UnitUpdateLogic*>(objects[i]->getUpdateLogic());
            if (unit && unit->isListed()) ++unitObjects;
        }
        EXPECT_EQ(UnitUpdateLogic::getNumUnits(), unitObjects);
        for (const UnitUpdateLogic* unit : UnitUpdateLogic::units()) EXPECT_FALSE(unit->hasEnded());
        for (const HeroUpdateLogic* hero : HeroUpdateLogic::heroes()) EXPECT_FALSE(hero->hasEnded());
        for (const BuildingUpdateLogic* building : BuildingUpdateLogic::buildings()) EXPECT_FALSE(building->hasEnded());
        for (const auto* tower : towers_logic::TowerLogicBase::towers()) EXPECT_FALSE(tower->hasEnded());
        for (const TechUpdateLogic* tech : TechUpdateLogic::techs()) EXPECT_FALSE(tech->hasEnded());
    }

    // The battle steps, frees what ended, and a new unit steps and hears its buffs.
    void expectBattleGoesOn() {
        // The steps come before the sweep, so the battle first runs with the ended objects still
        // in memory, where a stale entry in a list would be walked. The sweep then frees them, and
        // a count of zero shows that nothing is left waiting.
        for (int32_t i = 0; i < 3; ++i) step(0.1f);
        graveyard::sweep();
        EXPECT_EQ(graveyard::buried(), 0u);
        // The newcomer is placed at (50, 50), far from the scenes around (20, 20) to (30, 30), so
        // what is left of them has little chance to touch it. It steps once after the sweep, when
        // ended objects are really gone, and exactly one onAddBuff must be heard: none would mean
        // its table is no longer reached, two that it is asked twice.
        UnitUpdateLogic* fresh = walker("Unit", "fresh", Vec2(50.0f, 50.0f), 900);
        heard();
        step(0.1f);
        ASSERT_NE(fresh, nullptr);
        fresh->addBuff(1, 1.0f, 1.0f);
        EXPECT_EQ(heardOf("fresh onAddBuff").size(), 1u);
    }

    // Gives each scene an empty battle, in an order that follows ownership: closing the map ends
    // its objects, the sweep frees them, and then the path finder they may still refer to goes. It
    // is made anew because some rows raise cell weights or close cells. Emptying the script tables
    // lets the next scene use the names `u`, `x` and 'path:u' again, and clearing what was heard
    // keeps an earlier call from passing for a new one.
    void freshBattle() {
        map::shutdown();
        graveyard::sweep();
        pathFinder::shutdown();
        map::init();
        pathFinder::init(map::kMapCells, map::kMapCells);
        run("objects = {} paths = {}");
        heard();
    }
};

// One row is one call site reached in one way. It is run two or three times by the loop below,
// with a different victim each time, so its drive must build everything it needs and must cope
// with any of those victims being ended half-way through.
struct Row {
    const char* call;     // where the program calls
    const char* subject;  // whose table hears the call
    const char* method;
    // This is script source, pasted unquoted into a Lua table, so "3" becomes a number, "true" a
    // boolean and "nil" no answer at all. Rows with `global` set do not use it: the wrapped
    // function returns what the original function returns.
    const char* answer;
    // The name is passed to endObjects unchanged, so it can be a scene object such as `u` or a
    // path such as 'path:u'. An empty text means two runs of the row instead of three.
    const char* held;  // what the calling frame holds besides the subject ("" for nothing more)
    // Makes the scene (the sibling `x` is a unit made by the test) and drives the call.
    std::function<void(BattleCallsTest&)> drive;
    // With this set, `method` names a function in _G, and the subject is merely one of the
    // victims. Its own table is left alone.
    bool global = false;  // a script global (the method) that the scripts answer for the subject
};

// Each scene goes through the same stages: a fresh battle, the sibling `x`, a script trap on the
// named method or function, the row's drive, the removal of the trap, and then the checks. The
// trap has to be hit for the scene to pass, so a call that moved or disappeared shows up as a
// failure rather than as a silent success.
TEST_F(BattleCallsTest, EveryBattleCallToleratesEndingObjects) {
    using U = UnitUpdateLogic;
    // One cell east of the technologies at (24, 20) and five east of the towers at (20, 20), so
    // the same unit serves as the holder of an aura and as a tower's target. The sibling `x` at
    // (26, 21) is about 1.4 cells away from it.
    const Vec2 at(25.0f, 20.0f);
    const auto unitU = [at](BattleCallsTest& t) { return t.walker("Unit", "u", at, 1); };
    const Row rows[] = {
        {"UnitUpdateLogic::update onMakeHeal", "u", "onMakeHeal", "nil", "", [unitU](BattleCallsTest& t) {
             // The many drives that go on using `u` after the call do so deliberately. The unit
             // may have ended by then, but its memory is kept until the sweep in the checks, and
             // the later calls and steps are there to show that an ended unit tolerates them.
             U* u = unitU(t);
             t.setAnswer("u", "getUnitCType", std::to_string(units::utProtoplasmemitter));
             u->update(0.02f);
         }},
        {"UnitUpdateLogic::stepPath onDestinationReached", "u", "onDestinationReached", "nil", "path:u",
         [unitU](BattleCallsTest& t) {
             U* u = unitU(t);
             u->getPath()->gotoPos(Vec2(27.0f, 20.0f));
             for (int32_t i = 0; i < 200 && !u->hasEnded() && u->getPath() && !u->getPath()->isFinished(); ++i)
                 u->update(0.1f);
             t.step(0.1f);
         }},
        // A search postponed by the spent budget is retried by the unit's step.
        {"UnitUpdateLogic::stepPath onDestinationFailed after a retry", "u", "onDestinationFailed", "nil", "path:u",
         [unitU](BattleCallsTest& t) {
             U* u = unitU(t);
             // Closing the cells around the goal makes the search fail, but with the budget spent
             // the failure cannot be found out in gotoPos or in the first update. It comes out in
             // the second update, after resumeSearches, and so the script is called from the
             // unit's own step rather than from gotoPos.
             BattleCallsTest::closeAround(Vec2(40.0f, 25.0f));
             BattleCallsTest::postponeSearches();
             u->getPath()->gotoPos(Vec2(40.0f, 25.0f));
             u->update(0.1f);
             BattleCallsTest::resumeSearches();
             u->update(0.1f);
             t.step(0.1f);
         }},
        {"UnitUpdateLogic::stepPath onDestinationReached after a retry", "u", "onDestinationReached", "nil", "path:u",
         [unitU](BattleCallsTest& t) {
             U* u = unitU(t);
             BattleCallsTest::postponeSearches();
             // The goal is 0.4 of a cell from where the unit stands, so there is next to nothing
             // to walk. The retried search can end in an arrival straight away, which is how
             // onDestinationReached comes from the retry instead of from the end of a walk.
             u->getPath()->gotoPos(Vec2(25.4f, 20.0f));
             u->update(0.1f);
             BattleCallsTest::resumeSearches();
             u->update(0.1f);
             t.step(0.1f);
         }},
        {"UnitUpdateLogic::shieldOn onShieldActivated", "u", "onShieldActivated", "nil", "", [unitU](BattleCallsTest& t) {
             U* u = unitU(t);
             u->setupShield(1.0f);
             u->update(0.02f);
         }},
        {"UnitUpdateLogic::shieldOff onShieldIsOver", "u", "onShieldIsOver", "nil", "", [unitU](BattleCallsTest& t) {
             U* u = unitU(t);
             // Five updates of 0.02 s add up to 0.1 s, twice the life of the shield, so it runs
             // out with updates to spare. Those left over then run on a unit that the script may
             // have ended.
             u->setupShield(0.05f);
             for (int32_t i = 0; i < 5; ++i) u->update(0.02f);
         }},
        {"UnitUpdateLogic::updateSprites onRotationIndexChanged", "u", "onRotationIndexChanged", "nil", "path:u",
         [unitU](BattleCallsTest& t) {
             U* u = unitU(t);
             // The goal lies straight along y, whereas the other walks here run along x, so the
             // unit has to turn towards it. The turn changes its rotation index and brings about
             // the call.
             u->getPath()->gotoPos(Vec2(25.0f, 25.0f));
             u->update(0.1f);
         }},
        {"UnitUpdateLogic::addBuff onAddBuff", "u", "onAddBuff", "nil", "", [unitU](BattleCallsTest& t) {
             unitU(t)->addBuff(1, 1.0f, 5.0f);
         }},
        {"UnitUpdateLogic::removeBuff onRemoveBuff", "u", "onRemoveBuff", "nil", "", [unitU](BattleCallsTest& t) {
             U* u = unitU(t);
             u->addBuff(1, 1.0f, 5.0f);
             u->removeBuff(1);
         }},
        {"UnitUpdateLogic::receiveDamage onUpdateBuff", "u", "onUpdateBuff", "nil", "", [unitU](BattleCallsTest& t) {
             U* u = unitU(t);
             u->addBuff(static_cast<int32_t>(BuffType::kineticArmor), 100.0f, 5.0f);
             u->receiveDamage(10.0f);
             // The second hit lands on a unit whose onUpdateBuff answer to the first may already
             // have ended it, so both the armour and the ended unit are tried.
             u->receiveDamage(10.0f);
         }},
        {"UnitUpdateLogic::receiveDamage receiveDamage", "u", "receiveDamage", "nil", "", [unitU](BattleCallsTest& t) {
             unitU(t)->receiveDamage(10.0f);
         }},
        {"UnitUpdateLogic::heal heal", "u", "heal", "nil", "", [unitU](BattleCallsTest& t) { unitU(t)->heal(5.0f); }},
        {"UnitUpdateLogic::getUnitCType getUnitCType", "u", "getUnitCType", "3", "", [unitU](BattleCallsTest& t) {
             U* u = unitU(t);
             u->getUnitCType();
             u->getRoboMineDeadZone();
         }},
        // A unit ended while it answers keeps nothing: asked again, it is not asked (no table) and answers 0.
        {"UnitUpdateLogic::askPriorityBuildingGroup getPriorityBuildingGroup", "u", "getPriorityBuildingGroup", "2",
         "", [unitU](BattleCallsTest& t) {
             U* u = unitU(t);
             u->findTarget(10.0f);
             u->findTarget(10.0f);
         }},
        {"UnitUpdateLogic::replayReceiveDamage", "u", "replay_receiveDamage", "nil", "",
         [unitU](BattleCallsTest& t) { unitU(t)->replayReceiveDamage(5); }},
        {"UnitUpdateLogic::replaySetHealthPercent", "u", "replay_setHealthPercent", "nil", "",
         [unitU](BattleCallsTest& t) { unitU(t)->replaySetHealthPercent(50); }},
        {"UnitUpdateLogic::replayNewDestination gotoNewDestination", "u", "gotoNewDestination", "nil", "path:u",
         [unitU](BattleCallsTest& t) {
             const int8_t points[] = {1, 0};
             unitU(t)->replayNewDestination(Vec2(25.0f, 20.0f), points, 1, 0.0f);
             t.step(0.1f);
         }},
        {"UnitUpdateLogic::replaySetTarget replay_setTargetByUID", "u", "replay_setTargetByUID", "nil", "x",
         [unitU](BattleCallsTest& t) { unitU(t)->replaySetTarget(2, false); }},
        {"UnitUpdateLogic::replayAttackTarget", "u", "replay_attackTarget", "nil", "",
         [unitU](BattleCallsTest& t) { unitU(t)->replayAttackTarget(); }},
        {"UnitUpdateLogic::replayTechEffect onAddBuff", "u", "onAddBuff", "nil", "",
         [unitU](BattleCallsTest& t) { unitU(t)->replayTechEffect(techs::ttFury, true); }},
        {"UnitUpdateLogic::replayTechEffect onRemoveBuff", "u", "onRemoveBuff", "nil", "",
         [unitU](BattleCallsTest& t) { unitU(t)->replayTechEffect(techs::ttFury, false); }},
        {"HeroUpdateLogic::getUnitCType getUnitCType", "h", "getUnitCType", "3", "", [](BattleCallsTest& t) {
             auto* h = t.walker<HeroUpdateLogic>("Hero", "h", Vec2(24.0f, 20.0f), -1001);
             h->getUnitCType();
             h->update(0.02f);
         }},
        {"HeroUpdateLogic::update onMakeHeal", "h", "onMakeHeal", "nil", "path:h", [](BattleCallsTest& t) {
             auto* h = t.walker<HeroUpdateLogic>("Hero", "h", Vec2(24.0f, 20.0f), -1001);
             t.setAnswer("h", "getUnitCType", std::to_string(units::utProtoplasmemitter));
             h->update(0.02f);
             h->update(0.02f);
         }},
        {"HeroUpdateLogic::addBuffForce onAddBuff", "h", "onAddBuff", "nil", "", [](BattleCallsTest& t) {
             auto* h = t.walker<HeroUpdateLogic>("Hero", "h", Vec2(24.0f, 20.0f), -1001);
             h->addBuffForce(1, 1.0f, 5.0f);
             h->addBuffForce(2, 1.0f, 5.0f);
         }},
        // A hero crossing walls: the first wall cell opens a portal, the next closes it and opens another, a
        // cell that is no wall closes it.
        {"HeroUpdateLogic::checkWallPortal onSpawnWallPortalFX", "h", "onSpawnWallPortalFX", "nil", "path:h",
         [](BattleCallsTest& t) { BattleCallsTest::walkToEnd(t.heroOverWalls({5.0f})); }},
        {"HeroUpdateLogic::checkWallPortal onFinishWallPortalFX on a wall", "h", "onFinishWallPortalFX", "nil",
         "path:h", [](BattleCallsTest& t) { BattleCallsTest::walkToEnd(t.heroOverWalls({5.0f, 5.0f})); }},
        {"HeroUpdateLogic::checkWallPortal onFinishWallPortalFX off the wall", "h", "onFinishWallPortalFX", "nil",
         "path:h", [](BattleCallsTest& t) { BattleCallsTest::walkToEnd(t.heroOverWalls({5.0f, 1.0f})); }},
        // A hero's abilities start in its step.
        {"CriticalDamage::start onStartAbility", "h", "onStartAbility", "nil", "", [](BattleCallsTest& t) {
             t.abilityHero(HeroAbility::AbilityType::criticalDamage)->update(0.02f);
         }},
        {"Healing::start onStartAbility", "h", "onStartAbility", "nil", "x", [](BattleCallsTest& t) {
             t.abilityHero(HeroAbility::AbilityType::healing)->update(0.02f);
         }},
        {"Healing::start onStartAbility in a replay", "h", "onStartAbility", "nil", "", [](BattleCallsTest& t) {
             HeroUpdateLogic* h = t.replayAbilityHero(HeroAbility::AbilityType::healing);
             // A fatal assertion inside a lambda leaves just the lambda. The loop still takes the
             // trap down and runs its checks, so a failure here does not spoil the rows that
             // follow.
             ASSERT_TRUE(h->isReplay());
             h->update(0.02f);
         }},
        {"DronUpdateLogic stepPath onDestinationReached", "d", "onDestinationReached", "nil", "path:d",
         [](BattleCallsTest& t) {
             auto* d = t.walker<DronUpdateLogic>("Dron", "d", Vec2(24.0f, 20.0f), 3);
             d->getPath()->gotoPos(Vec2(26.0f, 20.0f));
             for (int32_t i = 0; i < 200 && !d->hasEnded() && d->getPath() && !d->getPath()->isFinished(); ++i)
                 t.step(0.1f);
             t.step(0.1f);
         }},
        {"BuildingUpdateLogic::receiveDamage receiveDamage", "b", "receiveDamage", "nil", "", [](BattleCallsTest& t) {
             t.makeBuilding("b", Vec2(30.0f, 30.0f))->receiveDamage(5.0f);
         }},
        {"BuildingUpdateLogic::heal receiveDamage", "b", "receiveDamage", "true", "", [](BattleCallsTest& t) {
             t.makeBuilding("b", Vec2(30.0f, 30.0f))->heal(5.0f);
         }},
        {"BuildingUpdateLogic::externalUpdate externalUpdate", "b", "externalUpdate", "nil", "",
         [](BattleCallsTest& t) {
             t.makeBuilding("b", Vec2(30.0f, 30.0f))->setNeedExternalUpdate(true);
             t.step(0.1f);
             t.step(0.1f);
         }},
        {"TimedEventsUpdater::update update", "e", "update", "true", "", [](BattleCallsTest& t) {
             update_logic_export::createTimedEventsUpdater(t.sceneObject("e"));
             t.step(0.1f);
             t.step(0.1f);
         }},
        // A tower's hit: the tower holds its target unit.
        {"GatlingUpdateLogic::shoot startHitAnimation", "g", "startHitAnimation", "nil", "u",
         [unitU](BattleCallsTest& t) {
             unitU(t);
             auto* g = t.makeGatling("g", Vec2(20.0f, 20.0f));
             // This loop does not stop when the tower ends, so a tower ended by its own hit is
             // updated again. The full battle step after it then lets the map meet whatever ended
             // during the second of shooting.
             for (int32_t i = 0; i < 10; ++i) g->update(0.1f);
             t.step(0.1f);
         }},
        {"towers_logic::Target inflictDamage receiveDamage", "u", "receiveDamage", "nil", "g",
         [unitU](BattleCallsTest& t) {
             unitU(t);
             auto* g = t.makeGatling("g", Vec2(20.0f, 20.0f));
             for (int32_t i = 0; i < 10; ++i) g->update(0.1f);
             t.step(0.1f);
         }},
        {"towers_logic::Target inflictDamage onAnalyticsReceiveDamage", "u", "onAnalyticsReceiveDamage", "nil", "g",
         [unitU](BattleCallsTest& t) {
             unitU(t);
             auto* g = t.makeGatling("g", Vec2(20.0f, 20.0f));
             for (int32_t i = 0; i < 10 && !g->hasEnded(); ++i) g->update(0.1f);
         },
         true},
        {"GatlingUpdateLogic::leaveBattle destroyPlate", "g", "destroyPlate", "nil", "", [](BattleCallsTest& t) {
             // Here the call comes from inside a removal that is already under way. When the
             // victim is `g` itself, the script's answer asks for the end of an object that is in
             // the middle of leaving the battle.
             BattleCallsTest::objectOf(t.makeGatling("g", Vec2(20.0f, 20.0f)))->removeSelf();
         }},
        // A tower's sprites and the plate that goes with them.
        {"TowerLogicBase::createSprites getVisualLevel", "g", "getVisualLevel", "1", "", [](BattleCallsTest& t) {
             t.spritesWithoutFrames(t.makeGatling("g", Vec2(20.0f, 20.0f)));
         }},
        {"TowerLogicBase::createSprites createPlateIfEmpty", "g", "createPlateIfEmpty", "nil", "",
         [](BattleCallsTest& t) { t.spritesWithoutFrames(t.makeGatling("g", Vec2(20.0f, 20.0f))); }},
        {"TowerLogicBase::createSprites updatePlatePosition", "g", "updatePlatePosition", "nil", "",
         [](BattleCallsTest& t) { t.spritesWithoutFrames(t.makeGatling("g", Vec2(20.0f, 20.0f))); }},
        {"TowerLogicBase::stepShadowAndPlate updatePlatePosition", "g", "updatePlatePosition", "nil", "u",
         [unitU](BattleCallsTest& t) {
             unitU(t);
             auto* g = t.makeGatling("g", Vec2(20.0f, 20.0f));
             for (int32_t i = 0; i < 3 && !g->hasEnded(); ++i) g->update(0.1f);
         }},
        {"TowerLogicBase::addEmpBlock addEmpBlock", "g", "addEmpBlock", "nil", "", [](BattleCallsTest& t) {
             t.makeGatling("g", Vec2(20.0f, 20.0f))->addEmpBlock(0.1f);
             t.step(0.2f);
         }},
        {"TowerLogicBase::update removeEmpBlock", "g", "removeEmpBlock", "nil", "", [](BattleCallsTest& t) {
             t.makeGatling("g", Vec2(20.0f, 20.0f))->addEmpBlock(0.1f);
             // The block lasts 0.1 s and the step 0.2 s, so it is lifted within this first step
             // and removeEmpBlock is heard there. The second step runs the tower again after the
             // script's answer. The hacking rows use the same numbers.
             t.step(0.2f);
             t.step(0.2f);
         }},
        {"TowerLogicBase::addHacking addHacking", "g", "addHacking", "nil", "", [](BattleCallsTest& t) {
             t.makeGatling("g", Vec2(20.0f, 20.0f))->addHacking(0.1f, 1.0f);
             t.step(0.2f);
         }},
        {"TowerLogicBase::update removeHacking", "g", "removeHacking", "nil", "", [](BattleCallsTest& t) {
             t.makeGatling("g", Vec2(20.0f, 20.0f))->addHacking(0.1f, 1.0f);
             t.step(0.2f);
             t.step(0.2f);
         }},
        // The area technologies walk the units: the unit walked is held.
        {"FuryUpdateLogic unitRate getUnitCType", "u", "getUnitCType", "3", "f", [unitU](BattleCallsTest& t) {
             unitU(t);
             t.makeTech<FuryUpdateLogic>("Fury", "f", Vec2(24.0f, 20.0f))->update(0.1f);
             t.step(0.1f);
         }},
        {"TechUpdateLogicWTF::stepAura onAddBuff", "u", "onAddBuff", "nil", "f", [unitU](BattleCallsTest& t) {
             unitU(t);
             t.makeTech<FuryUpdateLogic>("Fury", "f", Vec2(24.0f, 20.0f))->update(0.1f);
             t.step(0.1f);
         }},
        {"TechUpdateLogicWTF::release onRemoveBuff", "u", "onRemoveBuff", "nil", "f", [unitU](BattleCallsTest& t) {
             U* u = unitU(t);
             t.makeTech<FuryUpdateLogic>("Fury", "f", Vec2(24.0f, 20.0f))->update(0.1f);
             // The first update gave the unit the aura's buff. Moving it to x = 40 puts it 16
             // cells from the technology, out of the area, so the next step takes the buff back.
             // The move is skipped for a unit that has already ended.
             if (!u->hasEnded()) u->getPosition()->setPosFromCenter(Vec2(40.0f, 20.0f));
             t.step(0.1f);
         }},
        {"NanoHealUpdateLogic::healHolders heal", "u", "heal", "nil", "n", [unitU](BattleCallsTest& t) {
             unitU(t);
             auto* n = t.makeTech<NanoHealUpdateLogic>("NanoHeal", "n", Vec2(24.0f, 20.0f));
             for (int32_t i = 0; i < 3; ++i) n->update(0.5f);
         }},
        {"KineticArmorUpdateLogic::start onAddBuff", "u", "onAddBuff", "nil", "k", [unitU](BattleCallsTest& t) {
             unitU(t);
             t.makeTech<KineticArmorUpdateLogic>("KineticArmor", "k", Vec2(24.0f, 20.0f))->start();
         }},
        {"TeleportUpdateLogic::start setCapacity", "p", "setCapacity", "nil", "", [](BattleCallsTest& t) {
             t.makeTech<TeleportUpdateLogic>("Teleport", "p", Vec2(24.0f, 20.0f))->start();
         }},
        {"TeleportUpdateLogic::useCapacity setCapacity", "p", "setCapacity", "nil", "", [](BattleCallsTest& t) {
             auto* p = t.makeTech<TeleportUpdateLogic>("Teleport", "p", Vec2(24.0f, 20.0f));
             p->useZone(3);
             p->useZone(30);
         }},
        // The selection (four mercenaries) no longer fits the capacity left.
        {"TeleportUpdateLogic::updateTech setActive", "p", "setActive", "nil", "", [](BattleCallsTest& t) {
             ASSERT_TRUE(gameAPI::profile::getStarBase()->getAttackInfo().addUnitGroup(units::atMerc, units::utMarine,
                                                                                      1, 4, -1));
             auto* p = t.makeTech<TeleportUpdateLogic>("Teleport", "p", Vec2(24.0f, 20.0f));
             p->start();
             // Spending 9 of the capacity leaves too little for the four selected mercenaries, and
             // the update that follows notices this and calls setActive. The selection and the
             // mercenary group live outside the map, so freshBattle would not clear them. Both are
             // put back at the end so that the next run starts as this one did.
             p->useCapacity(9);
             input_manager::setSpawnType(101);
             p->update(0.1f);
             input_manager::setSpawnType(-1);
             gameAPI::profile::getStarBase()->getAttackInfo().clearUnitGroups(units::atMerc);
         }},
        {"TeleportUpdateLogic::forceEnd forceEnd", "p", "forceEnd", "nil", "", [](BattleCallsTest& t) {
             auto* p = t.makeTech<TeleportUpdateLogic>("Teleport", "p", Vec2(24.0f, 20.0f));
             p->forceEnd();
             p->forceEnd();
         }},
        {"TeslaUpdateLogic startedAttack", "t", "startedAttack", "nil", "u", [unitU](BattleCallsTest& t) {
             unitU(t);
             t.fightingTower<towers_logic::TeslaUpdateLogic>(&tower_export::createTeslaUpdateLogic,
                                                            [](auto* tower) { tower->setLightningsDelays(0.05f, 0.05f); });
         }},
        {"TeslaUpdateLogic startFirstLightningFx", "t", "startFirstLightningFx", "nil", "u", [unitU](BattleCallsTest& t) {
             unitU(t);
             t.fightingTower<towers_logic::TeslaUpdateLogic>(&tower_export::createTeslaUpdateLogic,
                                                            [](auto* tower) { tower->setLightningsDelays(0.05f, 0.05f); });
         }},
        {"TeslaUpdateLogic startSmallChildLightningFx", "t", "startSmallChildLightningFx", "nil", "u",
         [unitU](BattleCallsTest& t) {
             unitU(t);
             t.fightingTower<towers_logic::TeslaUpdateLogic>(&tower_export::createTeslaUpdateLogic, [](auto* tower) {
                 tower->setLightningsDelays(0.05f, 0.05f);
                 // The extra range of 3 is wider than the distance of about 1.4 cells between `u`
                 // and `x`, so the lightning has a second unit to jump to. Without a neighbour in
                 // reach no child lightning would start.
                 tower->setAdditionalAttackRange(3.0f);
             });
         }},
        {"MultiRocketUpdateLogic prepareForAttack", "t", "prepareForAttack", "nil", "u", [unitU](BattleCallsTest& t) {
             unitU(t);
             t.fightingTower<towers_logic::MultiRocketUpdateLogic>(&tower_export::createMultiRocketUpdateLogic);
         }},
        {"MultiRocketUpdateLogic::shoot spawnBulletEffects", "t", "spawnBulletEffects", "nil", "u",
         [unitU](BattleCallsTest& t) {
             unitU(t);
             t.fightingTower<towers_logic::MultiRocketUpdateLogic>(&tower_export::createMultiRocketUpdateLogic,
                                                                  BattleCallsTest::readyMultiRocket);
         }},
        {"MultiRocketUpdateLogic setupIdleState", "t", "setupIdleState", "nil", "", [](BattleCallsTest& t) {
             t.fightingTower<towers_logic::MultiRocketUpdateLogic>(&tower_export::createMultiRocketUpdateLogic,
                                                                  BattleCallsTest::readyMultiRocket);
         }},
        {"AntiAirUpdateLogic spawnBulletEffects", "t", "spawnBulletEffects", "nil", "u", [unitU](BattleCallsTest& t) {
             unitU(t);
             t.fightingTower<towers_logic::AntiAirUpdateLogic>(&tower_export::createAntiAirUpdateLogic,
                                                              [](auto* tower) { tower->setBulletSpeed(100.0f); });
         }},
        {"RocketLauncherUpdateLogic spawnBulletEffects", "t", "spawnBulletEffects", "nil", "u",
         [unitU](BattleCallsTest& t) {
             unitU(t);
             t.fightingTower<towers_logic::RocketLauncherUpdateLogic>(&tower_export::createRocketLauncherUpdateLogic,
                                                                     [](auto* tower) { tower->setBulletSpeed(100.0f); });
         }},
        {"PlasmaUpdateLogic::stepHidden startAppearAnimation", "t", "startAppearAnimation", "nil", "u",
         [unitU](BattleCallsTest& t) {
             unitU(t);
             // Hidden until it has a target, then it appears over 0.1 s.
             t.fightingTower<towers_logic::PlasmaUpdateLogic>(&tower_export::createPlasmaUpdateLogic,
                                                             [](auto* tower) { tower->setAppearDelay(0.1f); });
         }},
        {"LightningBullet::onHit startFirstLightningFx at a building", "t", "startFirstLightningFx", "nil", "b",
         [](BattleCallsTest& t) {
             t.makeBuilding("b", Vec2(25.0f, 20.0f))->setBuildingUID(11);
             t.fightingTower<towers_logic::TeslaUpdateLogic>(&tower_export::createTeslaUpdateLogic, [](auto* tower) {
                 tower->setLightningsDelays(0.05f, 0.05f);
                 // The hacking is what turns the tower on the building instead of on units. At 5 s
                 // it outlasts the 2 s of the fight, so the tower does not change sides before the
                 // lightning lands.
                 tower->addHacking(5.0f, 1.0f);
             });
         }},
        {"PlasmaUpdateLogic startShootFx", "t", "startShootFx", "nil", "u", [unitU](BattleCallsTest& t) {
             unitU(t);
             t.fightingTower<towers_logic::PlasmaUpdateLogic>(&tower_export::createPlasmaUpdateLogic,
                                                             [](auto* tower) { tower->setBulletSpeed(100.0f); });
         }},
        {"PlasmaUpdateLogic spawnBulletEffects", "t", "spawnBulletEffects", "nil", "u", [unitU](BattleCallsTest& t) {
             unitU(t);
             t.fightingTower<towers_logic::PlasmaUpdateLogic>(&tower_export::createPlasmaUpdateLogic,
                                                             [](auto* tower) { tower->setBulletSpeed(100.0f); });
         }},
        // A strike on a building goes through the scripts' damage function, which may end the building or the
        // technology that strikes.
        {"TechUpdateLogic::hitBuilding inflictDamageToBuildingByUID", "b", "inflictDamageToBuildingByUID", "nil", "a",
         [](BattleCallsTest& t) {
             t.makeBuilding("b", Vec2(30.0f, 30.0f))->setBuildingUID(11);
             auto* air = t.makeTech<AirStrikeUpdateLogic>("AirStrike", "a", Vec2(30.0f, 30.0f), 1);
             t.script("a:addTarget(11)");
             // Ten updates of 0.05 s give the strike half a second to reach its target. The
             // technology is a possible victim, ended from within its own hit, so the loop stops
             // once it has gone.
             for (int32_t i = 0; i < 10 && !air->hasEnded(); ++i) air->update(0.05f);
         },
         true},
        {"TechUpdateLogic::hitBuilding techDebug_inflictDamageToBuildingByUID", "b",
         "techDebug_inflictDamageToBuildingByUID", "nil", "a",
         [](BattleCallsTest& t) {
             t.makeBuilding("b", Vec2(30.0f, 30.0f))->setBuildingUID(11);
             auto* air = t.makeTech<AirStrikeUpdateLogic>("AirStrike", "a", Vec2(30.0f, 30.0f), 1);
             t.script("a:addTarget(11)");
             for (int32_t i = 0; i < 10 && !air->hasEnded(); ++i) air->update(0.05f);
         },
         true},
        // The replay listener's notices to the scripts, each followed by its own look-up of what they name.
        {"AttackListener::spawnMercs spawnSpecialUnit", "u", "spawnSpecialUnit", "nil", "", [unitU](BattleCallsTest& t) {
             unitU(t);
             AttackListener().spawnMercs(0, 25, 20);
         },
         true},
        {"AttackListener::spawnFromGroup spawnUnit", "u", "spawnUnit", "nil", "", [unitU](BattleCallsTest& t) {
             unitU(t);
             BattleCallsTest::replayArmies();
             AttackListener().spawnUnit(0, 25, 20);
         },
         true},
        {"AttackListener::spawnHero spawnHero", "u", "spawnHero", "nil", "", [unitU](BattleCallsTest& t) {
             unitU(t);
             AttackListener().spawnHero(1, 25, 20);
         },
         true},
        {"AttackListener::startTech startTech", "u", "startTech", "nil", "", [unitU](BattleCallsTest& t) {
             unitU(t);
             BattleCallsTest::replayArmies();
             AttackListener().startTech(0, 0, Vec2(25.0f, 20.0f));
         },
         true},
        {"AttackListener::hitBuilding replay_inflictDamageToBuildingByUID", "b", "replay_inflictDamageToBuildingByUID",
         "nil", "", [](BattleCallsTest& t) {
             t.makeBuilding("b", Vec2(30.0f, 30.0f))->setBuildingUID(11);
             AttackListener().hitBuilding(11, 5);
         },
         true},
        {"AttackListener::techAction techAction", "u", "techAction", "nil", "", [unitU](BattleCallsTest& t) {
             unitU(t);
             AttackListener().techAction(1, 1, true);
         },
         true},
        {"AttackListener::techUpdateBuff techUpdateBuff", "u", "techUpdateBuff", "nil", "", [unitU](BattleCallsTest& t) {
             unitU(t);
             AttackListener().techUpdateBuff(1, 1, 1);
         },
         true},
        {"AttackListener::techFinish techFinish", "f", "techFinish", "nil", "", [](BattleCallsTest& t) {
             auto* fury = t.makeTech<FuryUpdateLogic>("Fury", "f", Vec2(24.0f, 20.0f));
             AttackListener().techFinish(fury->getUID());
         },
         true},
    };
    for (const Row& row : rows) {
        // For the stepPath row these are {u}, {x} and {path:u}: the object asked, a bystander in
        // the same lists, and what the calling frame still holds. The inner lists have one name
        // each, which is why victims[0] is enough below.
        std::vector<std::vector<std::string>> variants = {{row.subject}, {"x"}};
        if (*row.held) variants.push_back({row.held});
        for (const std::vector<std::string>& victims : variants) {
            SCOPED_TRACE(std::string(row.call) + " ends " + victims[0]);
            freshBattle();
            // The sibling is made before the trap is set and with id 2, the id that the
            // replaySetTarget row aims at. It is present in every scene, so rows that make no unit
            // of their own still have a second object to end.
            walker("Unit", "x", Vec2(26.0f, 21.0f), 2);
            // The subject is made by the drive: its table gets the ending method as soon as it exists.
            ASSERT_TRUE(run(std::string("endingMethod = { subject = '") + row.subject + "', method = '" + row.method +
                            "', answer = " + row.answer + ", victims = {'" + victims[0] + "'} }"));
            // The subject does not exist yet, so the factory is wrapped instead, and the trap goes
            // in as soon as an object of that name is made. rawset writes it into the table
            // itself, where it is found before anything a metatable could supply.
            ASSERT_TRUE(run(R"(
                local make = LuaCreateGameObject
                function LuaCreateGameObject(name, object)
                  local t = make(name, object)
                  if name == endingMethod.subject then
                    rawset(t, endingMethod.method, ending(endingMethod.victims, endingMethod.answer))
                  end
                  return t
                end
            )"));
            if (row.global) {
                // Clearing the subject first keeps the factory wrapper from setting a trap in its
                // table. endingGlobal then replaces the function and hands back the original,
                // which is kept for the restore. The victims are ended before the original runs,
                // so the original function works on a scene in which they are already gone.
                ASSERT_TRUE(run("endingMethod.subject = nil originalGlobal = endingGlobal(endingMethod.method, "
                                "endingMethod.victims)"));
            }
            row.drive(*this);
            // Both wrappers are taken down before the checks, since expectBattleGoesOn makes a
            // unit of its own. It also keeps them from piling up: the next scene would otherwise
            // wrap this one's wrapper. A function that did not exist before the row goes back to
            // nil.
            ASSERT_TRUE(run("LuaCreateGameObject = originalCreate"));
            if (row.global) ASSERT_TRUE(run(std::string("_G['") + row.method + "'] = originalGlobal"));
            // The two traps sign the log differently: a table method writes the object's name, as
            // in 'u ended path:u', and a wrapped function writes its own, as in 'spawnUnit ended
            // x'.
            const std::string caller = row.global ? row.method : row.subject;
            EXPECT_FALSE(heardOf(caller + " ended").empty()) << "the call was not made";
            expectListsConsistent();
            expectBattleGoesOn();
            // Assertions are collected rather than thrown, so they are read last, after the battle
            // has stepped and swept. One raised by the drive or by any of the checks is then
            // charged to the row and victim named in the trace.
            for (const std::string& raised : asserts.take()) ADD_FAILURE() << "assertion: " << raised;
        }
    }
}

// A path that its script destroys before its unit is followed no more, by units, heroes and drones alike, in the
// frames after the graveyard freed it.
TEST_F(BattleCallsTest, AUnitWhosePathWasDestroyedStandsStill) {
    for (const char* kind : {"Unit", "Hero", "Dron"}) {
        SCOPED_TRACE(kind);
        freshBattle();
        // The template argument is left at its default for all three kinds, so heroes and drones
        // are handled through the unit interface they share. Just the hero gets a negative id, the
        // same one the rows above use.
        UnitUpdateLogic* walking = walker(kind, "w", Vec2(20.0f, 20.0f), std::string(kind) == "Hero" ? -1001 : 4);
        ASSERT_NE(walking, nullptr);
        ASSERT_TRUE(run("paths.w:gotoPos(Vec2(30, 20))"));
        step(0.1f);
        // The position is taken after one step on a living path, so the unit was really under way
        // when the path was destroyed. A unit that had never set out would pass the comparison
        // below for the wrong reason.
        const Vec2 reached = walking->getCenter();
        ASSERT_TRUE(run("endObjects({'path:w'})"));
        // Sweeping at once frees the path's memory. From here on a logic that had kept its old
        // pointer would be reading freed memory, so the null from getPath() has to come from the
        // logic having been told of the end.
        graveyard::sweep();
        EXPECT_EQ(walking->getPath(), nullptr);
        for (int32_t i = 0; i < 10; ++i) step(0.1f);
        // The comparison is exact: in ten further steps, a full second, the unit must not move at
        // all. Nor may it report an outcome, and the prefix 'w onDestination' covers both the
        // reached and the failed notice, since a destroyed path is neither.
        EXPECT_EQ(walking->getCenter(), reached);
        EXPECT_TRUE(heardOf("w onDestination").empty());
        expectListsConsistent();
    }
}

}  // namespace
