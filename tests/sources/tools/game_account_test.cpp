// The awaiting base of the account's sign-in services: what is offered, the refused Game Center player kept in
// the documents file "i" across starts, and forgetting it on an explicit sign-in.
#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/settings.h"
#include "sources/tools/game_account.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/engine_rig.h"

namespace {

// Answers one fixed player id with success, so the tests know in advance which id a refusal must
// store.
bool gameCenterPlayer(platform::DeviceText& id) {
    id = platform::DeviceText("G:1");
    return true;
}

class GameAccountTest : public support::EngineRig {
protected:
    // The device info callback and the service host are set here because a constructor runs before
    // SetUp, and so before the rig's own SetUp.
    GameAccountTest() : EngineRig({.through = "luaZev::init", .storage = true}) {
        platform::setGetDeviceInfoCallback(&support::rigDeviceInfo);
        settings::set(settings::siDefineServiceHost, "127.0.0.1:1");
    }
    void SetUp() override {
        EngineRig::SetUp();
        startupAsserts.clear();
        // The player callback is in place before init, so an id asked for from then on is "G:1".
        platform::setGameCenterGetPlayerIdCallback(&gameCenterPlayer);
        game_account::init();
    }
    void TearDown() override {
        // The account shuts down while the rig still stands, and 200 ms of pumping follow before
        // the rig goes. Callbacks and settings are process-wide, so they are reset last, or a
        // later test would inherit them.
        game_account::shutdown();
        pumpFor(std::chrono::milliseconds(200));
        EngineRig::TearDown();
        platform::resetCallbacks();
        settings::resetAll();
    }
    std::string ignoredFile() const { return storage->readFile(file::stDocuments, "i"); }
};

TEST_F(GameAccountTest, IncompleteBasesAreNotOffered) {
    struct Case {
        const char* accountId;
        bool newEmpty;
        int32_t rank;
        const char* name;
        bool offered;
    };
    // Rank 0 with an empty name passes only for a new, empty base; the same rank on a base in use
    // is turned down. The refused rows follow offered ones, so they also show that a refusal
    // leaves no earlier offer awaiting.
    const Case cases[] = {
        {"ACC-9", false, 12, "Bob", true},   {"ACC-9", true, 0, "", true},     {"ACC-9", false, 0, "Bob", false},
        {"ACC-9", false, 12, nullptr, false}, {"", false, 12, "Bob", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accountId + std::string(" ") + std::to_string(c.rank));
        EXPECT_EQ(game_account::setupBaseInfo(1, c.accountId, c.newEmpty, c.rank, c.name), c.offered);
        EXPECT_EQ(game_account::hasServiceAwaiting(), c.offered);
        if (c.offered) {
            EXPECT_EQ(game_account::getAwaitingBaseRank(), c.rank);
            EXPECT_STREQ(game_account::getAwaitingBaseName(), c.name);
            EXPECT_EQ(game_account::isAwaitingBaseNewEmpty(), c.newEmpty);
        }
        asserts.take();
    }
}

TEST_F(GameAccountTest, ARefusedGameCenterPlayerStaysRefusedUntilAnExplicitSignIn) {
    EXPECT_FALSE(game_account::cancelServiceAwaiting());
    EXPECT_EQ(asserts.take().size(), 1u);
    ASSERT_TRUE(game_account::setupBaseInfo(0, "ACC-9", false, 12, "Bob"));
    EXPECT_TRUE(game_account::cancelServiceAwaiting());
    EXPECT_FALSE(game_account::hasServiceAwaiting());
    // The length 4 takes in the terminating zero: the file holds 'G', ':', '1' and a zero byte.
    EXPECT_EQ(ignoredFile(), std::string("G:1", 4));
    EXPECT_FALSE(game_account::setupBaseInfo(0, "ACC-9", false, 12, "Bob"));
    // The restart drops what is held in memory, so the next refusal has to come from the file.
    game_account::shutdown();
    game_account::init();
    EXPECT_FALSE(game_account::setupBaseInfo(0, "ACC-9", false, 12, "Bob")) << "read back from the file";
    EXPECT_TRUE(game_account::setupBaseInfo(1, "ACC-9", false, 12, "Bob")) << "other services are not refused";
    game_account::signInGameCenter(true);
    // An explicit sign-in leaves the file in place with a lone terminator, which is an empty id.
    EXPECT_EQ(ignoredFile(), std::string(1, '\0'));
    EXPECT_TRUE(game_account::setupBaseInfo(0, "ACC-9", false, 12, "Bob"));
    asserts.take();
}

}  // namespace
