// Mini boosts: the type table and keys, buying, prolonging and granting, expiry in the step after the end time,
// the attack-kind filter of attack bases, the star ports' capacity, and a purchase whose base ends at its payment.

#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/GSProtocolInternal.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "tests/sources/gameAPI/logic/claim_ending_rig.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

using gameAPI::MiniBoost;
using Strings = std::vector<std::string>;
using WireType = game_logic::mini_boosts::MiniBoostType;

class MiniBoostsTest : public StarBaseTest {
protected:
    // Appends a boost to the given list, which can be the player's own or the one in the attack
    // record. The end is an absolute server time in seconds, narrowed to the 32 bits of the wire
    // field.
    static void addBoost(google::protobuf::RepeatedPtrField<game_logic::mini_boosts::MiniBoost>* list, WireType type,
                         uint32_t value, int64_t end) {
        auto* boost = list->Add();
        boost->set_mini_boost_type(type);
        boost->set_level(0);
        boost->set_value(value);
        boost->set_end_timestamp(static_cast<uint32_t>(end));
    }
    // Turns each key back into its type and then its name, in list order, so a comparison checks
    // both the content and the order.
    static Strings keysOf(const gameAPI::MiniBoosts& boosts) {
        Strings names;
        for (int32_t i = 0; i < boosts.getCount(); ++i)
            names.push_back(MiniBoost::getTypeName(MiniBoost::getType(boosts.getBoost(i)->getKey())));
        return names;
    }
};

TEST_F(MiniBoostsTest, TypesAndKeys) {
    // Every type has to survive the way to its key and back, which also means that no two types
    // share a key.
    for (int32_t type = MiniBoost::kFirstType; type <= MiniBoost::kLastType; ++type) {
        MiniBoost::Key key = 0;
        ASSERT_TRUE(MiniBoost::getParamInfo(type, &key));
        EXPECT_EQ(MiniBoost::getType(key), type) << MiniBoost::getTypeName(type);
    }
    // A key packs the target into the upper 32 bits and the kind into the lower ones. Kind 4 with
    // target 2 is type 9.
    const MiniBoost::Key raider = MiniBoost::makeKey(MiniBoost::mbpDamageUnit, 2);
    EXPECT_EQ(raider, (uint64_t(2) << 32) | 4u) << "kind low, target high";
    EXPECT_EQ(MiniBoost::getType(raider), 9);
    EXPECT_EQ(MiniBoost::getType(MiniBoost::makeKey(MiniBoost::mbpDamageBuild, 21)), 22);
    // For the capacity kind the target is ignored in the search, so 7 finds type 1 just as -1
    // would serve elsewhere in these tests.
    EXPECT_EQ(MiniBoost::getType(MiniBoost::makeKey(MiniBoost::mbpCapacity, 7)), 1) << "no target to compare";
    EXPECT_STREQ(MiniBoost::getTypeName(23), "ACCELERATION_UNIT_PROD_TIME");
    EXPECT_TRUE(MiniBoost::isAttackType(16));
    EXPECT_FALSE(MiniBoost::isAttackType(5));
    EXPECT_FALSE(MiniBoost::isAttackType(17));
    const MiniBoost::Key produce = MiniBoost::makeKey(MiniBoost::mbpResourceProduce, 0);
    // The duration is in seconds; 36 hours are 129600 s.
    EXPECT_EQ(MiniBoost::getConfigDuration(produce) / 3600, 36) << "one day and twelve hours";
    EXPECT_EQ(MiniBoost::getConfigValue(produce, 2), 30u);
    EXPECT_EQ(MiniBoost::getConfigPrice(produce, 0), 25);
    EXPECT_EQ(MiniBoost::getMinHeadquartersLevel(), 3);
    EXPECT_TRUE(asserts.take().empty());

    // These three lookups fail on purpose: a target that no type has gives -1, a type past the
    // last gives an empty name, and an unknown kind costs 0. Together they raise four asserts.
    EXPECT_EQ(MiniBoost::getType(MiniBoost::makeKey(MiniBoost::mbpDamageBuild, 3)), -1);
    EXPECT_STREQ(MiniBoost::getTypeName(24), "");
    EXPECT_EQ(MiniBoost::getConfigPrice(MiniBoost::makeKey(9, 0), 0), 0);
    EXPECT_EQ(asserts.take(), (Texts{"false", "false", "false", "false"}));
}

// Takes one boost through a purchase and a renewal, then compares a purchase the player cannot pay
// with a grant that needs no payment.
TEST_F(MiniBoostsTest, BuyingProlongingAndGranting) {
    ScriptHandler scripts;
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    StarBase* base = load(answer);
    base->setListener(scripts.makeListener());
    gameAPI::MiniBoosts& boosts = base->getMiniBoosts();
    const MiniBoost::Key produce = MiniBoost::makeKey(MiniBoost::mbpResourceProduce, 0);
    constexpr uint32_t kDuration = 36 * 3600;

    boosts.buy(produce, true);
    const MiniBoost* boost = boosts.findBoost(produce);
    ASSERT_NE(boost, nullptr);
    // The first purchase gives level 1 with value 20 and costs 25, the price at index 0. The
    // renewal below pays 40 and leaves the level at 1.
    EXPECT_EQ(boost->getLevel(), 1);
    EXPECT_EQ(boost->getValue(), 20u);
    EXPECT_EQ(boost->getEndTime(), kServerStart + kDuration);
    EXPECT_EQ(base->getMiniBoostValue(produce), 20u);
    EXPECT_EQ(base->getCrystals(), 1200 - 25);
    EXPECT_EQ(scripts.take(),
              (Strings{"onCrystalsChange -25 buy mini boost", "onChangeResourcesCount", "onBuyMiniboost 3 0"}));
    std::vector<SentAction> actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"mini_boost_buy"});
    // The server gets a single number for the boost, while the scripts hear its kind and target as
    // two, 3 and 0.
    EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>{5});

    // Buying the same key again extends the entry in place, so the pointer found earlier still
    // shows the new end: two durations of 36 hours after the start.
    boosts.buy(produce, true);
    EXPECT_EQ(boosts.getCount(), 1);
    EXPECT_EQ(boost->getEndTime(), kServerStart + 2 * kDuration) << "the times add up";
    EXPECT_EQ(boost->getLevel(), 1);
    EXPECT_EQ(base->getCrystals(), 1200 - 25 - 40) << "a renewal pays the next entry";
    takeActions();
    scripts.take();

    // A refused payment changes nothing but is still heard.
    base->getPlayerInfo().setCrystals(10);
    // With 10 crystals the payment fails at its assert. No boost is added and no action is queued,
    // yet onBuyMiniboost is called, so a script cannot take that line as proof of a purchase.
    boosts.buy(MiniBoost::makeKey(MiniBoost::mbpDamageUnit, 2), true);
    EXPECT_EQ(boosts.getCount(), 1);
    EXPECT_TRUE(takeActions().empty());
    EXPECT_EQ(scripts.take(), Strings{"onBuyMiniboost 4 2"});
    EXPECT_EQ(asserts.take(), Texts{"newCrystals >= 0"});

    // A grant costs nothing and sends nothing.
    base->grantMiniBoost(MiniBoost::makeKey(MiniBoost::mbpUnitRecreation, -1));
    // The crystals stay at 10 although a purchase with this amount has just failed: a grant does
    // not go through the payment.
    EXPECT_EQ(base->getCrystals(), 10);
    EXPECT_EQ(boosts.getCount(), 2);
    EXPECT_TRUE(takeActions().empty());
    EXPECT_EQ(scripts.take(), (Strings{"onChangeResourcesCount", "onBuyMiniboost 6 -1"}));
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(MiniBoostsTest, ABoostLivesThroughItsEndTimeAndLeavesInTheNextStep) {
    ScriptHandler scripts;
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    // Two boosts ended before the server's present time and one ends 60 s later. The ended ones
    // are still loaded, and the first update removes them and tells the scripts.
    addBoost(answer.mutable_mini_boosts(), game_logic::mini_boosts::GRAB_TITAN, 10, kServerStart - 5);
    addBoost(answer.mutable_mini_boosts(), game_logic::mini_boosts::GRAB_ENERGY, 10, kServerStart - 1);
    addBoost(answer.mutable_mini_boosts(), game_logic::mini_boosts::PROD_ENERGY, 10, kServerStart + 60);
    StarBase* base = load(answer);
    base->setListener(scripts.makeListener());
    base->update(1.0f);
    // The two ended boosts stand next to each other in the list, so removing the first must not
    // make the loop skip the second.
    EXPECT_EQ(keysOf(base->getMiniBoosts()), Strings{"PROD_ENERGY"}) << "both ended ones leave in one step";
    EXPECT_EQ(scripts.take(), (Strings{"onMiniBoostFinished 2 0", "onMiniBoostFinished 2 1"}));

    // The comparison is strict: at the end time itself the boost stays, and one second later it
    // goes. The clock is set by hand, since the step length does not move the server's time.
    GSProtocol::_updateServerClock(kServerStart + 60, 0);
    base->update(1.0f);
    EXPECT_EQ(base->getMiniBoosts().getCount(), 1) << "alive at its end time";
    GSProtocol::_updateServerClock(kServerStart + 61, 0);
    base->update(1.0f);
    EXPECT_EQ(base->getMiniBoosts().getCount(), 0);
    EXPECT_EQ(scripts.take(), Strings{"onMiniBoostFinished 3 1"});
    EXPECT_TRUE(asserts.take().empty());
}

// An attack base joins two lists: from the player's own it takes the kinds that are not for
// attack, from the attack record just those that are. DAMAGE_RAIDER and PROD_ENERGY each stand in
// the wrong list and are left out.
TEST_F(MiniBoostsTest, AttackBasesTakeAttackKindsFromTheAttackRecord) {
    ProfileData answer = builder::answerForMode(gameAPI::modeAttack);
    const int64_t end = kServerStart + 3600;
    addBoost(answer.mutable_mini_boosts(), game_logic::mini_boosts::PROD_TITAN, 10, end);
    addBoost(answer.mutable_mini_boosts(), game_logic::mini_boosts::DAMAGE_RAIDER, 10, end);
    auto* attackBoosts = answer.mutable_attack_mode_data()->mutable_mini_boosts();
    addBoost(attackBoosts, game_logic::mini_boosts::PROD_ENERGY, 10, end);
    addBoost(attackBoosts, game_logic::mini_boosts::GRAB_TITAN, 10, end);
    StarBase* base = load(answer);
    EXPECT_EQ(keysOf(base->getMiniBoosts()), (Strings{"PROD_TITAN", "GRAB_TITAN"}));

    // The wire mode is one above the client's, hence the + 1. The attack record is still in the
    // answer, but an own base does not read it.
    answer.set_mode(game_logic::profile_data::ModeType(gameAPI::modeOwn + 1));
    base = load(answer);
    EXPECT_EQ(keysOf(base->getMiniBoosts()), (Strings{"PROD_TITAN", "DAMAGE_RAIDER"})) << "own bases keep their list";
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(MiniBoostsTest, UnitPlacesReachTheStarPorts) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addBuild(answer, Building::btStarPort, 40, 1, 26, 26);
    StarBase* base = load(answer);
    auto* port = static_cast<gameAPI::StarPort*>(base->getBuildingByUID(40));
    // The purchase has to reach a port that was built on loading, without a reload. It costs 20 of
    // the 1200 crystals, and the port's total is then 10.
    base->getMiniBoosts().buy(MiniBoost::makeKey(MiniBoost::mbpCapacity, -1), true);
    EXPECT_EQ(port->getTotalCapacity(), 10);
    EXPECT_EQ(base->getCrystals(), 1180);
    EXPECT_TRUE(asserts.take().empty());
}

// The types run from 1 to 23 and then start again, so the last ten records repeat types already
// listed. Loading does not merge them: 32 entries are kept, and the 33rd raises the assert.
TEST_F(MiniBoostsTest, TheListHoldsThirtyTwo) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    for (int32_t i = 0; i < 33; ++i)
        addBoost(answer.mutable_mini_boosts(), WireType(1 + i % 23), 5, kServerStart + 60);
    StarBase* base = load(answer);
    EXPECT_EQ(base->getMiniBoosts().getCount(), 32);
    EXPECT_EQ(asserts.take(), Texts{"canAdd()"});
}

}  // namespace
}  // namespace star_base_test

namespace claim_ending_test {
namespace {

using gameAPI::MiniBoost;

using MiniBoostsEndingTest = ClaimEndingTest;

// The script ends the base while onCrystalsChange is being called, in the middle of buy(). After
// paying, the purchase has to notice this and stop before it adds the boost, queues the action or
// calls onBuyMiniboost.
TEST_F(MiniBoostsEndingTest, APurchaseWhoseBaseEndsAtItsPaymentBuysNothing) {
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        StarBase* base = enterEndingAt("onCrystalsChange", target, nullptr);
        ASSERT_NE(base, nullptr);
        base->getMiniBoosts().buy(MiniBoost::makeKey(MiniBoost::mbpCapacity, -1), true);
        // Some targets may leave the base standing; for those the purchase has to go through in
        // full, which shows that the callback alone does not stop it.
        const bool ended = endsTheBase(target);
        // The base is read here although it may have ended, so this has to come before
        // leaveBases(), and the pointer is not used after that call.
        EXPECT_EQ(base->getMiniBoosts().getCount(), ended ? 0 : 1) << "read before the sweep";
        EXPECT_EQ(has(sentAfterClaim(), "mini_boost_buy"), !ended);
        EXPECT_EQ(ending_script::count(heardLines, "onBuyMiniboost"), ended ? 0 : 1);
        EXPECT_TRUE(asserts.take().empty());
        leaveBases();
    }
}

}  // namespace
}  // namespace claim_ending_test
