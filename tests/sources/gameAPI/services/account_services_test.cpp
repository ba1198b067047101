// Coupons and the account migration against the test game server, heard by a real script listener.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/services/account_migration.h"
#include "sources/gameAPI/services/coupons.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/profile/session_rig.h"

namespace session_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using gameAPI::StarBase;

// Redeems coupons and runs the account migration against the test server, then checks the line
// each outcome sends to a script listener. Every test starts in the player's own base with that
// listener attached. A test sets the server's answer for a path, calls the service, and pumps
// until the script line arrives or the queue drains. Checks cover the line, the crystal balance,
// the log and the arguments the server received.
constexpr const char* kApplyCoupon = "proto_gs_api/star_base/owner/apply_coupon";
constexpr const char* kGenerateToken = "proto_gs_api/credentials/init/generate_account_token";
constexpr const char* kFindAccount = "proto_gs_api/credentials/init/find_account_by_token";

// Supplies the envelope, so a case spells out just its keys. The body goes in unescaped and has to
// be valid plist markup already.
std::string plistOf(const std::string& body) { return "<plist version=\"1.0\"><dict>" + body + "</dict></plist>"; }

class AccountServicesTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        // The session has to run before the base is entered, and the listener needs an existing
        // base. If the base is null, the assertion leaves SetUp before setListener would use it.
        gameAPI::session::start();
        events.listen({EVENT_STAR_BASE_READY});
        base = enterOwnBase(builder::sampleOwnBase());
        ASSERT_NE(base, nullptr);
        base->setListener(scripts.makeListener());
    }
    void TearDown() override {
        // Held answers are let go first, because a hanging request would keep the queue count
        // above zero and the drain would wait for it. This also covers a test that stopped before
        // its own release.
        server.releaseHangs();
        pumpUntil([] { return gameAPI::profile::getGameAPIQueue()->count == 0; });
        SessionRig::TearDown();
    }
    // Pumps until the listener heard a call and answers the last one heard.
    std::string nextHeard() {
        // The lines are gathered outside the predicate, which runs repeatedly and empties the
        // handler as it goes. After a timeout the result is an empty string, which matches no
        // expected line.
        std::vector<std::string> heard;
        pumpUntil([&] {
            for (const std::string& line : scripts.take()) heard.push_back(line);
            return !heard.empty();
        });
        return heard.empty() ? "" : heard.back();
    }

    star_base_test::ScriptHandler scripts;
    StarBase* base = nullptr;
};

TEST_F(AccountServicesTest, CouponAnswersCreditTheRewardOrNameTheReason) {
    struct Case {
        gs_protocol::Response answer;
        const char* heard;
        int32_t credited;
    };
    // Three server codes map to a named reason. Any other failure, here 500, leaves the reason
    // empty, so that line ends in a space, as the success line does.
    const Case cases[] = {
        {GameServer::success(plistOf("<key>reward_crystals</key><integer>300</integer>")),
         "onCouponApplyResult 300 ", 300},
        {GameServer::failure(30003, "Applied", "again"), "onCouponApplyResult 0 coupon_already_applied", 0},
        {GameServer::failure(30002, "NotFound", "no key"), "onCouponApplyResult 0 key_not_found", 0},
        {GameServer::failure(30001, "Wrong", "bad key"), "onCouponApplyResult 0 wrong_key", 0},
        {GameServer::failure(500, "Internal", "down"), "onCouponApplyResult 0 ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard);
        server.setAnswer(kApplyCoupon, c.answer);
        // Read anew for each case because the balance carries over: the first case adds 300, and
        // the failures after it must leave that higher balance as it is.
        const int32_t before = base->getCrystals();
        const std::string log = support::logOf([] { ASSERT_TRUE(coupons::useKey("SPRING-2026-XK9Q")); });
        // The code has 16 characters: 12 become stars and the last four stay readable.
        EXPECT_THAT(log, HasSubstr("Try to use key '************XK9Q'"));
        EXPECT_THAT(log, Not(HasSubstr("SPRING")));
        EXPECT_EQ(nextHeard(), c.heard);
        EXPECT_EQ(base->getCrystals(), before + c.credited);
    }
    // Masking applies to the log alone; the server must still get the full code.
    EXPECT_EQ(requestsTo(kApplyCoupon).back().arg("coupon_code"), std::optional<std::string>("SPRING-2026-XK9Q"));
}

TEST_F(AccountServicesTest, OneCouponAtATimeAndNoneForAForeignBase) {
    server.setAnswer(kApplyCoupon, GameServer::success(plistOf("<key>reward_crystals</key><integer>50</integer>")));
    // Holding the answer keeps the first coupon in flight, which is what makes CODE-2 fail. The
    // empty code is refused before that and must not occupy the slot, or CODE-1 would fail too.
    server.setBehaviour(kApplyCoupon, support::Behaviour::hang);
    EXPECT_FALSE(coupons::useKey(""));
    ASSERT_TRUE(coupons::useKey("CODE-1"));
    EXPECT_THAT(support::logOf([] { EXPECT_FALSE(coupons::useKey("CODE-2")); }),
                HasSubstr("Get coupon request is in progress yet!"));
    ASSERT_TRUE(pumpUntil([this] { return requestsTo(kApplyCoupon).size() == 1; }));

    builder::ProfileData guest = builder::answerForMode(gameAPI::modeGuest);
    // The guest base is created while the coupon's answer is still held, so the 50 crystals arrive
    // with a foreign base in place.
    StarBase* foreign = gameAPI::profile::createStarBase(guest);
    const int32_t before = foreign->getCrystals();
    server.releaseHangs();
    // Without this wait the unchanged balance and the silent listener could just mean that the
    // answer had not arrived yet.
    ASSERT_TRUE(pumpUntil([] { return gameAPI::profile::getGameAPIQueue()->count == 0; }));
    EXPECT_EQ(foreign->getCrystals(), before);
    EXPECT_TRUE(scripts.take().empty());
    EXPECT_EQ(requestsTo(kApplyCoupon).size(), 1u);
}

TEST_F(AccountServicesTest, MigrationTokensAreObtainedAndChecked) {
    struct Case {
        const char* path;
        gs_protocol::Response answer;
        std::string heard;
    };
    // Taken from the entered base, since the validated line ends with the player's own rank after
    // the account's id and level.
    const std::string rank = std::to_string(base->getRank());
    const Case cases[] = {
        {kGenerateToken, GameServer::success(plistOf("<key>token</key><string>K7PQ2M</string>"
                                                     "<key>ttl</key><integer>600</integer>")),
         "onSecretKeyObtained K7PQ2M 600"},
        {kGenerateToken, GameServer::failure(500, "Internal", "down"), "onSecretKeyObtained Error 0"},
        {kFindAccount, GameServer::success(plistOf("<key>exists</key><true/><key>account_id</key>"
                                                   "<string>ACC-77</string><key>new_level</key><integer>5</integer>")),
         "onSecretKeyValidated ACC-77 5 " + rank},
        {kFindAccount, GameServer::success(plistOf("<key>exists</key><false/>")), "onSecretKeyInvalidated wrongKey"},
        {kFindAccount, GameServer::failure(500, "Internal", "down"), "onSecretKeyInvalidated statusFailed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard);
        server.setAnswer(c.path, c.answer);
        // This compares addresses, not text, so a case has to name the constant itself; an equal
        // string stored elsewhere could take the other branch.
        if (c.path == kGenerateToken)
            ASSERT_TRUE(gameAPI::accMigration::obtainKey());
        else
            gameAPI::accMigration::checkKeyOnServer("K7PQ2M");
        EXPECT_EQ(nextHeard(), c.heard);
    }
    EXPECT_EQ(requestsTo(kFindAccount).back().arg("token"), std::optional<std::string>("K7PQ2M"));
}

TEST_F(AccountServicesTest, AConfirmedMigrationLogsTheAccountMasked) {
    // The id has 13 characters, so nine stars precede the last four.
    const std::string log = support::logOf([] { gameAPI::accMigration::perform_migration("ACC-000123456"); });
    EXPECT_THAT(log, HasSubstr("Account migration confirmed '*********3456'"));
    // Empties the queue without running it, so the check below sees the state before any work
    // queued there.
    vary::clearQueue(game_queues::kRootQueue);
    char pending[64];
    EXPECT_FALSE(gameAPI::accMigration::takePendingAccountId(pending)) << "switched only when the caller runs";
}

}  // namespace
}  // namespace session_test
