/*
 * Drives the engine's Game Center calls and the platform-level hooks beneath them against a
 * scripted local player, so each sign-in, load and save ends the way the test has arranged.
 * Requests go down through the hooks set by setupCallbacks to the GameCenter object. Outcomes come
 * back as status events or through plain function callbacks, and both are recorded in
 * function-local statics. Those records outlive a single test, so they must be cleared before they
 * are used. The fixture's start() binds everything to one player and can be called again in the
 * middle of a test to switch to another.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZEVEngine/ios/services/GameCenter.h"
#include "ZEVEngine/native/common/game_center.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "frameworks/GameKit/scripted_game_kit.h"
#include "frameworks/GameKit/unavailable_game_kit.h"
#include "tests/support/assertion_capture.h"

namespace {

// The engine's Game Center facade over the Game Center service and a scripted local player.
class GameCenterTest : public support::AssertionTest {
protected:
    // The event system has to be up before the handler is subscribed, and the handler is in place
    // before start() so that no status posted from then on is missed.
    void SetUp() override {
        event::init();
        // The list is static and shared by the tests of this process, so a status left by an
        // earlier test would break the exact comparisons below.
        statuses().clear();
        event::subscribeHandler(EVENT_GAME_CENTER_STATUS, &onStatus);
        player.setIdentity("Ann", "G:1001");
        start(player);
    }
    // Takes things down in the reverse order of use: the facade, then the service object, then the
    // hooks, and the event system last. The assertion check comes at the very end so that it also
    // covers assertions raised by the shutdown itself.
    void TearDown() override {
        game_center::shutdown();
        center.reset();
        platform::resetCallbacks();
        event::unsubscribeHandler(EVENT_GAME_CENTER_STATUS, &onStatus);
        event::shutdown();
        EXPECT_EQ(asserts.take(), Texts{});
    }
    // Rebinds the facade and the hooks to the given player. The player is passed by reference and
    // must outlive the GameCenter built on it, that is, until the next start() or TearDown.
    void start(gamekit::LocalPlayer& local) {
        // SetUp gets here with no earlier init in the test, so shutdown has to accept being called
        // first.
        game_center::shutdown();
        // The old object is destroyed explicitly, because assigning the result of make_unique
        // would construct the new GameCenter while the old one still existed.
        center.reset();
        center = std::make_unique<GameCenter>(local);
        GameCenter::setupCallbacks();
        game_center::init();
    }
    // Brings the facade to the logged-in state through the full path: request, screen, answer. A
    // failed ASSERT only leaves this helper, so the calling test goes on after it.
    void signIn() {
        ASSERT_TRUE(game_center::login());
        ASSERT_TRUE(player.signInScreenShown());
        // A null error means the sign-in succeeded; the failing outcomes pass a gamekit::Error
        // instead.
        player.finishSignIn(nullptr);
        ASSERT_TRUE(game_center::isLoggedIn());
    }

    // Static because the event handler is a plain function with no access to the fixture object.
    static std::vector<intptr_t>& statuses() {
        static std::vector<intptr_t> list;
        return list;
    }
    // The status is carried in the pointer value itself, so it is converted to an integer and not
    // dereferenced.
    static void onStatus(unsigned char, void* data) { statuses().push_back(reinterpret_cast<intptr_t>(data)); }

    gamekit::ScriptedLocalPlayer player;
    gamekit::UnavailableLocalPlayer unavailable;
    // Declared after the players, so it is destroyed before them even if TearDown has not released
    // it.
    std::unique_ptr<GameCenter> center;
};

TEST_F(GameCenterTest, SignInReportsTheStatusAndASecondLoginIsRefused) {
    EXPECT_TRUE(game_center::isSupported());
    signIn();
    EXPECT_EQ(statuses(), std::vector<intptr_t>{game_center::gcsLoggedIn});
    EXPECT_STREQ(game_center::getPlayerName(), "Ann");
    EXPECT_STREQ(game_center::getPlayerId(), "G:1001");

    logCapture.start();
    // The refusal must leave no trace but the log line: no screen opens and the status count stays
    // at 1.
    EXPECT_FALSE(game_center::login());
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Attempt to login was ignored, because player is laready logged in."), std::string::npos);
    EXPECT_FALSE(player.signInScreenShown());
    EXPECT_EQ(statuses().size(), 1u);
}

// Runs each outcome on a fresh player and facade, since an unsupported answer changes what
// isSupported() returns from then on. That answer and an ordinary error both report gcsLoggedOut,
// so only isSupported() tells them apart; a cancellation has a status of its own.
TEST_F(GameCenterTest, SignInOutcomesReachTheEngineAsTheirStatus) {
    struct Case {
        const char* name;
        int32_t code;
        intptr_t status;
        bool supportedAfter;
    };
    const Case cases[] = {
        {"cancelled", gamekit::kErrorCancelled, game_center::gcsCancelled, true},
        {"unsupported", gamekit::kErrorNotSupported, game_center::gcsLoggedOut, false},
        {"other error", 3, game_center::gcsLoggedOut, true},
    };
    // Held by pointer so that a player keeps its address while the vector grows; the current
    // GameCenter still refers to the last one.
    std::vector<std::unique_ptr<gamekit::ScriptedLocalPlayer>> players;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        players.push_back(std::make_unique<gamekit::ScriptedLocalPlayer>());
        gamekit::ScriptedLocalPlayer& local = *players.back();
        start(local);
        // Cleared after start() so that the comparison sees only what this case's sign-in reports.
        statuses().clear();
        ASSERT_TRUE(game_center::login());
        const gamekit::Error error{c.code, c.name};
        local.finishSignIn(&error);
        EXPECT_EQ(statuses(), std::vector<intptr_t>{c.status});
        EXPECT_FALSE(game_center::isLoggedIn());
        EXPECT_EQ(game_center::isSupported(), c.supportedAfter);
    }
    // Moves the service back to the fixture's player before the local players are destroyed.
    // Without this, TearDown would shut down a GameCenter bound to a player that no longer exists.
    start(player);
}

// The player becomes authenticated without any login() call. The service notices this only when
// onActivate() runs, and reports it as a normal login.
TEST_F(GameCenterTest, SignInElsewhereIsSeenAtActivation) {
    player.setAuthenticatedElsewhere(true);
    center->onActivate();
    EXPECT_EQ(statuses(), std::vector<intptr_t>{game_center::gcsLoggedIn});
    EXPECT_TRUE(game_center::isLoggedIn());
    EXPECT_STREQ(game_center::getPlayerName(), "Ann");
    // Nothing changed: nothing reported.
    center->onActivate();
    EXPECT_EQ(statuses().size(), 1u);
}

// While logged out the getters return an empty string and not null, because EXPECT_STREQ tells the
// two apart. Each refused call also writes its own warning.
TEST_F(GameCenterTest, NameWhileLoggedOutIsEmptyAndWarned) {
    logCapture.start();
    EXPECT_STREQ(game_center::getPlayerName(), "");
    EXPECT_STREQ(game_center::getPlayerId(), "");
    EXPECT_FALSE(game_center::showAchievemntsUI());
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Request Player Name without logged in!"), std::string::npos);
    EXPECT_NE(log.find("Request Player ID without logged in!"), std::string::npos);
    EXPECT_NE(log.find("To show achievements UI you must login first!"), std::string::npos);
}

// A logout is only reported: the platform keeps the player signed in.
TEST_F(GameCenterTest, LogoutOnlyReportsAndTheNextLoginIsAnsweredAtOnce) {
    signIn();
    ASSERT_TRUE(game_center::logout());
    EXPECT_FALSE(game_center::isLoggedIn());
    // The platform player is still authenticated here, so an activation that looked only at the
    // platform would report a login again. The list must keep exactly two entries: logged in, then
    // logged out.
    center->onActivate();
    EXPECT_EQ(statuses(), (std::vector<intptr_t>{game_center::gcsLoggedIn, game_center::gcsLoggedOut}));
    ASSERT_TRUE(game_center::login());
    // No screen and no finishSignIn() are needed: the status has already arrived by the time
    // login() returns.
    EXPECT_FALSE(player.signInScreenShown());
    EXPECT_EQ(statuses().back(), game_center::gcsLoggedIn);
    EXPECT_TRUE(game_center::isLoggedIn());
}

TEST_F(GameCenterTest, AchievementsScreenOpensOnceAtATime) {
    signIn();
    EXPECT_TRUE(game_center::showAchievemntsUI());
    EXPECT_EQ(player.screenState(), gamekit::ssAchievements);
    // Refused while the first screen is still up; closing it is what makes the next call succeed.
    EXPECT_FALSE(game_center::showAchievemntsUI());
    player.closeGameCenterScreen();
    EXPECT_FALSE(player.gameCenterScreenShown());
    EXPECT_TRUE(game_center::showAchievemntsUI());
    // No achievements were loaded in this test, so progress falls back to 0.0 and an update is
    // refused instead of being sent to the platform.
    EXPECT_FALSE(game_center::areAchievementsLoaded());
    EXPECT_EQ(game_center::getAchievementProgress("first_win"), 0.0);
    EXPECT_FALSE(game_center::updateAchievementProgress("first_win", 50));
}

std::vector<std::string>& friendsSeen() {
    static std::vector<std::string> list;
    return list;
}
// Counts the answers apart from the ids, because an empty answer adds no id and would otherwise
// look the same as no answer at all.
int& friendAnswers() {
    static int count = 0;
    return count;
}
void onFriends(const char* const* ids, int32_t count) {
    ++friendAnswers();
    for (int32_t i = 0; i < count; ++i) friendsSeen().emplace_back(ids[i]);
}

// A load that returns no list answers an empty one, so a later load is accepted.
TEST_F(GameCenterTest, FriendsWithoutAListAnswerEmptyAndFreeTheRequest) {
    friendsSeen().clear();
    friendAnswers() = 0;
    signIn();
    EXPECT_TRUE(platform::gameCenterIsLoggedIn());
    // nullopt stands for no list at all, which differs from a list with no entries. The callback
    // still has to run once, or the request would stay open and block the next load.
    player.setFriends(std::nullopt);
    ASSERT_TRUE(center->getFriends(&onFriends));
    EXPECT_EQ(friendAnswers(), 1);
    EXPECT_TRUE(friendsSeen().empty());
    // The 31-character id is left out as a whole, not shortened, and its neighbours still arrive:
    // three ids go in, G:2 and G:3 come out.
    player.setFriends(std::vector<std::string>{"G:2", std::string(31, 'x'), "G:3"});
    ASSERT_TRUE(center->getFriends(&onFriends));
    EXPECT_EQ(friendsSeen(), (std::vector<std::string>{"G:2", "G:3"}));
}

// Records of the hooks' callbacks.
struct AchievementSeen {
    // Texts are copied into strings, so a record stays valid after the callback's list is gone.
    std::string identifier;
    double progress;
    bool completed;
    bool hidden;
    std::string title;
    std::string description;
};
struct HookAnswers {
    std::vector<bool> invites;
    std::vector<std::pair<bool, std::vector<AchievementSeen>>> loads;
    std::vector<bool> updates;
    std::vector<std::pair<bool, std::string>> saves;           // failed, name
    std::vector<std::pair<std::string, std::string>> games;  // bytes (empty: none), name
    // Set when a load passes a null pointer together with a non-zero size. The games list cannot
    // show this, because it stores an empty string for null data whatever the size.
    bool nullDataWithSize = false;
};
HookAnswers& answers() {
    static HookAnswers seen;
    return seen;
}
void onInvited(bool success) { answers().invites.push_back(success); }
void onAchievements(bool success, const platform::AchievementInfo* list, int32_t count) {
    std::vector<AchievementSeen> seen;
    for (int32_t i = 0; i < count; ++i) {
        seen.push_back({list[i].identifier, list[i].progress, list[i].completed, list[i].hidden, list[i].title,
                        list[i].description});
    }
    answers().loads.emplace_back(success, seen);
}
void onUpdated(bool success) { answers().updates.push_back(success); }
// The flag here means failure, the reverse of the success flag given to the other callbacks, so a
// good save is recorded as {false, name}.
void onSaved(bool failed, const char* name) { answers().saves.emplace_back(failed, name); }
void onLoaded(const void* data, uint32_t size, const char* name) {
    // Accumulates with |= so that one bad call stays visible until the answers are reset, however
    // many good ones follow.
    answers().nullDataWithSize |= !data && size;
    // Built from pointer and size, so data containing zero bytes is compared in full.
    answers().games.emplace_back(data ? std::string(static_cast<const char*>(data), size) : "", name);
}

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Adds a reset of the recorded hook answers to the base fixture, for tests that call the platform
// hooks directly and count what comes back.
class GameCenterHooksTest : public GameCenterTest {
protected:
    void SetUp() override {
        GameCenterTest::SetUp();
        answers() = {};
    }
};

// No sign-in is done here: the invitation is accepted while the player is logged out.
TEST_F(GameCenterHooksTest, FriendRequestCallsBackOnceWhenTheComposerCloses) {
    const char* ids[] = {"G:2", "G:3"};
    ASSERT_TRUE(platform::gameCenterInviteFriends(ids, 2, &onInvited));
    EXPECT_TRUE(player.friendRequestShown());
    EXPECT_EQ(player.friendRequestRecipients(), (std::vector<std::string>{"G:2", "G:3"}));
    // One invitation at a time; recipients and a callback are needed.
    EXPECT_FALSE(platform::gameCenterInviteFriends(ids, 1, &onInvited));
    player.closeFriendRequest();
    EXPECT_FALSE(player.friendRequestShown());
    EXPECT_EQ(answers().invites, std::vector<bool>{true});
    // Closing again with no composer open must not call back a second time.
    player.closeFriendRequest();
    EXPECT_EQ(answers().invites.size(), 1u);
    EXPECT_FALSE(platform::gameCenterInviteFriends(ids, 0, &onInvited));
    EXPECT_FALSE(platform::gameCenterInviteFriends(ids, 2, nullptr));
    // Passing ids + 1 with a count of 1 invites only G:3. Its acceptance shows that closing the
    // composer freed the request and that the two refusals above did not occupy it.
    EXPECT_TRUE(platform::gameCenterInviteFriends(ids + 1, 1, &onInvited));
}

// The list is driven by the descriptions, with progress joined in by identifier: three
// descriptions and two progress records give three entries, in the order of the descriptions.
TEST_F(GameCenterHooksTest, AchievementsLoadOnePerDescriptionAndReportProgress) {
    EXPECT_FALSE(platform::gameCenterLoadAchievements(&onAchievements));
    signIn();
    player.setAchievements({{"first_win", 50}, {"veteran", 100}});
    player.setAchievementDescriptions(std::vector<gamekit::AchievementDescription>{
        {"first_win", "First win", "Won a battle", "Win a battle", false},
        {"veteran", "Veteran", "Won 100 battles", "", true},
        {"explorer", std::string(70, 'e'), "Visited every sector", "Visit every sector", false},
    });
    ASSERT_TRUE(platform::gameCenterLoadAchievements(&onAchievements));
    ASSERT_EQ(answers().loads.size(), 1u);
    EXPECT_TRUE(answers().loads[0].first);
    const std::vector<AchievementSeen>& seen = answers().loads[0].second;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].identifier, "first_win");
    EXPECT_EQ(seen[0].progress, 50);
    EXPECT_FALSE(seen[0].completed);
    // The text depends on completion. At 50 percent first_win shows the text for an achievement
    // still to be earned, while veteran at 100 shows the one for an earned achievement.
    EXPECT_EQ(seen[0].description, "Win a battle");
    EXPECT_TRUE(seen[1].completed);
    EXPECT_TRUE(seen[1].hidden);
    EXPECT_EQ(seen[1].description, "Won 100 battles");
    // Not started yet: created with no progress; the title cut to its field.
    EXPECT_EQ(seen[2].progress, 0);
    // The 70-character title comes back as its first 63 characters.
    EXPECT_EQ(seen[2].title, std::string(63, 'e'));

    // A described achievement reports its progress; an unknown one reports nothing and fails its callback.
    ASSERT_TRUE(platform::gameCenterUpdateAchievementProgress("explorer", 25, &onUpdated));
    // The call itself is accepted; the failure arrives only through the callback, as the second
    // entry of updates.
    ASSERT_TRUE(platform::gameCenterUpdateAchievementProgress("unknown", 25, &onUpdated));
    player.failNext(gamekit::ScriptedLocalPlayer::opReportAchievement, {5, "offline"});
    logCapture.start();
    ASSERT_TRUE(platform::gameCenterUpdateAchievementProgress("first_win", 75, &onUpdated));
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Fail to update progress for achievement 'first_win', error is 'offline'"), std::string::npos);
    EXPECT_EQ(answers().updates, (std::vector<bool>{true, false, false}));
    // Three updates were accepted, but only explorer reached the player's record: unknown was not
    // sent and first_win was made to fail.
    ASSERT_EQ(player.reportedAchievements().size(), 1u);
    EXPECT_EQ(player.reportedAchievements()[0].identifier, "explorer");
    EXPECT_EQ(player.reportedAchievements()[0].percentComplete, 25);
}

// Whatever fails, the load answers once and frees the request for the next one.
TEST_F(GameCenterHooksTest, AchievementLoadFailuresAnswerOnceAndFreeTheRequest) {
    using Op = gamekit::ScriptedLocalPlayer::Operation;
    // One row per way a load can go wrong: which operation fails, if any, whether descriptions
    // exist, and the expected answer and log text.
    struct Case {
        const char* name;
        std::optional<Op> failing;
        bool descriptions;
        bool success;
        // An empty text matches any log, because find("") returns 0; that row therefore checks
        // nothing about the log.
        const char* logLine;
    };
    // The deciding factor is whether descriptions arrive. Without them the load fails even when no
    // error was given, while an error that comes along with descriptions is logged and the load
    // still succeeds.
    const Case cases[] = {
        {"achievements fail", gamekit::ScriptedLocalPlayer::opLoadAchievements, true, false,
         "Fail to load achievements, error is 'boom'"},
        {"no descriptions", std::nullopt, false, false, ""},
        {"descriptions with an error", gamekit::ScriptedLocalPlayer::opLoadDescriptions, true, true,
         "Fail to load achievement descriptions, error is 'boom'"},
    };
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each row, because the second load at the end of the loop body adds an answer
        // of its own.
        answers() = {};
        player.setAchievementDescriptions(
            c.descriptions ? std::optional(std::vector<gamekit::AchievementDescription>{{"a", "A", "", "", false}})
                           : std::nullopt);
        if (c.failing) player.failNext(*c.failing, {7, "boom"});
        logCapture.start();
        ASSERT_TRUE(platform::gameCenterLoadAchievements(&onAchievements));
        EXPECT_NE(logCapture.take().find(c.logLine), std::string::npos);
        ASSERT_EQ(answers().loads.size(), 1u);
        EXPECT_EQ(answers().loads[0].first, c.success);
        // A successful row gives one entry, for the single description "a", although no progress
        // was ever set for it.
        EXPECT_EQ(answers().loads[0].second.size(), c.success ? 1u : 0u);
        // Accepted only if the answer above released the request.
        ASSERT_TRUE(platform::gameCenterLoadAchievements(&onAchievements));
    }
}

TEST_F(GameCenterHooksTest, SavedGameComesBackAndIsFoundAfterASaveInTheSameRun) {
    // The explicit length of 10 keeps the embedded zero and the final 0xff byte; built from the
    // literal alone, the string would end after the "p".
    const std::string data("p\0rogress\xff", 10);
    logCapture.start();
    EXPECT_FALSE(platform::gameCenterSaveGame(data.data(), 10, "slot", &onSaved));
    EXPECT_NE(logCapture.take().find("Fail to save game progress with name 'slot', because player is not logged in!"),
              std::string::npos);
    signIn();
    // Nothing saved yet: no data, no complaint.
    ASSERT_TRUE(platform::gameCenterLoadGame("slot", &onLoaded));
    ASSERT_TRUE(platform::gameCenterSaveGame(data.data(), 10, "slot", &onSaved));
    ASSERT_TRUE(platform::gameCenterLoadGame("slot", &onLoaded));
    // One fetch serves both loads. The second one finds the new game because the save was entered
    // into the list already fetched.
    EXPECT_EQ(player.savedGameFetches(), 1);
    EXPECT_EQ(answers().saves, (std::vector<std::pair<bool, std::string>>{{false, "slot"}}));
    EXPECT_EQ(answers().games, (std::vector<std::pair<std::string, std::string>>{{"", "slot"}, {data, "slot"}}));

    // The name given back is cut to 126 bytes at a character boundary.
    std::string longName(125, 'n');
    // Adds one two-byte character, making 127 bytes. A plain cut at 126 would keep half of it, so
    // the whole character is dropped and 125 bytes remain.
    longName += "\xc3\xa9";
    ASSERT_TRUE(platform::gameCenterSaveGame(data.data(), 10, longName.c_str(), &onSaved));
    EXPECT_EQ(answers().saves.back().second, std::string(125, 'n'));
    player.failNext(gamekit::ScriptedLocalPlayer::opSaveGame, {3, "quota"});
    ASSERT_TRUE(platform::gameCenterSaveGame(data.data(), 10, "slot", &onSaved));
    // A failed save still answers with the name, so the caller can tell which slot it concerns.
    EXPECT_EQ(answers().saves.back(), (std::pair<bool, std::string>{true, "slot"}));
    EXPECT_FALSE(answers().nullDataWithSize);
}

// The games are added with times 10, 30 and 20, so the latest is neither the first nor the last.
// Picking by position at either end would load "old" or "middle" instead of "newest".
TEST_F(GameCenterHooksTest, ConflictingSavedGamesLoadTheLatestAndAreResolvedWithIt) {
    player.addSavedGame("slot", 10, bytes("old"));
    player.addSavedGame("slot", 30, bytes("newest"));
    player.addSavedGame("slot", 20, bytes("middle"));
    player.addSavedGame("other", 40, bytes("other"));
    signIn();
    logCapture.start();
    ASSERT_TRUE(platform::gameCenterLoadGame("slot", &onLoaded));
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("There are conflicts while loading game progress with name 'slot', try to resolve..."),
              std::string::npos);
    EXPECT_NE(log.find("Successfully resolve saved game data conflicts with name 'slot'"), std::string::npos);
    EXPECT_EQ(answers().games.back(), (std::pair<std::string, std::string>{"newest", "slot"}));
    const std::vector<gamekit::SavedGame> left = player.savedGames();
    // Of four games two remain: the three named "slot" are merged into one and "other" is
    // untouched, although it is the most recent of all.
    ASSERT_EQ(left.size(), 2u);
    // The resolved game comes after "other" in the player's list, hence index 1, and it must hold
    // the bytes that were loaded.
    EXPECT_EQ(player.savedGameData(left[1].identifier), bytes("newest"));

    // The fetched list follows the resolution: one game of the name now, loaded without conflicts.
    logCapture.start();
    ASSERT_TRUE(platform::gameCenterLoadGame("slot", &onLoaded));
    EXPECT_EQ(logCapture.take().find("There are conflicts"), std::string::npos);
    EXPECT_EQ(answers().games.back().first, "newest");
    // An unknown name is not refused: the callback runs with no data and the name that was asked
    // for.
    ASSERT_TRUE(platform::gameCenterLoadGame("missing", &onLoaded));
    EXPECT_EQ(answers().games.back(), (std::pair<std::string, std::string>{"", "missing"}));
    EXPECT_EQ(player.savedGameFetches(), 1);
}

// A failure leaves the player's saved games as they are and the next load asks again.
TEST_F(GameCenterHooksTest, FailedLoadsKeepTheConflictingGamesAndFetchAgain) {
    player.addSavedGame("slot", 10, bytes("old"));
    player.addSavedGame("slot", 30, bytes("newest"));
    signIn();
    player.failNext(gamekit::ScriptedLocalPlayer::opFetchSavedGames, {1, "offline"});
    logCapture.start();
    ASSERT_TRUE(platform::gameCenterLoadGame("slot", &onLoaded));
    EXPECT_NE(logCapture.take().find("Fail to load game progress with name 'slot', error is 'offline'"),
              std::string::npos);
    // This time the list arrives but reading a game's data fails. Resolving the conflict now could
    // drop a game whose data was never read, so both must still be there afterwards.
    player.failNext(gamekit::ScriptedLocalPlayer::opLoadGameData, {1, "offline"});
    ASSERT_TRUE(platform::gameCenterLoadGame("slot", &onLoaded));
    EXPECT_EQ(player.savedGames().size(), 2u);
    ASSERT_TRUE(platform::gameCenterLoadGame("slot", &onLoaded));
    EXPECT_EQ(player.savedGameFetches(), 2);
    EXPECT_EQ(answers().games, (std::vector<std::pair<std::string, std::string>>{
                                   {"", "slot"}, {"", "slot"}, {"newest", "slot"}}));
    // Only the load that succeeded resolves the conflict, leaving a single game.
    EXPECT_EQ(player.savedGames().size(), 1u);
    EXPECT_FALSE(answers().nullDataWithSize);
}

TEST_F(GameCenterHooksTest, SavedGamesRefusedWhereTheAccountCannotKeepThem) {
    signIn();
    // Changed after sign-in, and the calls below still see it, so the ability to save has to be
    // checked at each call.
    player.setCanSaveGames(false);
    logCapture.start();
    EXPECT_FALSE(platform::gameCenterSaveGame("x", 1, "slot", &onSaved));
    EXPECT_FALSE(platform::gameCenterLoadGame("slot", &onLoaded));
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Fail to save game progress with name 'slot', because it's not supported!"), std::string::npos);
    EXPECT_NE(log.find("Fail to load game progress with name 'slot', because it's not supported!"), std::string::npos);
    // A hook that returns false does not call back, so a caller must not wait for an answer after
    // a refusal.
    EXPECT_TRUE(answers().saves.empty());
    EXPECT_TRUE(answers().games.empty());
}

TEST_F(GameCenterTest, ProductionGameKitIsUnsupportedAndInventsNoLogin) {
    logCapture.start();
    start(unavailable);
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Game Center is not supported on this device!"), std::string::npos);
    EXPECT_FALSE(game_center::isSupported());
    // True means only that the request was taken. The outcome comes as a gcsLoggedOut status, so
    // callers must rely on the status and not on this result.
    EXPECT_TRUE(game_center::login());
    EXPECT_EQ(statuses(), std::vector<intptr_t>{game_center::gcsLoggedOut});
    EXPECT_FALSE(game_center::isLoggedIn());
    EXPECT_FALSE(center->getFriends(&onFriends));
    EXPECT_FALSE(center->submitScore(10, "board"));
    const char* ids[] = {"G:2"};
    EXPECT_FALSE(platform::gameCenterInviteFriends(ids, 1, &onInvited));
    EXPECT_FALSE(platform::gameCenterLoadAchievements(&onAchievements));
    EXPECT_FALSE(platform::gameCenterSaveGame("x", 1, "slot", &onSaved));
    EXPECT_FALSE(platform::gameCenterLoadGame("slot", &onLoaded));
    start(player);
}

}  // namespace
