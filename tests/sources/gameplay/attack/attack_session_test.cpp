// An attack against the test game server, driven from a real script state: the attack base, preview, battle
// start with its "enter" request, battle operations with their actions and the battle log's pieces, the finish
// request and its answer, and a replay that finishes at once.

#include <lua.hpp>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/protocol/proto/pvp_match.pb.h"
#include "tests/sources/gameplay/attack/attack_session_rig.h"

namespace attack_test {
namespace {


// The attack moves through its statuses in a fixed order: preview, going to battle, battle,
// finishing, finished. Script code drives the opening steps and C++ calls do the rest. The bytes
// the server received are then played back, so what was sent is checked as well as what the attack
// holds.
TEST_F(AttackSessionTest, AnAttackRunsFromPreviewToItsMatchLog) {
    StarBase* base = enter("preview", attackAnswer(), false);
    ASSERT_NE(base, nullptr);
    AttackInfo& attack = base->getAttackInfo();
    run("assert(attack:isValid() and attack:getNumUnitGroups(0) == 1 and attack:getSelectedStarPortIndex() == 0)\n"
        "assert(attack:startPreview() and attack:getStatus() == AttackInfo.sPreview or attack:getStatus() == 2)\n"
        "assert(attack:goToBattle())\n");
    EXPECT_EQ(attack.getStatus(), AttackInfo::sGoingToBattle);
    // The answer has to be set before the pumping below lets the "enter" request be served.
    // goToBattle alone leaves the attack waiting; it reaches sBattle after the loading event.
    server.setAnswer(std::string(kAttackBase) + "/enter", GameServer::success(""));
    bool cancelled = false;
    event::fire(EVENT_RESOURCES_LOADING_FINISHED, &cancelled);
    ASSERT_TRUE(pumpUntil([&] { return attack.getStatus() == AttackInfo::sBattle; }));
    const auto enters = requestsTo(std::string(kAttackBase) + "/enter");
    ASSERT_EQ(enters.size(), 1u);
    // The build id travels as four raw bytes, lowest first: 0x46 is UID 70. The explicit length 4
    // keeps the zero bytes, which would otherwise end the string after one character.
    EXPECT_EQ(enters[0].arg("star_port_build_id"), std::optional<std::string>(std::string("\x46\0\0\0", 4)));
    run("assert(attack:inBattle())");

    // Spawns, hits and building damage; a refused hand-on keeps its bytes for the next one.
    ASSERT_EQ(attack.unitSpawn(0, 0, {3, 4}), 0);
    EXPECT_TRUE(attack.hitUnit(0, 30));
    gameAPI::Building* mine = base->getBuildingByUID(20);
    // Twice the maximum health destroys the building whatever health the fixture gives it. The
    // fixture has to hold a building with UID 20.
    ASSERT_TRUE(mine->applyDamage(mine->getMaxHealth() * 2));
    attack.getAttackLog().update(1.1f);
    gameAPI::protocol::sendActions(true);
    // The first batch must be finished before the protocol is disabled below, so that only the
    // second hand-on is refused.
    ASSERT_TRUE(pumpUntil([] { return gameAPI::protocol::getBatchesInFlight() == 0; }));
    EXPECT_TRUE(attack.unitAttack(0));
    gameAPI::protocol::setDisabled(true);
    attack.getAttackLog().update(1.1f);
    gameAPI::protocol::setDisabled(false);
    // The refused bytes go out on this next update, though its step is tiny beside the 1.1 used
    // above.
    attack.getAttackLog().update(0.01f);
    gameAPI::protocol::sendActions(true);
    ASSERT_TRUE(pumpUntil([] { return gameAPI::protocol::getBatchesInFlight() == 0; }));

    // This is the body of the "finish" answer, from which the attack's match log is filled. The
    // negative trophy count shows that a loss keeps its sign.
    game_logic::pvp_match::PVPMatch match;
    match.set_match_id("M-77");
    match.set_time(1700000100);
    *match.mutable_attacker() = attackAnswer().attack_mode_data().attacker_info();
    *match.mutable_defender() = attackAnswer().player_info();
    match.set_num_stars(2);
    match.set_num_trophies(-7);
    match.set_destroyed_percent(50);
    match.set_is_attacker_win(true);
    server.setAnswer(std::string(kAttackBase) + "/finish", GameServer::success(match.SerializeAsString()));
    // finishBattle takes the "stats" and "saved_units" arguments from these script globals, so
    // they must be defined before it is called.
    run("function getBattleAnalyticsString() return 'stats-1' end\n"
        "function getBattleAliveUnitsString() return 'alive-1' end\n");
    ASSERT_TRUE(attack.finishBattle("destroyed"));
    // The call itself only reaches sFinishing; the server's answer, handled while pumping, brings
    // sFinished.
    EXPECT_EQ(attack.getStatus(), AttackInfo::sFinishing);
    ASSERT_TRUE(pumpUntil([&] { return attack.getStatus() == AttackInfo::sFinished; }));
    const auto finishes = requestsTo(std::string(kAttackBase) + "/finish");
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].arg("end_reason"), std::optional<std::string>("destroyed"));
    EXPECT_EQ(finishes[0].arg("stats"), std::optional<std::string>("stats-1"));
    EXPECT_EQ(finishes[0].arg("saved_units"), std::optional<std::string>("alive-1"));
    gameAPI::MatchLog& matchLog = attack.getMatchLog();
    EXPECT_TRUE(matchLog.isLoaded());
    EXPECT_EQ(matchLog.getMatchId(), "M-77");
    EXPECT_EQ(matchLog.getNumStars(), 2u);
    EXPECT_EQ(matchLog.getNumTrophies(), -7);
    EXPECT_TRUE(matchLog.isAttackerWin());

    size_t pieces = 0;
    const std::string log = receivedLog(&pieces);
    // The hand-on refused while the protocol was disabled adds no piece of its own to this count.
    EXPECT_EQ(pieces, 3u);
    EXPECT_EQ(log, Bytes(reinterpret_cast<const char*>(attack.getAttackLog().getData()),
                         attack.getAttackLog().getWrittenSize()))
        << "every byte once, in order";
    // The player reads the server's joined bytes rather than the attack's own buffer, so a log
    // that cannot be replayed from the server's side fails here.
    AttackLog player;
    EventLines listener(&player);
    ASSERT_TRUE(player.setupPlayer(log.data(), static_cast<uint32_t>(log.size())));
    player.setReplayListener(&listener);
    ASSERT_TRUE(player.startPlaying(180));
    // The explicit updates above add up to 2.21, while 100 steps of 0.5 cover 50. The limit stops
    // the loop if the player never leaves sPlaying.
    for (int32_t i = 0; i < 100 && player.getStatus() == AttackLog::sPlaying; ++i) player.update(0.5f);
    EXPECT_EQ(listener.lines, (std::vector<std::string>{"spawnUnit 0 3 4", "hitUnit 0 30", "hitBuilding 20 100",
                                                        "unitAttack 0", "replayEnd"}));
    std::vector<std::string> attackActions;
    for (const auto& request : requestsTo(std::string(kAttackBase) + "/apply_actions"))
        for (const auto& action : actionsOf(request))
            if (action.name() != "attack_log") attackActions.push_back(action.name());
    // The unit's hit and its attack have no action of their own here; they show up in the log's
    // lines above.
    EXPECT_EQ(attackActions, (std::vector<std::string>{"unit_spawn", "attack_progress", "building_hit"}));
    // Five is one change for each status passed: preview, going to battle, battle, finishing and
    // finished.
    EXPECT_GE(events.count(EVENT_ATTACK_STATUS_CHANGED), 5u);
    // The result is dropped, so asserts raised during this run are not checked.
    asserts.take();
}

TEST_F(AttackSessionTest, AReplayFinishesAtOnceAtSpeedOne) {
    auto answer = attackAnswer();
    // The protocol's mode numbers are one above those of gameAPI, hence the added 1.
    answer.set_mode(static_cast<game_logic::profile_data::ModeType>(gameAPI::modeReplay + 1));
    const Bytes recorded = "\x07" + le<float>(180.0f) + Bytes(1, '\x0b') + le<int16_t>(1);
    // The log must be in the answer before enter() serialises it.
    answer.mutable_replay_mode_data()->set_attack_log(recorded);
    StarBase* base = enter("replay", answer, true);
    ASSERT_NE(base, nullptr);
    AttackInfo& attack = base->getAttackInfo();
    // A replay is in battle as soon as goToBattle returns: no loading event is fired and no
    // "enter" answer is set.
    run("assert(attack:startPreview())\nassert(attack:goToBattle())\nassert(attack:inBattle())\n"
        "assert(attack:selectStartPort(0))\n");
    EXPECT_EQ(attack.getAttackLog().getStatus(), AttackLog::sPlaying);
    attack.getAttackLog().setSpeed(3);
    // The log's speed is passed on to its queue, so finishing has to put the queue back to 1, as
    // checked below.
    EXPECT_EQ(vary::getQueueSpeed(game_queues::kAttackLogQueue), 3.0f);
    ASSERT_TRUE(attack.finishBattle(""));
    // There is no pumping between the call and this check: a replay skips sFinishing and asks the
    // server for nothing.
    EXPECT_EQ(attack.getStatus(), AttackInfo::sFinished);
    EXPECT_EQ(vary::getQueueSpeed(game_queues::kAttackLogQueue), 1.0f);
    EXPECT_TRUE(requestsTo(std::string(kAttackBase) + "/finish").empty());
    asserts.take();
}

TEST_F(AttackSessionTest, ScriptMethodsGiveTheirFallbacks) {
    ASSERT_NE(enter("preview", attackAnswer(), false), nullptr);
    // Bad indexes give a fallback that depends on the method: -1 for counts, levels of resources
    // and lookups, 10 for types, 0 for a UID, nil for a hero. The last line passes the class table
    // instead of an object and gets nil, not a script error.
    run("assert(attack:getNumUnitGroups(7) == -1)\n"
        "assert(attack:getUnitGroupType(0, 5) == 10 and attack:getTechGroupType(0, 0) == 10)\n"
        "assert(attack:getUnitGroupSize(4, 0) == -1 and attack:getUnitGroupByType(0, 9) == -1)\n"
        "assert(attack:getAvailableResource(3) == -1 and attack:getLootedResource(7) == -1)\n"
        "assert(attack:getStarPortUID(9) == 0 and attack:getStarPortUnitsCapacity(0) == 20)\n"
        "assert(attack:unitSpawn(0, 0, nil) == -1)\n"
        "assert(attack:getHeroByID(1) == nil and attack:isTechsValid())\n"
        "assert(AttackInfo.getStatus(AttackInfo) == nil)\n");
    const auto raised = asserts.take();
    // The fallbacks are not silent: at least one of these calls also raises an assert, which is
    // taken here.
    EXPECT_FALSE(raised.empty());
}

// The names are compared as a sequence, so adding, renaming or moving an exported method means
// changing this list too.
TEST_F(AttackSessionTest, TheMethodsComeInTheirOrder) {
    const std::vector<std::string> expected = {
        "isValid", "getStatus", "getDestroyedPercent", "inBattle", "getNumStarports", "getStarPortUnitsCapacity",
        "selectStartPort", "getStarPortUID", "getSelectedStarPortIndex", "getNumUnitGroups", "getUnitGroupNumSpawned",
        "getUnitGroupSize", "getUnitGroupByType", "getUnitGroupLevel", "getUnitGroupType", "addUnitGroupTutorial",
        "clearUnitGroups", "getNumTechGroups", "techUse", "getTechGroupType", "getTechGroupByType",
        "getTechGroupLevel", "getTechGroupSize", "getTechGroupNumUsed", "isAnyTechUsed", "isAllTechsUsed",
        "techAction", "techUpdateBuff", "isTechsValid", "getNumHeroes", "getHeroByID", "getHeroByType",
        "getHeroLevelByType", "getAvailableResource", "getLootedResource", "getLootedResourceWithBonuses",
        "getResultResource", "getAttackerInfoPtr", "startPreview", "goToBattle", "unitSpawn", "unitAttack",
        "unitMove", "canSearchOther", "getHQLevel", "getMercenariesCooldown", "setMaxMercenariesCooldown",
        "getInfo_MercenrariesCooldownTime", "getHasNext", "getIgnoreResourceLootCoef", "getTimerEnabled",
        "getBattleTime", "__gc",
    };
    const LuaMethodTable& methods = luaClassExport<AttackInfo>().methods;
    std::vector<std::string> names;
    // The table ends with an entry whose name is null, which is what stops the loop.
    for (const luaL_Reg* reg = methods.getRegs(); reg->name; ++reg) names.push_back(reg->name);
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace attack_test
