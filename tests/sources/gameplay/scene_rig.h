#pragma once

// A base map in a real script state: queue 11, the path finder's grid, the map's script globals and a test
// logic that hands each step to its object's table ("step"(dt) answering whether it goes on).

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/app/engine_script_exports.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameplay/UnitPathScriptExport.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/pathfinder/pathFinder.h"
#include "tests/support/engine_rig.h"
#include "tests/support/lua/lua_script.h"

namespace scene_test {

class ScriptedLogic final : public UpdateLogic {
public:
    explicit ScriptedLogic(GamePosition* position) : UpdateLogic(position) {}
    bool update(float dt) override { return callLuaObjFunc<bool>(mOwnerRef, "step", dt); }
};

// A walker's logic: it follows its path.
class WalkerLogic final : public UpdateLogic {
public:
    WalkerLogic(GamePosition* position, UnitPath* path) : UpdateLogic(position), mPath(path) {}
    bool update(float dt) override {
        mPath->update(dt);
        return true;
    }

private:
    UnitPath* mPath;
};

}  // namespace scene_test

ZEV_LUA_CLASS(scene_test::ScriptedLogic, "ScriptedLogic");
ZEV_LUA_CLASS(scene_test::WalkerLogic, "WalkerLogic");

namespace scene_test {

inline scene_test::ScriptedLogic* createScriptedLogic(GameLuaObject* object) {
    return scene_object_export::createUpdateLogic<ScriptedLogic>(object);
}

inline scene_test::WalkerLogic* createWalkerLogic(GameLuaObject* object, UnitPath* path) {
    return scene_object_export::createPathUpdateLogic<WalkerLogic>(object, path);
}

// The scene's exports with the test logics' factories in the factories' place; once per program.
inline void registerSceneExports() {
    static bool done = false;
    if (done) return;
    done = true;
    luaZevEngineExport::registerAll();
    scene_object_export::exportPositionClass();
    luaExportClass<ScriptedLogic>({});
    luaExportClass<WalkerLogic>({});
    scene_object_export::exportObjectClass({{"createScriptedLogic", luaMethod<&createScriptedLogic>},
                                            {"createWalkerLogic", luaMethod<&createWalkerLogic>}});
    scene_object_export::exportMapFunctions();
    unit_path_export::exportAll();
}

// Scene objects made by createGameObject(kind) get a table that records what reaches it in the global
// `heard` ("<kind> <method> <args>"), steps the test logic through the global function `onStep`, and answers
// the questions from its fields.
inline constexpr const char* kScenePrelude = R"lua(
function Vec2(x, y) return { x = x, y = y } end
heard = {}
local function hear(...)
  local line = ""
  for i, v in ipairs({...}) do line = line .. (i > 1 and " " or "") .. tostring(v) end
  heard[#heard + 1] = line
end
function LuaCreateGameObject(kind, object)
  local t = { kind = kind, object = object, walkable = false }
  function t:destroy() hear(self.kind, "destroy") end
  function t:onEvent(n) hear(self.kind, "onEvent", n) end
  function t:setPosition(p) self.object:getGamePosition():setPosition(p) end
  function t:setPosFromCenter(p) self.object:getGamePosition():setPosFromCenter(p) end
  function t:setSize(n) self.object:getGamePosition():setSize(n) end
  function t:isWalkable() hear(self.kind, "isWalkable") return self.walkable end
  function t:isWall() return self.wall == true end
  function t:step(dt) return onStep(self, dt) end
  return t
end
function onStep(t, dt) hear(t.kind, "step", string.format("%.9f", dt)) return true end
)lua";

class SceneRig : public support::EngineRig {
protected:
    SceneRig() : EngineRig({.through = "plist::init", .storage = true}) {}

    void SetUp() override {
        registerSceneExports();
        EngineRig::SetUp();
        luaZev::create(nullptr);
        ASSERT_TRUE(run(kScenePrelude));
        // Searches run unbudgeted unless a test sets a budget: the machine's load must not postpone them.
        settings::set(settings::siPathFinderBudgetMicros, "0");
        map::init();
        pathFinder::init(map::kMapCells, map::kMapCells);
    }
    void TearDown() override {
        map::shutdown();
        graveyard::sweep();
        pathFinder::shutdown();
        luaZev::destroy();
        settings::resetAll();
        EngineRig::TearDown();
    }

    lua_State* L() const { return luaZev::getLuaState(); }

    bool run(const std::string& code) { return support::runLua(L(), code); }
    // One expression's value as text ("nil", "true", numbers as Lua prints them).
    std::string eval(const std::string& expression) { return support::evalLua(L(), expression); }
    // The lines heard so far, oldest first; taking them clears the record.
    std::vector<std::string> heard() { return support::takeHeard(L()); }

    GameLuaObject* sceneObject(int32_t index) {
        int32_t count = 0;
        GameLuaObject* const* objects = map::getSceneObjects(count);
        return index < count ? objects[index] : nullptr;
    }

    int32_t sceneObjectCount() {
        int32_t count = 0;
        map::getSceneObjects(count);
        return count;
    }
};

}  // namespace scene_test
