#pragma once

// An attack base entered through the test game server with a real script state: the star base named by the
// action, the attack as the script global `attack`, and the battle log's pieces the server received.

#include <lua.hpp>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevConvert.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/pvp_match.pb.h"
#include "sources/gameAPI/protocol/proto/technology.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameplay/attack/AttackInfoScriptExport.h"
#include "sources/gameplay/border/starbase_border.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/gameplay/input/input_manager.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/pathfinder/pathFinder.h"
#include "tests/sources/gameAPI/logic/attack/attack_answer.h"
#include "tests/sources/gameAPI/logic/attack/attack_log_rig.h"
#include "tests/sources/gameAPI/profile/session_rig.h"

namespace attack_test {

using gameAPI::AttackInfo;
using gameAPI::StarBase;
using support::GameServer;
namespace builder = support::profile_builder;

constexpr const char* kAttackBase = "proto_gs_api/star_base/attack";

class AttackSessionTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        vary::createQueue(game_queues::kAttackLogQueue, game_queues::kAttackLogQueueDesc);
        gameAPI::session::start();
        game_export::registerAll();
        luaZev::create(nullptr);
        events.listen({EVENT_STAR_BASE_READY, EVENT_ATTACK_STATUS_CHANGED, EVENT_GS_REQUEST_ERROR});
        server.setAnswer(std::string(kAttackBase) + "/apply_actions", GameServer::success(""));
    }
    void TearDown() override {
        luaZev::destroy();
        SessionRig::TearDown();
        vary::destroyQueue(game_queues::kAttackLogQueue);
    }

    StarBase* enter(const char* action, const builder::ProfileData& answer, bool replay) {
        server.setAnswer(std::string(kAttackBase) + "/" + action, GameServer::success(builder::serialise(answer)));
        EXPECT_TRUE(replay ? gameAPI::profile::requestStarBaseForReplay("M-1")
                           : gameAPI::profile::requestStarBaseForAttack("player-0002", false, false));
        EXPECT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
        StarBase* base = gameAPI::profile::getStarBase();
        if (!base) return nullptr;
        lua_State* L = luaZev::getLuaState();
        toLua(L, &base->getAttackInfo());
        lua_setglobal(L, "attack");
        return base;
    }

    void run(const char* code) {
        lua_State* L = luaZev::getLuaState();
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }

    // The "attack_log" pieces the server received, joined in the order they came.
    std::string receivedLog(size_t* pieces) {
        std::string joined;
        *pieces = 0;
        for (const auto& request : requestsTo(std::string(kAttackBase) + "/apply_actions"))
            for (const auto& action : actionsOf(request))
                if (action.name() == "attack_log") {
                    joined += action.args(0).data();
                    ++*pieces;
                }
        return joined;
    }

    // Takes the answer's headquarters out, for a fixture that places its own under the same UID.
    static void removeHeadquarters(builder::ProfileData& answer) {
        auto* builds = answer.mutable_star_base()->mutable_builds();
        for (int i = builds->size() - 1; i >= 0; --i)
            if (builds->Get(i).type() == gameAPI::Building::toProto(gameAPI::Building::btHeadquarters))
                builds->DeleteSubrange(i, 1);
    }

    // A technology group of the type (one use, level 0) in the attack's answer.
    static void addTechnology(builder::ProfileData& answer, int32_t techType) {
        auto* tech = answer.mutable_attack_mode_data()->add_technologies();
        tech->set_type(static_cast<game_logic::technology::TechnologyType>(techs::toProto(techType)));
        tech->set_count(1);
        tech->set_level(0);
    }

    // A one-finger touch on the battle map's cell, down or lifted, through the input manager.
    static void touch(TouchEvent::Kind kind, const Vec2& cell) {
        const Vec2 screen = camerahlx::convertWorldToScreen(map::cellToPos(cell));
        TouchEvent event{};
        event.kind = kind;
        event.changedPoints[0] = event.allPoints[0] = {screen.x, screen.y};
        event.numChanged = event.numAll = 1;
        input_manager::onTouch(event);
    }
    // A technology aimed by a touch that drops nothing and fired where the finger lifts.
    static void aim(int32_t techType, const Vec2& cell) {
        input_manager::setSpawnType(input_manager::kNoSpawn);
        input_manager::setTechType(techType);
        touch(TouchEvent::kBegan, cell);
        touch(TouchEvent::kEnded, cell);
        input_manager::setTechType(-1);
    }

    // The battle map with its path finder (no search budget), the camera, the base border and the input manager.
    static void openBattleMap() {
        settings::set(settings::siPathFinderBudgetMicros, "0");
        map::init();
        pathFinder::init(map::kMapCells, map::kMapCells);
        camerahlx::init();
        starbase_border::init();
        input_manager::init();
    }
    static void closeBattleMap() {
        if (!map::isInited()) return;
        input_manager::shutdown();
        starbase_border::shutdown();
        camerahlx::shutdown();
        map::shutdown();
        pathFinder::shutdown();
    }
};

}  // namespace attack_test
