// The shield: loading, the countdown with its catch-up, purchases and their reloads, the end of protection.

#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/shield/Shield.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

using gameAPI::Shield;
// Shield times and reloads are counted in seconds, both in the answer's records and in the model's
// getters.
constexpr int32_t kDay = 86400;

class ShieldTest : public StarBaseTest {
protected:
    // The answer numbers shield types one higher than the model, hence the + 1. What is left of a
    // shield is time minus passed: two days (172800) with 169200 passed leave 3600.
    static void addShield(ProfileData& answer, Shield::Type type, bool active, uint32_t time, uint32_t passed,
                          uint32_t reload) {
        auto* shield = answer.add_shields();
        shield->set_type(game_logic::shield::ShieldType(type + 1));
        shield->set_active(active);
        shield->set_time(time);
        shield->set_passed_time(passed);
        shield->set_reload_time(reload);
    }
    // The time that passes is taken from the clock, not from the argument of update: 300000 ms
    // here take 300 s off the shield although the argument stays 1.0f. The clock must therefore
    // move first.
    void step(StarBase* base, double ms) {
        mClock.advanceMs(ms);
        base->update(1.0f);
    }
};

TEST_F(ShieldTest, BuyingAddsToWhatIsLeft) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    addShield(answer, Shield::stTwoDays, true, 2 * kDay, 2 * kDay - 3600, 100);
    StarBase* base = load(answer);
    Shield& shield = base->getShield();
    EXPECT_EQ(shield.getRemainedTime(), 3600);
    EXPECT_TRUE(shield.isShielded());
    EXPECT_EQ(shield.getReloadTime(Shield::stTwoDays), 100);
    // Empties the batch, so that the check below sees just what the purchase queues.
    takeActions();

    ASSERT_TRUE(shield.purchase(Shield::stOneDay));
    // The 3600 s left and the bought 86400 make 90000. The full time restarts from that sum, and
    // the bought type answers for all of it, including the rest of the two-day shield.
    EXPECT_EQ(shield.getRemainedTime(), 90000);
    EXPECT_EQ(shield.getFullTime(), 90000);
    EXPECT_EQ(shield.getRemainedTimeByType(Shield::stOneDay), 90000);
    EXPECT_EQ(shield.getReloadTime(Shield::stOneDay), 5 * kDay);
    EXPECT_EQ(base->getCrystals(), 1100);
    const std::vector<SentAction> actions = takeActions();
    ASSERT_EQ(actionNames(actions), std::vector<std::string>{"shield_purchase"});
    EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>{1});
    EXPECT_TRUE(asserts.take().empty());

    EXPECT_FALSE(shield.canPurchase(Shield::stOneDay)) << "reloading";
    EXPECT_FALSE(shield.canPurchase(Shield::stTwoDays));
    EXPECT_FALSE(shield.purchase(Shield::stAfterBattle));
    EXPECT_EQ(shield.getReloadTime(4), -1);
    // A reload refuses canPurchase silently. The first two texts come from purchase, which rejects
    // the after-battle type and then reports that it cannot go on; the third comes from
    // getReloadTime, where 4 is past the last type and gives -1.
    EXPECT_EQ(asserts.take(), (Texts{"shieldType < numShieldTypes && mStarBase && shieldType != stAfterBattle", "can",
                                     "shieldType < numShieldTypes"}));
    // The week costs 250, so 249 is one crystal short.
    base->getPlayerInfo().setCrystals(249);
    EXPECT_FALSE(shield.canPurchase(Shield::stWeek)) << "too few crystals";
}

TEST_F(ShieldTest, TheCountdownCatchesUpAndTheEndStartsEveryReload) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    // 600 s of protection are left, with a reload of one second that the first step uses up.
    addShield(answer, Shield::stOneDay, true, kDay, kDay - 600, 1);
    addShield(answer, Shield::stWeek, false, 7 * kDay, 0, 50);
    StarBase* base = load(answer);
    Shield& shield = base->getShield();
    EXPECT_EQ(shield.getRemainedTimeByType(Shield::stWeek), 0) << "an inactive record sets only the reload";
    EXPECT_EQ(shield.getReloadTime(Shield::stWeek), 50);
    EXPECT_FALSE(shield.canPurchase(Shield::stOneDay));
    step(base, 1000);
    EXPECT_TRUE(shield.canPurchase(Shield::stOneDay)) << "its reload ran out";
    EXPECT_EQ(shield.getRemainedTime(), 599);

    step(base, 300000);
    EXPECT_EQ(shield.getRemainedTime(), 299) << "300 s away are counted in one step";
    // 50 s of reload against 301 s gone: the count stops at 0 and does not turn negative.
    EXPECT_EQ(shield.getReloadTime(Shield::stWeek), 0);
    // Whole seconds are counted and the fraction is carried over: 2.5 takes 2 from 299, then the
    // kept half and another 0.5 take one more, giving 296.
    shield.update(2.5f);
    EXPECT_EQ(shield.getRemainedTime(), 297);
    shield.update(0.5f);
    EXPECT_EQ(shield.getRemainedTime(), 296) << "the half second waited";

    // Exactly the rest, so protection ends at 0. The full time still reads 600, what was left at
    // loading, not the day in the record.
    step(base, 296000);
    EXPECT_FALSE(shield.isShielded());
    EXPECT_EQ(shield.getFullTime(), 600);
    EXPECT_EQ(shield.getReloadTime(Shield::stTwoDays), 7 * kDay) << "never bought, yet reloading";
    EXPECT_EQ(shield.getReloadTime(Shield::stAfterBattle), 0);
    EXPECT_EQ(shield.getRemainedTimeByType(Shield::stOneDay), 0);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(ShieldTest, CancelAndForeignBases) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    addShield(answer, Shield::stWeek, true, 7 * kDay, 0, 0);
    StarBase* base = load(answer);
    Shield& shield = base->getShield();
    ASSERT_TRUE(shield.cancel());
    EXPECT_FALSE(shield.isShielded());
    EXPECT_EQ(shield.getReloadTime(Shield::stWeek), 14 * kDay);
    EXPECT_FALSE(shield.cancel());
    // Neither cancel queues an action; the refused second one leaves just the assertion checked
    // next.
    EXPECT_TRUE(takeActions().empty());
    EXPECT_EQ(asserts.take(), Texts{"can"});

    // The reference above stays bound to the first base's shield, so the guest base is asked
    // through its own getShield.
    base = load(builder::answerForMode(gameAPI::modeGuest));
    EXPECT_FALSE(base->getShield().canPurchase(Shield::stOneDay));
    EXPECT_EQ(asserts.take(), Texts{"mStarBase->canChange()"});
    EXPECT_STREQ(Shield::getTypeName(Shield::stTwoDays), "two_days");
    EXPECT_EQ(Shield::getInfo_shieldCrystalCost(Shield::stWeek), 250);
}

TEST_F(ShieldTest, AfterBattleRecordsLoadAndAMissingAnswerIsRefused) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    addShield(answer, Shield::stWeek, true, 100, 0, 0);
    // Overwrites the type with the answer's own number for an after-battle shield, so no + 1
    // applies here.
    answer.mutable_shields(0)->set_type(game_logic::shield::ShieldType(4));
    StarBase* base = load(answer);
    EXPECT_EQ(base->getShield().getRemainedTime(), 100) << "the after-battle type is known";
    EXPECT_FALSE(base->getShield().load(nullptr));
    EXPECT_EQ(asserts.take(), Texts{"info"});
}

}  // namespace
}  // namespace star_base_test
