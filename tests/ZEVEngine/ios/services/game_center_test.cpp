#include <gtest/gtest.h>

#include <memory>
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
    void SetUp() override {
        event::init();
        statuses().clear();
        event::subscribeHandler(EVENT_GAME_CENTER_STATUS, &onStatus);
        player.setIdentity("Ann", "G:1001");
        start(player);
    }
    void TearDown() override {
        game_center::shutdown();
        center.reset();
        platform::resetCallbacks();
        event::unsubscribeHandler(EVENT_GAME_CENTER_STATUS, &onStatus);
        event::shutdown();
        EXPECT_EQ(asserts.take(), Texts{});
    }
    void start(gamekit::LocalPlayer& local) {
        game_center::shutdown();
        center.reset();
        center = std::make_unique<GameCenter>(local);
        GameCenter::setupCallbacks();
        game_center::init();
    }
    void signIn() {
        ASSERT_TRUE(game_center::login());
        ASSERT_TRUE(player.signInScreenShown());
        player.finishSignIn(nullptr);
        ASSERT_TRUE(game_center::isLoggedIn());
    }

    static std::vector<intptr_t>& statuses() {
        static std::vector<intptr_t> list;
        return list;
    }
    static void onStatus(unsigned char, void* data) { statuses().push_back(reinterpret_cast<intptr_t>(data)); }

    gamekit::ScriptedLocalPlayer player;
    gamekit::UnavailableLocalPlayer unavailable;
    std::unique_ptr<GameCenter> center;
};

TEST_F(GameCenterTest, SignInReportsTheStatusAndASecondLoginIsRefused) {
    EXPECT_TRUE(game_center::isSupported());
    signIn();
    EXPECT_EQ(statuses(), std::vector<intptr_t>{game_center::gcsLoggedIn});
    EXPECT_STREQ(game_center::getPlayerName(), "Ann");
    EXPECT_STREQ(game_center::getPlayerId(), "G:1001");

    logCapture.start();
    EXPECT_FALSE(game_center::login());
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Attempt to login was ignored, because player is laready logged in."), std::string::npos);
    EXPECT_FALSE(player.signInScreenShown());
    EXPECT_EQ(statuses().size(), 1u);
}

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
    std::vector<std::unique_ptr<gamekit::ScriptedLocalPlayer>> players;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        players.push_back(std::make_unique<gamekit::ScriptedLocalPlayer>());
        gamekit::ScriptedLocalPlayer& local = *players.back();
        start(local);
        statuses().clear();
        ASSERT_TRUE(game_center::login());
        const gamekit::Error error{c.code, c.name};
        local.finishSignIn(&error);
        EXPECT_EQ(statuses(), std::vector<intptr_t>{c.status});
        EXPECT_FALSE(game_center::isLoggedIn());
        EXPECT_EQ(game_center::isSupported(), c.supportedAfter);
    }
    start(player);
}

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
    center->onActivate();
    EXPECT_EQ(statuses(), (std::vector<intptr_t>{game_center::gcsLoggedIn, game_center::gcsLoggedOut}));
    ASSERT_TRUE(game_center::login());
    EXPECT_FALSE(player.signInScreenShown());
    EXPECT_EQ(statuses().back(), game_center::gcsLoggedIn);
    EXPECT_TRUE(game_center::isLoggedIn());
}

TEST_F(GameCenterTest, AchievementsScreenOpensOnceAtATime) {
    signIn();
    EXPECT_TRUE(game_center::showAchievemntsUI());
    EXPECT_EQ(player.screenState(), gamekit::ssAchievements);
    EXPECT_FALSE(game_center::showAchievemntsUI());
    player.closeGameCenterScreen();
    EXPECT_FALSE(player.gameCenterScreenShown());
    EXPECT_TRUE(game_center::showAchievemntsUI());
    EXPECT_FALSE(game_center::areAchievementsLoaded());
    EXPECT_EQ(game_center::getAchievementProgress("first_win"), 0.0);
    EXPECT_FALSE(game_center::updateAchievementProgress("first_win", 50));
}

std::vector<std::string>& friendsSeen() {
    static std::vector<std::string> list;
    return list;
}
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
    player.setFriends(std::nullopt);
    ASSERT_TRUE(center->getFriends(&onFriends));
    EXPECT_EQ(friendAnswers(), 1);
    EXPECT_TRUE(friendsSeen().empty());
    player.setFriends(std::vector<std::string>{"G:2", std::string(31, 'x'), "G:3"});
    ASSERT_TRUE(center->getFriends(&onFriends));
    EXPECT_EQ(friendsSeen(), (std::vector<std::string>{"G:2", "G:3"}));
}

TEST_F(GameCenterTest, ProductionGameKitIsUnsupportedAndInventsNoLogin) {
    logCapture.start();
    start(unavailable);
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Game Center is not supported on this device!"), std::string::npos);
    EXPECT_FALSE(game_center::isSupported());
    EXPECT_TRUE(game_center::login());
    EXPECT_EQ(statuses(), std::vector<intptr_t>{game_center::gcsLoggedOut});
    EXPECT_FALSE(game_center::isLoggedIn());
    EXPECT_FALSE(center->getFriends(&onFriends));
    EXPECT_FALSE(center->submitScore(10, "board"));
    start(player);
}

}  // namespace
