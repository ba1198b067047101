// The premium advisor: its countdown, its load, purchases, resource exchange and its script class.

#include <gmock/gmock.h>
#include <lua.hpp>

#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisorScriptExport.h"
#include "sources/gameAPI/protocol/proto/advisers.pb.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/script_object_rig.h"
#include "tests/support/export_reference.h"

namespace star_base_test {
namespace {

namespace res = gameAPI::resources;
using gameAPI::PremiumAdvisor;
using Strings = std::vector<std::string>;

constexpr int32_t kDay = 86400;

// Most tests load a base with an advisor record placed in the profile answer, then read the
// advisor either directly from C++ or through a Lua chunk. Tests that run chunks create the Lua
// state before loading the base and destroy it last. Levels are 1 to 3 in the record but 0 to 2 in
// the advisor and its script methods.
class PremiumAdvisorTest : public ScriptObjectTest {
protected:

    // An own base whose level-1 headquarters holds the titan and energy, with an advisor of the level (1 to 3)
    // running for the seconds; level 0: no advisor.
    StarBase* loadWithAdvisor(uint32_t level, int64_t seconds, uint32_t titan = 1000, uint32_t energy = 3900) {
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        builder::addStored(answer.mutable_star_base()->mutable_builds(0), game_logic::resources::TITAN, titan);
        builder::addStored(answer.mutable_star_base()->mutable_builds(0), game_logic::resources::ENERGY, energy);
        // Level 0 leaves the record out of the answer entirely instead of sending an inactive one.
        if (level > 0) *answer.mutable_advisers()->mutable_premium_adviser() = record(true, level, seconds);
        StarBase* base = load(answer);
        takeActions();
        return base;
    }

    static game_logic::advisers::PremiumAdviser record(bool active, uint32_t level, int64_t seconds) {
        game_logic::advisers::PremiumAdviser advisor;
        advisor.set_active(active);
        advisor.set_uint_2(0);
        // The seconds count from the server start time. 0 is kept as a literal 0, meaning no
        // finish time, while a negative value gives a time already past.
        advisor.set_finish_time(seconds ? static_cast<uint32_t>(kServerStart + seconds) : 0);
        advisor.set_uint_4(0);
        advisor.set_level(level);
        return advisor;
    }

    // Runs the chunk with the base's advisor as "advisor"; its one result as text.
    static std::string run(StarBase* base, const char* chunk) {
        return runWith(&base->getPremiumAdvisor(), "luaL_PremiumAdvisor", "advisor", chunk);
    }
};

TEST_F(PremiumAdvisorTest, TheClassAndConstantsRegisterTheReferenceNames) {
    // Comparing the whole registered set with the reference catches both a missing name and an
    // extra one.
    EXPECT_EQ(support::registeredMethods<PremiumAdvisor>(), support::referenceNames("PremiumAdvisor"));
    EXPECT_EQ(support::registeredConstants("PremiumAdvisor"), support::referenceNames("PremiumAdvisor.constants"));
    luaZev::create(nullptr);
    StarBase* base = loadWithAdvisor(0, 0);
    // The two dots join the constants as text, so "63" is 6 followed by 3 and not a sum.
    EXPECT_EQ(run(base, "return PremiumAdvisor.btBuilding .. PremiumAdvisor.numAdvisorLevels"), "63");
    luaZev::destroy();
}

TEST_F(PremiumAdvisorTest, LoadingRunsTheExpiryOrNinetyDays) {
    ScriptHandler handler;
    // This base has no advisor of its own; it only serves as the owner of the separate advisors
    // built in the loop.
    StarBase* base = loadWithAdvisor(0, 0);
    base->setListener(handler.makeListener());
    struct Case {
        game_logic::advisers::PremiumAdviser record;
        int32_t timeLeft;
        bool hasFinishTime;
        Strings heard;
    };
    // Without a finish time the advisor runs for 90 days, and isHasFinishTime() stays false. An
    // expired record keeps its negative time left and reports the finish before the hire.
    const Case cases[] = {
        {record(true, 2, 0), 90 * kDay, false, {"onHireAdvisor 0"}},
        {record(true, 2, 3600), 3600, true, {"onHireAdvisor 0"}},
        {record(true, 2, -60), -60, true, {"onFinishAdvisor 0", "onHireAdvisor 0"}},
    };
    for (const Case& c : cases) {
        PremiumAdvisor advisor(base);
        base->setListener(handler.makeListener());
        ASSERT_TRUE(advisor.load(c.record));
        EXPECT_EQ(advisor.getTimeLeft(), c.timeLeft);
        // Activity follows the time left, not the flag in the record: the third case is sent as
        // active and is still inactive after loading.
        EXPECT_EQ(advisor.isActive(), c.timeLeft > 0);
        EXPECT_EQ(advisor.isHasFinishTime(), c.hasFinishTime);
        // Level 2 in the record becomes index 1 here.
        EXPECT_EQ(advisor.getLevel(), 1);
        EXPECT_EQ(handler.take(), c.heard);
    }
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(PremiumAdvisorTest, FractionsOfSecondsAddUpAndTheEndIsToldOnce) {
    ScriptHandler handler;
    StarBase* base = loadWithAdvisor(1, 2);
    // The listener is attached after the load, so the list checked at the end does not include the
    // hire.
    base->setListener(handler.makeListener());
    PremiumAdvisor& advisor = base->getPremiumAdvisor();
    // Two steps make 0.8 s, which is not yet a whole second, so 2 remains. The third makes 1.2 s:
    // one second is taken off and the fraction is carried on.
    advisor.update(0.4f);
    advisor.update(0.4f);
    EXPECT_EQ(advisor.getTimeLeft(), 2);
    advisor.update(0.4f);
    EXPECT_EQ(advisor.getTimeLeft(), 1) << "0.4 s three times removes one second";
    advisor.update(1.0f);
    // This update comes after the countdown has run out. It must not report the finish a second
    // time.
    advisor.update(5.0f);
    EXPECT_FALSE(advisor.isActive());
    EXPECT_EQ(handler.take(), Strings{"onFinishAdvisor 0"});
}

TEST_F(PremiumAdvisorTest, FactorsTheBaseAndTheLootRead) {
    // Level 3 is the highest, and its factors work in opposite directions: upgrades take 0.7 of
    // their time, while mining and loot are multiplied by 1.3.
    StarBase* base = loadWithAdvisor(3, 3600);
    const PremiumAdvisor& advisor = base->getPremiumAdvisor();
    EXPECT_DOUBLE_EQ(advisor.getUpgradeTimeCoeff(), 0.7);
    EXPECT_FLOAT_EQ(advisor.getUnitsBuildTimeSpeedup(), 1.5f);
    EXPECT_FLOAT_EQ(advisor.getMiningRatio(), 1.3f);
    EXPECT_FLOAT_EQ(advisor.getLootIncreaseCoeff(), 1.3f);
    // btEnd closes the range and is not a bonus itself, so it is refused even with every real
    // bonus active.
    for (int32_t kind = PremiumAdvisor::btDron; kind < PremiumAdvisor::btEnd; ++kind)
        EXPECT_TRUE(advisor.isActiveBonus(kind)) << kind;
    EXPECT_FALSE(advisor.isActiveBonus(PremiumAdvisor::btEnd));
    StarBase* none = loadWithAdvisor(0, 0);
    // Without an advisor the factors are a neutral 1, so callers can multiply by them without
    // checking for an advisor first.
    EXPECT_DOUBLE_EQ(none->getPremiumAdvisor().getUpgradeTimeCoeff(), 1.0);
    EXPECT_FLOAT_EQ(none->getPremiumAdvisor().getLootIncreaseCoeff(), 1.0f);
    EXPECT_FALSE(none->getPremiumAdvisor().isActiveBonus(PremiumAdvisor::btDron));
}

TEST_F(PremiumAdvisorTest, ExchangeRatiosFromTheLevelDocument) {
    struct Case {
        const char* ratio;
        double expected;
        Strings asserted;
    };
    // The document gives the source amount per unit received, and the advisor holds the reciprocal
    // at four decimals: 4 gives 0.25 and 3 gives 0.3333. A value of 10 comes back as 0.5 without
    // an assert, while 0 gives the same 0.5 together with one.
    const Case cases[] = {
        {"<real>4</real>", 0.25, {}},
        {"<real>2</real>", 0.5, {}},
        {"<real>3</real>", 0.3333, {}},
        {"<real>10</real>", 0.5, {}},
        {"<real>0</real>", 0.5, {"attr.isValid() && attr.getFloat() > 0"}},
    };
    for (const Case& c : cases) {
        // The document is replaced before the base is loaded in each round, and only level 1 is
        // written because that is the level the advisor gets.
        setDocument(ctAdvisorPremium, std::string("<key>level_1</key><dict><key>decrease_upgrade_time_coeff</key>"
                                                  "<real>0</real><key>exchange_resources</key><true/>"
                                                  "<key>exchange_ratio</key>") +
                                          c.ratio +
                                          "<key>mining_ratio</key><real>1</real>"
                                          "<key>units_build_time_speedup_percent</key><real>0</real>"
                                          "<key>loot_increase_coeff</key><real>0</real></dict>");
        StarBase* base = loadWithAdvisor(1, 3600);
        EXPECT_DOUBLE_EQ(base->getPremiumAdvisor().getExchangeRatio(), c.expected) << c.ratio;
        EXPECT_EQ(asserts.take(), c.asserted) << c.ratio;
    }
}

TEST_F(PremiumAdvisorTest, ScriptsExchangeBothAmountsOrNothing) {
    luaZev::create(nullptr);
    StarBase* base = loadWithAdvisor(2, 3600);  // "exchange_ratio" 4: a quarter of energy per titan
    EXPECT_EQ(run(base, "return advisor:getExchangeRatio()"), "0.25");
    // Ten titan are worth 2.5 energy, and this method reports 3.
    EXPECT_EQ(run(base, "return advisor:getNumDestResourceAfterExchange(0, 1, 10)"), "3");
    // With 100 energy of room and a quarter of energy per titan, 100 / 0.25 = 400 titan can be
    // used.
    EXPECT_EQ(run(base, "return advisor:getMaxNumResourceForExchange(0, 1)"), "400") << "room for 100 energy";
    EXPECT_EQ(run(base, "return advisor:exchangeResource(0, 10, 1)"), "true");
    EXPECT_EQ(base->getResource(res::rtTitan), 990);
    // The exchange itself credits 2 for the 2.5, so 3900 becomes 3902, although the count asked
    // for above was 3. A change to the rounding of either method shows up here.
    EXPECT_EQ(base->getResource(res::rtEnergy), 3902);
    const auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"financial_adviser_resource_exchange"});
    // Resource types are sent one higher than the scripts pass them: 0 and 1 go out as 1 and 2,
    // around the titan amount.
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{1, 10, 2}));

    // 900 titan would give 225 energy, but 98 is all the room left after the first exchange.
    EXPECT_EQ(run(base, "return advisor:exchangeResource(0, 900, 1)"), "false") << "225 energy do not fit";
    EXPECT_EQ(asserts.take(), Strings{"can"});
    EXPECT_EQ(run(base, "return advisor:exchangeResource(0, 2000, 1)"), "false") << "not enough titan";
    EXPECT_EQ(asserts.take(), Strings{"can"});
    // Exchanging a resource for itself yields 0 and asserts; the negative amount below is refused
    // with a single assert as well.
    EXPECT_EQ(run(base, "return advisor:getNumDestResourceAfterExchange(1, 1, 10)"), "0");
    EXPECT_EQ(asserts.take(), Strings{"resourceTypeSrc != resourceTypeDest"});
    EXPECT_EQ(run(base, "return advisor:canExchangeResource(0, -5, 1)"), "false");
    EXPECT_EQ(asserts.take().size(), 1u);
    // After all the refusals the balances are still those of the one successful exchange, so no
    // half of a refused exchange was applied.
    EXPECT_EQ(base->getResource(res::rtTitan), 990);
    EXPECT_EQ(base->getResource(res::rtEnergy), 3902);
    EXPECT_TRUE(takeActions().empty());
    luaZev::destroy();
}

TEST_F(PremiumAdvisorTest, ScriptsReadTheLevelsAndTheBuyingWindow) {
    luaZev::create(nullptr);
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    *answer.mutable_advisers()->mutable_premium_adviser() = record(false, 0, 0);
    // The record is inactive with level 0, but it allows buying, so the buying window can be read
    // without an advisor running.
    answer.mutable_advisers()->mutable_premium_adviser()->set_can_buy(true);
    StarBase* base = load(answer);
    EXPECT_EQ(run(base, "return advisor:isCanBuy()"), "true");
    // The time left is the distance from the server time to a fixed end, so it depends on the
    // clock the fixture sets.
    EXPECT_EQ(run(base, "return advisor:canBuyTimeLeft()"), std::to_string(1893456000 - kServerStart));
    EXPECT_EQ(run(base, "return advisor:getFullTime()"), std::to_string(30 * kDay));
    // With no level held the result is 3, one past the last valid index, and not 0, which would
    // mean the lowest level.
    EXPECT_EQ(run(base, "return advisor:getLevel()"), "3");
    EXPECT_EQ(run(base, "return advisor:getInfo_UnitsBuildTimeModifier(1)"), "0.25");
    EXPECT_EQ(run(base, "return advisor:getDailyResourceCount(true, 2) .. ',' .. "
                        "advisor:getDailyResourceCount(false, 1)"),
              "40,5");
    // Valid level indexes are 0 to 2, so 3 asserts and returns 0 rather than reading past the
    // levels.
    EXPECT_EQ(run(base, "return advisor:getInfo_MiningRation(3)"), "0");
    EXPECT_EQ(asserts.take(), Strings{"level < numAdvisorLevels"});
    EXPECT_EQ(run(base, "return advisor:debugBuy(1)"), "false");
    luaZev::destroy();
}

TEST_F(PremiumAdvisorTest, RatiosReachTheScriptsAsFloatsAndTheUpgradeDecreaseAsADouble) {
    luaZev::create(nullptr);
    // The value 1.1 has no exact binary form, so a float and a double of it print differently and
    // the text shows which type a method returned.
    setDocument(ctAdvisorPremium, "<key>level_1</key><dict><key>decrease_upgrade_time_coeff</key><real>1.1</real>"
                                  "<key>exchange_resources</key><true/><key>exchange_ratio</key><real>3</real>"
                                  "<key>mining_ratio</key><real>1.1</real>"
                                  "<key>units_build_time_speedup_percent</key><real>1.1</real>"
                                  "<key>loot_increase_coeff</key><real>1.1</real></dict>");
    StarBase* base = loadWithAdvisor(1, 3600);
    struct Case {
        const char* call;
        const char* expected;
    };
    // Lua prints numbers with 14 significant digits. A float widened to a double shows its error,
    // as in 1.1000000238419, while a value kept as a double prints as plain 1.1.
    const Case cases[] = {
        {"advisor:getExchangeRatio()", "0.33329999446869"},
        {"advisor:getInfo_MiningRation(0)", "1.1000000238419"},
        {"advisor:getInfo_UnitsBuildTimeModifier(0)", "1.1000000238419"},
        {"advisor:getInfo_LootIncreaseCoeff(0)", "1.1000000238419"},
        {"advisor:getInfo_UpgradeTimeDecreaseCoeff(0)", "1.1"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(base, (std::string("return ") + c.call).c_str()), c.expected) << c.call;
    luaZev::destroy();
}

TEST_F(PremiumAdvisorTest, BuyingALevelHiresTwiceAndAddsADrone) {
    ScriptHandler handler;
    StarBase* base = loadWithAdvisor(0, 0);
    base->setListener(handler.makeListener());
    PremiumAdvisor& advisor = base->getPremiumAdvisor();
    // The count is read before the purchase because the advisor adds one drone to it.
    const int32_t drones = base->getDrones().getDronesCountWithAdditional();
    ASSERT_TRUE(advisor.buy("SUB-1", false, "advisor_chief"));
    EXPECT_EQ(advisor.getLevel(), 1);
    EXPECT_EQ(advisor.getTimeLeft(), 30 * kDay);
    EXPECT_EQ(base->getDrones().getDronesCountWithAdditional(), drones + 1);
    // The superset check allows other events during the purchase and requires at least one hire;
    // it does not count how often the hire is reported.
    EXPECT_THAT(handler.take(), testing::IsSupersetOf({"onHireAdvisor 0"}));
    auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"buy_premium_adviser"});
    EXPECT_EQ(actions[0].args[0].string_value(), "SUB-1");
    EXPECT_EQ(actions[0].args[1].string_value(), "advisor_chief");

    // The item matches the level already held: the call succeeds, yet the server is told nothing.
    ASSERT_TRUE(advisor.buy("SUB-2", true, "advisor_chief"));
    EXPECT_TRUE(takeActions().empty()) << "the level held is not bought again";
    ASSERT_TRUE(advisor.buy("SUB-3", true, "advisor_high"));
    // Three purchases have been accepted, but the time is 60 days, two terms of 30, so the repeat
    // of the held level does not count as a further term.
    EXPECT_EQ(advisor.getTimeLeft(), 60 * kDay);
    // Moving to another level while an advisor is running goes out as an extension, not as a
    // second purchase.
    EXPECT_EQ(actionNames(takeActions()), Strings{"extend_premium_adviser"});
    // A shop key that is not an advisor item is refused with an assert, even though the other
    // arguments have the same form as in the first purchase.
    EXPECT_FALSE(advisor.buy("SUB-4", false, "crys1200"));
    EXPECT_EQ(asserts.take(), Strings{"!\"Invalid purchase item for Advisor!\""});
}

}  // namespace
}  // namespace star_base_test
