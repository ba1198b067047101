#pragma once

// A battle on the base map: the star-base rig in attack mode with queue 14, a script state with the game's
// exports, the map and the path finder, and map objects whose tables record every call they get in the global
// `heard` ("<name> <method> <args>") and answer from their `answers` field.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameplay/UnitPath.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/pathfinder/pathFinder.h"
#include "sources/gameplay/pathfinder/pathFinder_grid.h"
#include "sources/gameplay/towers_logic/TowerLogicBase.h"
#include "sources/gameplay/update_logic/UpdateLogicScriptExport.h"
#include "tests/sources/gameAPI/logic/attack/attack_log_rig.h"
#include "tests/support/lua/lua_script.h"

namespace battle_test {

inline constexpr const char* kBattlePrelude = R"lua(
function Vec2(x, y) return { x = x, y = y } end
heard = {}
local function text(v)
  if type(v) == "number" then
    if v == math.floor(v) then return string.format("%d", v) end
    return string.format("%.3f", v)
  end
  if type(v) == "table" and v.name then return v.name end
  if type(v) == "table" and v.x then return string.format("(%g,%g)", v.x, v.y) end
  return tostring(v)
end
local function hear(...)
  local line = ""
  for i = 1, select("#", ...) do line = line .. (i > 1 and " " or "") .. text(select(i, ...)) end
  heard[#heard + 1] = line
end
objects = {}
function LuaCreateGameObject(name, object)
  local t = { name = name, object = object, answers = { getVisualLevel = 1, update = true } }
  function t:setPosition(p) self.object:getGamePosition():setPosition(p) end
  function t:setPosFromCenter(p) self.object:getGamePosition():setPosFromCenter(p) end
  function t:setSize(n) self.object:getGamePosition():setSize(n) end
  function t:destroy() end
  objects[name] = t
  setmetatable(t, { __index = function(self, method)
    return function(me, ...)
      hear(me.name, method, ...)
      local answer = me.answers[method]
      if type(answer) == "function" then return answer(me, ...) end
      return answer
    end
  end })
  return t
end
function onAnalyticsReceiveDamage(damage, towerType) end
)lua";

class BattleRig : public attack_test::AttackLogTest {
protected:
    void SetUp() override {
        AttackLogTest::SetUp();
        game_export::registerAll();
        luaZev::create(nullptr);
        ASSERT_TRUE(run(kBattlePrelude));
        settings::set(settings::siPathFinderBudgetMicros, "0");
        map::init();
        pathFinder::init(map::kMapCells, map::kMapCells);
    }
    void TearDown() override {
        map::shutdown();
        graveyard::sweep();
        pathFinder::shutdown();
        luaZev::destroy();
        towers_logic::TowerLogicBase::setReplay(false);
        EXPECT_EQ(UnitUpdateLogic::getNumUnits(), 0);
        EXPECT_EQ(BuildingUpdateLogic::getNumBuildings(), 0);
        settings::resetAll();
        AttackLogTest::TearDown();
    }

    lua_State* L() const { return luaZev::getLuaState(); }

    bool run(const std::string& code) { return support::runLua(L(), code); }
    // One expression's value as text ("nil", "true", numbers as Lua prints them).
    std::string eval(const std::string& expression) { return support::evalLua(L(), expression); }
    // The lines heard so far, oldest first; taking them clears the record.
    std::vector<std::string> heard() { return support::takeHeard(L()); }
    // The heard lines of one object that start with the method.
    std::vector<std::string> heardOf(const std::string& prefix) {
        std::vector<std::string> lines;
        for (const std::string& line : heard())
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

    // A map object of size 1 centred on the cell; its table is objects[name].
    GameLuaObject* object(const std::string& name, const Vec2& cell, int32_t size = 1) {
        GameLuaObject* made = map::createGameObject(name.c_str());
        EXPECT_NE(made, nullptr);
        made->getGamePosition()->setSize(size);
        made->getGamePosition()->setPosFromCenter(cell);
        return made;
    }
    // Sets an answer of an object's table, as Lua text.
    void answer(const std::string& name, const std::string& method, const std::string& value) {
        run("objects['" + name + "'].answers." + method + " = " + value);
    }

    // A listed unit of the side with a path that stands still.
    template <class Logic = UnitUpdateLogic>
    Logic* unit(const std::string& name, const Vec2& cell, bool enemy = true, int32_t unitType = 0) {
        GameLuaObject* made = object(name, cell);
        answer(name, "getUnitCType", std::to_string(unitType));
        answer(name, "getPriorityBuildingGroup", "0");
        auto* path = new UnitPath(cell, 1, pathFinder::kDefaulWalker, made, 1.0f);
        Logic* logic = scene_object_export::createPathUpdateLogic<Logic>(made, path);
        logic->setIsEnemy(enemy);
        return logic;
    }
    HeroUpdateLogic* hero(const std::string& name, const Vec2& cell, bool enemy, int32_t uid) {
        GameLuaObject* made = object(name, cell);
        answer(name, "getUnitCType", "0");
        answer(name, "getPriorityBuildingGroup", "0");
        auto* path = new UnitPath(cell, 1, pathFinder::kHero, made, 1.0f);
        HeroUpdateLogic* logic = update_logic_export::createHeroUpdateLogic(made, path);
        logic->setIsEnemy(enemy);
        logic->setUID(uid);
        return logic;
    }
    static int32_t sceneObjectCount() {
        int32_t count = 0;
        map::getSceneObjects(count);
        return count;
    }
    static GameLuaObject* objectOf(const UpdateLogic* logic) {
        int32_t count = 0;
        GameLuaObject* const* objects = map::getSceneObjects(count);
        for (int32_t i = 0; i < count; ++i)
            if (objects[i]->getUpdateLogic() == logic) return objects[i];
        return nullptr;
    }
    // Path searches wait for the next budget period (they answer postponed) until resumed.
    static void postponeSearches() {
        settings::set(settings::siPathFinderBudgetMicros, "100");
        pathFinder::resetBudget();
        pathFinder::detail::addSpent(1.0);
    }
    static void resumeSearches() {
        settings::set(settings::siPathFinderBudgetMicros, "0");
        pathFinder::resetBudget();
    }
    // The cell stays walkable and every cell around it is closed: no path reaches it.
    static void closeAround(const Vec2& cell) {
        const auto col = static_cast<int32_t>(cell.x);
        const auto row = static_cast<int32_t>(cell.y);
        for (int32_t c = col - 1; c <= col + 1; ++c)
            for (int32_t r = row - 1; r <= row + 1; ++r) pathFinder::setWalkable(c, r, c == col && r == row);
    }
    // One frame of the update queues: every scene object steps once by dt.
    static void step(float dt = GameLuaObject::kFixedStep) { vary::update(dt); }

    // An attack base with the buildings (type, uid, cell corner) in battle.
    gameAPI::StarBase* attackBase(const std::vector<std::tuple<int32_t, uint32_t, int32_t, int32_t>>& buildings,
                                  bool inBattle = true) {
        auto answer = star_base_test::builder::answerForMode(gameAPI::modeAttack);
        for (const auto& [type, uid, x, y] : buildings) star_base_test::builder::addBuild(answer, type, uid, 1, x, y);
        gameAPI::StarBase* base = load(std::move(answer));
        EXPECT_NE(base, nullptr);
        if (base && inBattle) {
            gameAPI::AttackInfo& attack = base->getAttackInfo();
            attack.setStatus(gameAPI::AttackInfo::sGoingToBattle);
            EXPECT_TRUE(attack.startBattle());
        }
        return base;
    }
};

}  // namespace battle_test
