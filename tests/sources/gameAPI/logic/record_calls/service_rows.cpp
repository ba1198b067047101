// The calls of the competitions, the battle's loading and finish, the match logs, the module inventory, the
// player's name and the account services, each driven against the test game server as in play.

#include <lua.hpp>

#include <functional>
#include <string>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/settings.h"
#include "sources/gameAPI/game_state.h"
#include "sources/gameAPI/logic/CorporateWars/CorporateWars.h"
#include "sources/gameAPI/logic/Duel/DuelInfo.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLogList.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/Recruiting/Recruiting.h"
#include "sources/gameAPI/logic/WarGames/WarGames.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/protocol/proto/missions.pb.h"
#include "sources/gameAPI/protocol/proto/pvp_match.pb.h"
#include "sources/gameAPI/services/account_migration.h"
#include "sources/gameAPI/services/coupons.h"
#include "sources/gameAPI/services/offline_mode.h"
#include "tests/sources/gameAPI/logic/attack/attack_answer.h"
#include "tests/sources/gameAPI/logic/record_calls/record_calls_rig.h"
#include "tests/support/profile_builder/competition_answers.h"
#include "tests/support/profile_builder/duel_answers.h"
#include "tests/support/profile_builder/meta_answers.h"
#include "tests/support/pump.h"

namespace record_calls_test {
namespace {

using gameAPI::AttackInfo;
using support::GameServer;
namespace duels = support::duel_answers;

constexpr const char* kOwnPlayer = "player-0001";
constexpr const char* kAttackPath = "proto_gs_api/star_base/attack";

void answer(RecordCallsTest& rig, const std::string& path, const gs_protocol::Response& response) {
    rig.server.setAnswer(path, response);
}

std::string plistOf(const std::string& body) { return "<plist version=\"1.0\"><dict>" + body + "</dict></plist>"; }

void runScript(const std::string& code) {
    lua_State* L = luaZev::getLuaState();
    ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
}

// Defines a global script function that records its calls as the handler's methods do, answering the result the
// C++ expects.
void defineHeard(const std::string& name, const std::string& result = "nil") {
    runScript("function " + name + "(...) hear('" + name + "', ...) return " + result + " end");
}

// The game set up over the base while the drive runs, as the answers that tell the scripts only then need.
class GameInited {
public:
    GameInited() { game_state::lifecycle::setInited(true); }
    ~GameInited() { game_state::lifecycle::setInited(false); }
    GameInited(const GameInited&) = delete;
    GameInited& operator=(const GameInited&) = delete;
};

// The row with the game set up over the base while it is driven, for the records that tell the scripts only then.
RecordRow inGame(RecordRow row) {
    row.drive = [drive = row.drive](RecordCallsTest& rig, StarBase* base) {
        const GameInited inited;
        drive(rig, base);
    };
    return row;
}

using Shape = std::function<void(builder::ProfileData& answer)>;

// The row of a call that the server's answer to the record's request makes.
RecordRow answeredRow(const char* site, const char* call, const char* path, const gs_protocol::Response& response,
                      std::function<void(StarBase*)> request, Shape shape = nullptr) {
    return {site, call,
            [=](RecordCallsTest& rig, StarBase* base) {
                answer(rig, path, response);
                request(base);
                rig.pumpUntilHeard(call);
            },
            shape};
}

// The scripts' end of the base the drive is in, if they ended one.
bool ended() { return ending_script::endedBase().address != nullptr; }

// A battle from the test server, up to its stage: the attack base entered after the own one (which ends with
// it), with the sibling tower in it and the scripts' handler listening; its preview, the loading (the scene's
// resources loaded, the start answered), the battle, its finish answered with a match log whose lost units may
// be recreated for crystals, and that recreation. It stops where the scripts ended the base.
enum class Stage { loading, battle, finished, recreated };

void battleUpTo(RecordCallsTest& rig, Stage last) {
    builder::ProfileData attack = attack_test::attackAnswer();
    builder::addBuild(attack, Building::btGattlingTower, kSiblingUID, 1, 64, 30);
    answer(rig, std::string(kAttackPath) + "/preview", GameServer::success(builder::serialise(attack)));
    answer(rig, std::string(kAttackPath) + "/enter", GameServer::success(""));
    answer(rig, std::string(kAttackPath) + "/apply_actions", GameServer::success(""));
    game_logic::pvp_match::PVPMatch match;
    match.set_match_id("M-9");
    match.set_time(1700000100);
    match.set_num_stars(2);
    match.set_num_trophies(5);
    match.set_destroyed_percent(50);
    match.set_is_attacker_win(true);
    *match.mutable_attacker() = attack.attack_mode_data().attacker_info();
    *match.mutable_defender() = attack.player_info();
    match.set_units_recreation_cost_crystals(0);
    answer(rig, std::string(kAttackPath) + "/finish", GameServer::success(match.SerializeAsString()));
    answer(rig, std::string(kAttackPath) + "/recreate_spawn_units_instantly", GameServer::success(""));
    defineHeard("getBattleAnalyticsString", "'stats'");
    defineHeard("getBattleAliveUnitsString", "'alive'");

    StarBase* own = gameAPI::profile::getStarBase();
    ASSERT_TRUE(gameAPI::profile::requestStarBaseForAttack("player-0002", false, false));
    ASSERT_TRUE(support::pumpUntil([own] {
        StarBase* current = gameAPI::profile::getStarBase();
        return current && current != own && current->getMode() == gameAPI::modeAttack;
    }));
    StarBase* base = gameAPI::profile::getStarBase();
    rig.listen(base);
    AttackInfo& info = base->getAttackInfo();
    ASSERT_TRUE(info.startPreview());
    ASSERT_TRUE(info.goToBattle());
    if (last == Stage::loading || ended()) return;
    event::fire(EVENT_RESOURCES_LOADING_FINISHED, nullptr);
    ASSERT_TRUE(support::pumpUntil([&] { return ended() || info.getStatus() == AttackInfo::sBattle; }));
    if (last == Stage::battle || ended()) return;
    ASSERT_TRUE(info.finishBattle("destroyed"));
    if (ended()) return;
    ASSERT_TRUE(support::pumpUntil([&] { return ended() || info.getStatus() == AttackInfo::sFinished; }));
    if (last == Stage::finished || ended()) return;
    ASSERT_TRUE(info.getMatchLog().recreateUnitsForCrystals());
}

RecordRow battleRow(const char* site, const char* call, Stage last) {
    return {site, call, [=](RecordCallsTest& rig, StarBase*) {
                battleUpTo(rig, last);
                rig.pumpUntilHeard(call);
            }};
}

// A player of the own base against one opponent.
duels::DuelStateInfo duelOf(int32_t protoStatus, uint32_t price = 0) {
    return duels::duelState(protoStatus, {duels::duelPlayer(kOwnPlayer, false, 4, 1, 1), duels::duelPlayer("p-9", true)},
                            price);
}

// The own base with a daily mission for a tournament place of three or better.
void withPlaceMission(builder::ProfileData& answer) {
    builder::addMission(answer.mutable_missions(), 1, gameAPI::Missions::dmWarGamesPositionUpperOrEqual, 0, 10, 5)
        ->mutable_mission()
        ->set_optional_target(3);
}

// A finished tournament with the own player first, answered to the war games' state request.
RecordRow tournamentRow(const char* site, const char* call, Shape shape = nullptr) {
    constexpr int32_t kTournamentFinished = 6;
    return inGame(answeredRow(
        site, call, "proto_gs_api/pvp_duel_tournament/state",
        GameServer::success(
            duels::tournamentState(kTournamentFinished, kOwnPlayer, {duels::scoreboardRow(kOwnPlayer, 60)}).SerializeAsString()),
        [](StarBase* base) {
            defineHeard("onWarGamesLoaded");
            base->getWarGames().requestCurrentState();
        },
        shape));
}

// The tournament's place told to the missions; every answer to the state request still ends with
// "onWarGamesLoaded", also once a script ended the base at the place.
RecordRow placeRow() {
    RecordRow row = tournamentRow("WarGames.cpp loadState, the place told to the missions (Missions.cpp notifyChanged)",
                                  "onMissionStateChanged", withPlaceMission);
    row.toldAfterEnd = {"onWarGamesLoaded"};
    return row;
}

std::vector<RecordRow> competitionRows() {
    namespace competitions = support::competition_answers;
    constexpr int32_t kStarted = 4;
    constexpr int32_t kFinished = 5;
    const auto inCorporation = [](builder::ProfileData& answer) { answer.set_player_corporation_id("C-1"); };
    return {
        answeredRow("CorporateWars.cpp onEvent, the rating", "onWarRatingLoaded",
                    "proto_gs_api/corporation_war_v2/war_rating",
                    GameServer::success(competitions::warRatingAnswer("C-1", 2)),
                    [](StarBase* base) { base->getCorporateWars().requestWarRating("C-1"); }),
        inGame(answeredRow(
            "CorporateWars.cpp onStateAnswer", "onCorpWarsLoaded", "proto_gs_api/corporation_war_v2/war_state",
            GameServer::success(competitions::warState(game_logic::corporation_war::WAR, 2, 1, {}).SerializeAsString()),
            [](StarBase* base) { base->getCorporateWars().requestWarStatus(); }, inCorporation)),
        answeredRow("DuelInfo.cpp onStateAnswer, the state", "onCurrentDuelStateLoaded", "proto_gs_api/pvp_duel/state",
                    GameServer::success(duelOf(kFinished).SerializeAsString()),
                    [](StarBase* base) { base->getCurrentDuelInfo().requestCurrentDuelState(); }),
        answeredRow("DuelInfo.cpp onStateAnswer, a paid search", "onCurrentDuelStateLoaded",
                    "proto_gs_api/pvp_duel/search", GameServer::success(duelOf(kStarted, 7).SerializeAsString()),
                    [](StarBase* base) { base->getCurrentDuelInfo().requestSearch(); }),
        answeredRow("DuelInfo.cpp onHistoryAnswer", "onDuelHistoryLoaded", "proto_gs_api/pvp_duel/history",
                    GameServer::success(duels::duelHistory({duelOf(kFinished)})),
                    [](StarBase* base) { base->getCurrentDuelInfo().requestDuelHistory(); }),
        answeredRow("Recruiting.cpp handleResponse, the board", "onRecruitingBoardStateResponse",
                    "proto_gs_api/recruiting/board/state",
                    GameServer::success(competitions::recruitingBoard(3, {"DE"}).SerializeAsString()),
                    [](StarBase*) { recruiting::getRecruitingBoardState("", 10, 0, 0, "", 0); }),
        answeredRow("Recruiting.cpp handleResponse, the player's request", "onPlayerRequestResponse",
                    "proto_gs_api/recruiting/request/state",
                    GameServer::success(competitions::recruitingRequest(kOwnPlayer).SerializeAsString()),
                    [](StarBase*) { recruiting::getPlayerRecruitingRequest(); }),
        tournamentRow("WarGames.cpp onStateAnswer", "onWarGamesLoaded"),
        placeRow(),
    };
}

std::vector<RecordRow> battleRows() {
    return {
        battleRow("AttackInfo.cpp goToBattle", "onLoadingAttackStart", Stage::loading),
        battleRow("AttackInfo.cpp startBattle", "onLoadingAttackFinish", Stage::battle),
        battleRow("AttackInfo.cpp finishBattle, the analytics", "getBattleAnalyticsString", Stage::finished),
        battleRow("AttackInfo.cpp finishBattle, the units alive", "getBattleAliveUnitsString", Stage::finished),
        battleRow("MatchLogRecreation.cpp onEvent", "onUnitsRecreationFinish", Stage::recreated),
    };
}

std::vector<RecordRow> ownRecordRows() {
    return {
        answeredRow("MatchLogList.cpp onEvent, the named callback", "onMatchLogsLoaded",
                    "proto_gs_api/star_base/owner/match_log", GameServer::success(""),
                    [](StarBase* base) {
                        base->getMatchLogList().makeMatchLogsRequest("attack", "GUICallbackCenter", "onMatchLogsLoaded");
                    }),
        answeredRow("InventoryRequests.cpp onEvent", "onModuleInventoryUpdated",
                    "proto_gs_api/star_base/owner/player_modules", GameServer::success(""),
                    [](StarBase* base) { base->getInventory().requestCurrentModules(); }),
        answeredRow("PlayerInfo.cpp onEvent", "onPlayerNameSetup", "proto_gs_api/star_base/owner/set_name",
                    GameServer::success(support::meta_answers::playerNameAnswer("Vega Prime")),
                    [](StarBase* base) { base->getPlayerInfo().setPlayerName("Vega Prime", false); }),
    };
}

std::vector<RecordRow> accountRows() {
    constexpr const char* kGenerate = "proto_gs_api/credentials/init/generate_account_token";
    constexpr const char* kFind = "proto_gs_api/credentials/init/find_account_by_token";
    const auto obtain = [](StarBase*) { gameAPI::accMigration::obtainKey(); };
    const auto check = [](StarBase*) { gameAPI::accMigration::checkKeyOnServer("K7PQ2M"); };
    return {
        answeredRow("coupons.cpp onEvent", "onCouponApplyResult", "proto_gs_api/star_base/owner/apply_coupon",
                    GameServer::success(plistOf("<key>reward_crystals</key><integer>50</integer>")),
                    [](StarBase*) { coupons::useKey("SPRING-2026-XK9Q"); }),
        answeredRow("account_migration.cpp onEvent, a token", "onSecretKeyObtained", kGenerate,
                    GameServer::success(
                        plistOf("<key>token</key><string>K7PQ2M</string><key>ttl</key><integer>600</integer>")),
                    obtain),
        answeredRow("account_migration.cpp onEvent, no token", "onSecretKeyObtained", kGenerate,
                    GameServer::failure(500, "Internal", "down"), obtain),
        answeredRow("account_migration.cpp onEvent, the account found", "onSecretKeyValidated", kFind,
                    GameServer::success(plistOf("<key>exists</key><true/><key>account_id</key><string>ACC-77</string>"
                                                "<key>new_level</key><integer>5</integer>")),
                    check),
        answeredRow("account_migration.cpp onEvent, a wrong key", "onSecretKeyInvalidated", kFind,
                    GameServer::success(plistOf("<key>exists</key><false/>")), check),
        answeredRow("account_migration.cpp onEvent, the check failed", "onSecretKeyInvalidated", kFind,
                    GameServer::failure(500, "Internal", "down"), check),
        {"offline_mode.cpp onEvent, the skipped tutorial", "_skipTutorial",
         [](RecordCallsTest& rig, StarBase* base) {
             // The tutorial played offline from a first start, its skip asked, the own base's scene loaded.
             runScript("TutorialManager = {_skipTutorial = function(...) hear('_skipTutorial', ...) end}");
             settings::set(settings::siOfflineTutorial, "1");
             offline_mode::init();
             EXPECT_TRUE(offline_mode::isActive());
             offline_mode::requestSkip();
             event::fire(EVENT_STAR_BASE_SCENE_LOADED, base);
             offline_mode::stop();
             offline_mode::shutdown();
             settings::set(settings::siOfflineTutorial, "0");
             rig.pumpUntilHeard("_skipTutorial");
         }},
    };
}

}  // namespace

std::vector<RecordRow> serviceRows() {
    std::vector<RecordRow> rows;
    for (auto family : {competitionRows, battleRows, ownRecordRows, accountRows})
        for (RecordRow& row : family()) rows.push_back(std::move(row));
    return rows;
}

}  // namespace record_calls_test
