// Every sample base the local game server, the offline tutorial and the tests hand out stands whole in the client's
// scene: each object on cells of its own inside the building zone, so the scene refuses none of them. The busy base,
// beyond the building limits an answer may hold, is checked cell by cell on the scene of the base it extends.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/map_coords.h"
#include "sources/gameAPI/star_base_mode.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/pathfinder/pathFinder.h"
#include "sources/root/root.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tools/offline_answers/offline_answers.h"
#include "tools/test_game_server/attack_answers.h"
#include "tools/test_game_server/star_base_answers.h"

namespace {

using gameAPI::Building;
using gameAPI::StarBase;
using support::GameServer;
namespace builder = session_test::builder;

// The request whose answer carries the base to attack. The attack's enter request is answered with
// an empty success in SetUp.
constexpr const char* kAttackSearch = "proto_gs_api/star_base/attack/search";
constexpr uint32_t kServerStart = 1700000000;

// A base as the fake server will answer it, with the name that marks it in a failure and the mode
// the loaded base must report.
struct SampleBase {
    std::string name;
    gs_protocol::Response answer;
    int32_t mode;  // own: the first base of the start-up; attack: the base the attack searches
};

std::vector<SampleBase> sampleBases() {
    const support::RecordedRequest request;
    std::vector<SampleBase> bases = {
        {"sampleOwnBase", GameServer::success(builder::serialise(builder::sampleOwnBase())), gameAPI::modeOwn},
        {"test_game_server own base", test_game_server::ownBaseAnswer(request), gameAPI::modeOwn},
        {"test_game_server attack base", test_game_server::attackBaseAnswer(request), gameAPI::modeAttack},
    };
    for (const offline_answers::AnswerFile& file : offline_answers::buildAll()) {
        // rfind with position 0 can match only at the very start, so this is a prefix test: a name
        // that begins with the prefix gives 0, and any other gives npos. Every offline answer
        // without the prefix is thus loaded as an attack base.
        const bool own = file.name.rfind("star_base.owner.enter.", 0) == 0;
        bases.push_back(
            {"offline " + file.name, GameServer::success(file.bytes), own ? gameAPI::modeOwn : gameAPI::modeAttack});
    }
    return bases;
}

class SampleBasesSceneTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        events.listen({EVENT_STAR_BASE_SCENE_LOADED});
        server.setAnswer("proto_gs_api/news/state", GameServer::success(""));
        server.setAnswer("proto_gs_api/star_base/attack/enter", GameServer::success(""));
    }
    // Also called by the first test at the head of each round, the first time before any
    // root::init, so root::shutdown has to accept a root that was not started.
    void TearDown() override {
        root::shutdown();
        SessionRig::TearDown();
    }
    // Runs a chunk of script in the client's script state, as its buttons do.
    static void run(const char* code) {
        lua_State* L = luaZev::getLuaState();
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    // Counts the event before making the request, so an earlier load is not taken for the new one:
    // after the own base has loaded once, an attack needs a second event.
    bool sceneLoadedAfter(const std::function<void()>& request) {
        const size_t seen = events.count(EVENT_STAR_BASE_SCENE_LOADED);
        request();
        return pumpUntil([&] { return events.count(EVENT_STAR_BASE_SCENE_LOADED) > seen; });
    }
};

TEST_F(SampleBasesSceneTest, EveryObjectOfEverySampleBaseStands) {
    for (const SampleBase& base : sampleBases()) {
        SCOPED_TRACE(base.name);
        // Gives each base a fresh server, storage and client. The first pass ends the SetUp gtest
        // made, and the last round is left to gtest's own TearDown.
        TearDown();
        SetUp();
        const bool own = base.mode == gameAPI::modeOwn;
        if (own) {
            server.setAnswer(session_test::kOwnerEnter, base.answer);
            server.setAnswer(session_test::kOwnerActions, GameServer::success(""));
        } else {
            // An attack starts from a loaded own base, so a plain one answers the start-up and the
            // base under test answers the search.
            answerOwnBase(builder::answerForMode(gameAPI::modeOwn));
            server.setAnswer(kAttackSearch, base.answer);
        }
        // Started before root::init so that the log covers both loads.
        logCapture.start();
        const bool started = root::init() && sceneLoadedAfter([] { root::start(); });
        // An own base is done after the start-up. Otherwise the attack is requested only if the
        // start-up succeeded, and the script shuts the running game down first.
        const bool attacked =
            own || (started && sceneLoadedAfter([] { run("gameShutdown()\nBattle.requestAttack()"); }));
        const std::string log = logCapture.take();
        ASSERT_TRUE(started && attacked) << log;
        // The loaded event does not tell whether each object was placed, so refusals are looked
        // for in the log by this phrase.
        EXPECT_EQ(log.find("cannot establish"), std::string::npos) << log;
        const StarBase* loaded = gameAPI::profile::getStarBase();
        ASSERT_NE(loaded, nullptr);
        // Shows that the base under test is the one standing, not the own base left from the
        // start-up.
        EXPECT_EQ(loaded->getMode(), base.mode);
    }
}

TEST_F(SampleBasesSceneTest, TheBusyBasesExtraObjectsStandOnClearCells) {
    const builder::ProfileData sample = builder::sampleOwnBase();
    answerOwnBase(sample);
    logCapture.start();
    const bool started = root::init() && sceneLoadedAfter([] { root::start(); });
    const std::string log = logCapture.take();
    ASSERT_TRUE(started) << log;
    const auto inSample = [&](uint32_t uid) {
        for (const auto& build : sample.star_base().builds())
            if (build.uid() == uid) return true;
        return false;
    };
    const builder::ProfileData busy = builder::busyOwnBase(kServerStart);
    int32_t extra = 0;
    for (const auto& build : busy.star_base().builds()) {
        // These objects already stand in the loaded scene, so checking them again would find their
        // own cells taken.
        if (inSample(build.uid())) continue;
        ++extra;
        // The message numbers building types from one above the enum: type 1 is enum value 0.
        const int32_t side = Building::getFootprintSize(static_cast<Building::BuildingType>(build.type() - 1));
        const Vec2 corner = protoPosToMap(build.position().x(), build.position().y());
        ASSERT_TRUE(map::checkEstablishHere(corner, Vec2(static_cast<float>(side))))
            << "build " << build.uid() << " at " << build.position().x() << ":" << build.position().y();
        for (int32_t col = 0; col < side; ++col) {
            // Marks the whole footprint as not free, so that later extras are checked against this
            // one too. With side 3 and corner 10:20, the nine cells from 10:20 to 12:22 are taken.
            for (int32_t row = 0; row < side; ++row)
                pathFinder::setFree(static_cast<int32_t>(corner.x) + col, static_cast<int32_t>(corner.y) + row, false);
        }
    }
    // Keeps the loop from passing without checking anything, as it would if every uid were found
    // in the sample.
    EXPECT_EQ(extra, 60);
}

}  // namespace
