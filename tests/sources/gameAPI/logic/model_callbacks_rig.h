#pragma once

// The rig of the model's callback table: an own base whose scripts, at a planned call, end an object through the
// operation the scripts use for it (a building's removeSelf, a garbage's removeInstantly, a decoration's sell),
// while the C++ frames that made the call still hold theirs. A scene stands new objects and lets the scripts
// answer first, as the scene objects' establish callbacks do.

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/graveyard.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorScene.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/logic/processes/MercenariesTimeProcess.h"
#include "sources/gameAPI/logic/processes/Process.h"
#include "sources/gameAPI/protocol/proto/decorations.pb.h"
#include "sources/gameAPI/protocol/proto/garbage.pb.h"
#include "tests/sources/gameAPI/logic/army_rig.h"

namespace star_base_test {

using gameAPI::Decoration;
using gameAPI::Garbage;
using gameAPI::Process;

constexpr uint32_t kMineUID = 30;
constexpr uint32_t kTowerUID = 60;
constexpr uint32_t kSiblingUID = 61;
constexpr uint32_t kGarbageUID = 70;
constexpr uint32_t kDecorationUID = 80;
constexpr uint32_t kCrystals = 100000;

inline Building* byUIDOf(StarBase* base, uint32_t uid) { return base->getBuildingByUID(static_cast<int32_t>(uid)); }

// Ends the base object with the UID as the scripts would; nothing for an unknown UID.
inline int endObjectFromScript(lua_State* L) {
    const auto uid = static_cast<int32_t>(luaL_checkinteger(L, 1));
    StarBase* base = gameAPI::profile::getStarBase();
    if (!base) return 0;
    if (Building* building = base->getBuildingByUID(uid)) {
        building->removeSelf();
    } else if (Garbage* garbage = base->getGarbageByUID(uid)) {
        garbage->removeInstantly();
    } else if (Decoration* decoration = base->getDecorationByUID(uid)) {
        decoration->sell();
    }
    return 0;
}

// Ends the current base as the scripts would: "replace" enters the kept own base in its place, anything else
// releases it.
inline int endBaseFromScript(lua_State* L) {
    if (std::string(luaL_checkstring(L, 1)) == "replace") {
        gameAPI::profile::requestOwnStarBase(false);
    } else {
        gameAPI::profile::releaseStarBase();
    }
    return 0;
}

class ModelCallbacksTest : public ArmyTest {
protected:
    void SetUp() override {
        ArmyTest::SetUp();
        luaZev::create(nullptr);
        lua_State* L = luaZev::getLuaState();
        lua_register(L, "endObject", endObjectFromScript);
        lua_register(L, "endBase", endBaseFromScript);
        // hear(name, ...) records "name arg ..." and, at the first call of a planned name, ends the planned
        // object: plan[name] is a UID, "own" for the call's first argument, or "release"/"replace" for the base.
        const char* code =
            "heard = {}\n"
            "plan = {}\n"
            "function hear(name, ...)\n"
            "  local line = name\n"
            "  for _, v in ipairs({...}) do line = line .. ' ' .. tostring(v) end\n"
            "  heard[#heard + 1] = line\n"
            "  local target = plan[name]\n"
            "  if target == nil then return end\n"
            "  plan[name] = nil\n"
            "  if target == 'own' then target = select(1, ...) end\n"
            "  ended = target\n"
            "  if target == 'release' or target == 'replace' then endBase(target) else endObject(target) end\n"
            "end\n"
            "local function hearing(withSelf)\n"
            "  return setmetatable({}, {__index = function(t, name)\n"
            "    if withSelf then return function(self, ...) hear(name, ...) end end\n"
            "    return function(...) hear(name, ...) end\n"
            "  end})\n"
            "end\n"
            "handler = hearing(true)\n"
            "GUICallbackCenter = hearing(false)\n"
            "lua_resource_loader = setmetatable({}, {__index = function(t, name)\n"
            "  return function(...) hear(name, ...) return true end end})\n"
            "function stand(uid) hear('stand', uid) end\n";
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
        lua_getglobal(L, "handler");
        mHandlerRef = luaL_ref(L, LUA_REGISTRYINDEX);
        editor_scene::Scene scene;
        scene.standBuilding = [](Building* building) {
            callLuaProc(nullptr, "stand", building->getUID());
            return !building->isEnded();
        };
        scene.standMapObject = [](const BaseMapObject& object) {
            callLuaProc(nullptr, "stand", object.uid);
            return !object.model->isEnded();
        };
        editor_scene::install(scene);
    }
    void TearDown() override {
        editor_scene::remove();
        ArmyTest::TearDown();
        luaZev::destroy();
    }

    // The army base with a titan mine, two towers, two garbage piles (the first being removed), two decorations,
    // crystals and a star port whose mercenaries cooldown ends in 60 s; the scripts' handler listens.
    StarBase* loadBase() {
        ProfileData answer = armyBase();
        answer.mutable_player_info()->set_crystals(kCrystals);
        builder::addBuild(answer, Building::btTitanMine, kMineUID, 1, 60, 10);
        builder::addBuild(answer, Building::btGattlingTower, kTowerUID, 1, 60, 30);
        builder::addBuild(answer, Building::btGattlingTower, kSiblingUID, 1, 64, 30);
        builder::findBuild(answer, kPortUID)->set_mercenaries_end_time(static_cast<uint32_t>(serverNow() + 60));
        for (uint32_t i = 0; i < 2; ++i) {
            auto* garbage = answer.mutable_star_base()->add_garbages();
            garbage->set_id(kGarbageUID + i);
            garbage->set_type(game_logic::garbage::ASTEROID1);
            garbage->set_crystals_count(5);
            garbage->mutable_position()->set_x(70 + 3 * static_cast<int32_t>(i));
            garbage->mutable_position()->set_y(70);
            auto* decoration = answer.mutable_star_base()->add_decorations();
            decoration->set_id(kDecorationUID + i);
            decoration->set_type(game_logic::decorations::FLAG_USA);
            decoration->mutable_position()->set_x(70 + 3 * static_cast<int32_t>(i));
            decoration->mutable_position()->set_y(76);
        }
        StarBase* base = load(answer);
        auto* listener = new GameAPIEventHandler();
        listener->setLuaRef(mHandlerRef);
        base->setListener(listener);
        base->start();
        takeActions();
        return base;
    }

    // Plans the end of the object (a UID, or "own") at the first call of `name`, in place of any earlier plan.
    static void plan(const std::string& name, const std::string& target) {
        const bool word = target == "own" || target == "release" || target == "replace";
        const std::string chunk = "ended = nil; plan = {['" + name + "'] = " + (word ? "'" + target + "'" : target) + "}";
        ASSERT_EQ(luaL_dostring(luaZev::getLuaState(), chunk.c_str()), 0);
    }
    static bool planDone() {
        lua_State* L = luaZev::getLuaState();
        luaL_dostring(L, "return next(plan) == nil");
        const bool done = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return done;
    }

    // The lines heard so far; taking them clears the record.
    static std::vector<std::string> heard() {
        lua_State* L = luaZev::getLuaState();
        std::vector<std::string> lines;
        lua_getglobal(L, "heard");
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            lines.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        luaL_dostring(L, "heard = {}");
        return lines;
    }
    static int32_t count(const std::vector<std::string>& lines, const std::string& prefix) {
        int32_t n = 0;
        for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
        return n;
    }

    // The server's clock, which the driven clock moves on from case to case.
    static int64_t serverNow() { return GSProtocol::getServerTimeCurrent(); }

    // The star port's mercenaries cooldown is over at the next step.
    static void endCooldown(StarBase* base) {
        for (int32_t i = 0; i < base->getProcessesCount(); ++i)
            if (base->getProcess(i)->getType() == Process::tMercTime)
                static_cast<gameAPI::MercenariesTimeProcess*>(base->getProcess(i))->setEndTime(serverNow() - 1);
    }

    // Steps the started base by whole seconds on the driven clock.
    void step(StarBase* base, int32_t seconds) {
        for (int32_t i = 0; i < seconds; ++i) {
            mClock.advanceMs(1000);
            base->update(1.0f);
        }
    }

    // Every object the base lists stands (not ended), every process works for a listed owner, and no UID is
    // listed twice.
    static void expectListsConsistent(const StarBase* base, const std::string& where) {
        std::vector<int32_t> uids;
        for (int32_t type = 0; type < Building::numBuildingTypes; ++type)
            for (const Building* building : *base->getBuildingsOfType(type)) {
                EXPECT_FALSE(building->isEnded()) << where << ": building " << building->getUID();
                uids.push_back(building->getUID());
            }
        for (int32_t i = 0; i < base->getGarbagesCount(); ++i) {
            EXPECT_FALSE(base->getGarbage(i)->isEnded()) << where;
            uids.push_back(base->getGarbage(i)->getUID());
        }
        for (int32_t i = 0; i < base->getDecorationsCount(); ++i) {
            EXPECT_FALSE(base->getDecoration(i)->isEnded()) << where;
            uids.push_back(base->getDecoration(i)->getUID());
        }
        std::sort(uids.begin(), uids.end());
        EXPECT_EQ(std::adjacent_find(uids.begin(), uids.end()), uids.end()) << where;
        for (int32_t i = 0; i < base->getProcessesCount(); ++i) {
            const Process* process = base->getProcess(i);
            EXPECT_FALSE(process->isEnded()) << where << ": process " << Process::getTypeName(process);
            const gameAPI::BaseObjectUID* owner = process->getOwner();
            ASSERT_NE(owner, nullptr) << where;
            EXPECT_FALSE(owner->isEnded()) << where << ": the owner of " << Process::getTypeName(process);
            EXPECT_TRUE(std::binary_search(uids.begin(), uids.end(), owner->getUID())) << where;
        }
    }

    static bool stands(const StarBase* base, int32_t uid) {
        return base->getBuildingByUID(uid) || base->getGarbageByUID(uid) || base->getDecorationByUID(uid);
    }

    int mHandlerRef = LUA_NOREF;
};

}  // namespace star_base_test
