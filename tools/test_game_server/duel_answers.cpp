/*
 * Plays one duel at a time through a small state machine shared by the handlers. A search moves it
 * from none to started, the second state request after that to finished, and clear back to none,
 * filing a finished duel in the history. The duel itself is not stored: duelOf rebuilds it from
 * the stage. The tournament answers stand apart and touch none of this state.
 */
#include "tools/test_game_server/duel_answers.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "tests/support/profile_builder/duel_answers.h"

namespace test_game_server {
namespace {

namespace duels = support::duel_answers;

constexpr const char* kSelf = "player-0001";
constexpr const char* kOpponent = "player-0002";
constexpr uint32_t kPrice = 10;

enum class Stage { none, started, finished };

// The lock guards all the other fields. It is not recursive, so helpers called by a handler, such
// as duelOf, must not take it again.
struct Cycle {
    std::mutex lock;
    Stage stage = Stage::none;
    int32_t statesSinceSearch = 0;
    std::vector<duels::DuelStateInfo> history;
};

// One instance for the whole process, created on first use, so the history lasts until the server
// exits.
Cycle& cycle() {
    static Cycle state;
    return state;
}

// The duel of the stage; callers hold the cycle's lock.
duels::DuelStateInfo duelOf(Stage stage) {
    // The started and finished duels share players and price; they differ in the first argument, 4
    // against 5, and in the flag of kSelf. With no duel the list of players is empty.
    switch (stage) {
        case Stage::started:
            return duels::duelState(4, {duels::duelPlayer(kSelf, false, 3, 1, 1), duels::duelPlayer(kOpponent, false, 2, 2)},
                                    kPrice);
        case Stage::finished:
            return duels::duelState(5, {duels::duelPlayer(kSelf, true, 3, 1, 1), duels::duelPlayer(kOpponent, false, 2, 2)},
                                    kPrice);
        default: return duels::duelState(1, {}, kPrice);
    }
}

gs_protocol::Response answer(const duels::DuelStateInfo& duel, const char* what) {
    std::printf("test_game_server: duel %s, status %d\n", what, static_cast<int>(duel.status()));
    std::fflush(stdout);
    return support::GameServer::success(duel.SerializeAsString());
}

}  // namespace

void addDuelAnswers(support::GameServer& server) {
    server.setAnswerer("proto_gs_api/pvp_duel/search", [](const support::RecordedRequest&) {
        std::lock_guard<std::mutex> guard(cycle().lock);
        // A repeated search leaves a running or finished duel as it is and reports it again; a new
        // one needs a clear first.
        if (cycle().stage == Stage::none) {
            cycle().stage = Stage::started;
            cycle().statesSinceSearch = 0;
        }
        return answer(duelOf(cycle().stage), "search");
    });
    server.setAnswerer("proto_gs_api/pvp_duel/state", [](const support::RecordedRequest&) {
        std::lock_guard<std::mutex> guard(cycle().lock);
        // The count rises only while the duel is started, as the stage is tested first. The first
        // request makes it 1 and still reports started; the second makes it 2 and already reports
        // finished.
        if (cycle().stage == Stage::started && ++cycle().statesSinceSearch >= 2) cycle().stage = Stage::finished;
        return answer(duelOf(cycle().stage), "state");
    });
    server.setAnswerer("proto_gs_api/pvp_duel/clear", [](const support::RecordedRequest&) {
        std::lock_guard<std::mutex> guard(cycle().lock);
        // The newest duel goes to the front. A duel cleared before it finished leaves no entry.
        if (cycle().stage == Stage::finished) cycle().history.insert(cycle().history.begin(), duelOf(Stage::finished));
        cycle().stage = Stage::none;
        std::printf("test_game_server: duel cleared\n");
        std::fflush(stdout);
        return support::GameServer::success("");
    });
    server.setAnswerer("proto_gs_api/pvp_duel/history", [](const support::RecordedRequest&) {
        std::lock_guard<std::mutex> guard(cycle().lock);
        return support::GameServer::success(duels::duelHistory(cycle().history));
    });
    server.setAnswerer("proto_gs_api/pvp_duel_tournament/state", [](const support::RecordedRequest&) {
        auto state = duels::tournamentState(4, kSelf, {duels::scoreboardRow(kOpponent, 70), duels::scoreboardRow(kSelf, 45)});
        // Computed per request, so the countdown is always an hour ahead and does not run out
        // while the client keeps asking.
        state.set_countdown_timestamp(static_cast<uint32_t>(std::time(nullptr) + 3600));
        return support::GameServer::success(state.SerializeAsString());
    });
    server.setAnswerer("proto_gs_api/pvp_duel_tournament/skip_countdown",
                       [](const support::RecordedRequest&) { return support::GameServer::success(""); });
}

}  // namespace test_game_server
