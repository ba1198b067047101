#pragma once

// The rig of the model's callback table: an own base whose scripts (ending_script.h), at a planned call, end an
// object while the C++ frames that made the call still hold theirs. A scene stands new objects and lets the
// scripts answer first, as the scene objects' establish callbacks do.

#include <lua.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/logic/processes/MercenariesTimeProcess.h"
#include "sources/gameAPI/logic/processes/Process.h"
#include "sources/gameAPI/protocol/proto/decorations.pb.h"
#include "sources/gameAPI/protocol/proto/garbage.pb.h"
#include "tests/sources/gameAPI/logic/army_rig.h"
#include "tests/sources/gameAPI/logic/base_lists.h"
#include "tests/sources/gameAPI/logic/ending_script.h"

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

class ModelCallbacksTest : public ArmyTest {
protected:
    void SetUp() override {
        ArmyTest::SetUp();
        luaZev::create(nullptr);
        mHandlerRef = ending_script::install();
        ending_script::installScene();
    }
    void TearDown() override {
        editor_scene::remove();
        ArmyTest::TearDown();
        luaZev::destroy();
    }

    // The army base with a titan mine, two towers, two garbage piles (the first being removed), two decorations,
    // crystals and a star port whose mercenaries cooldown ends in 60 s, with what `more` adds; the scripts'
    // handler listens.
    StarBase* loadBase(const std::function<void(ProfileData&)>& more = nullptr) {
        ProfileData answer = armyBase();
        if (more) more(answer);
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

    static void plan(const std::string& name, const std::string& target) { ending_script::plan(name, target); }
    static bool planDone() { return ending_script::planDone(); }
    static std::vector<std::string> heard() { return ending_script::heard(); }
    static int32_t count(const std::vector<std::string>& lines, const std::string& prefix) {
        return ending_script::count(lines, prefix);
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

    static void expectListsConsistent(const StarBase* base, const std::string& where) {
        base_lists::expectConsistent(base, where);
    }
    static bool stands(const StarBase* base, int32_t uid) { return base_lists::stands(base, uid); }

    int mHandlerRef = LUA_NOREF;
};

}  // namespace star_base_test
