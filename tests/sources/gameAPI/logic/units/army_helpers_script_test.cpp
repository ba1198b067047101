// The stateless script classes over the army balancing and the drone bonuses: UnitsHelper, HeroesHelper,
// TechsHelper and DroneBonusesHelper, read from scripts against the sample configuration.

#include <gtest/gtest.h>

#include "sources/gameAPI/logic/Drones/DroneBonusesHelperScriptExport.h"
#include "sources/gameAPI/logic/heroes/HeroesHelperScriptExport.h"
#include "sources/gameAPI/logic/technology/TechsHelperScriptExport.h"
#include "sources/gameAPI/logic/units/UnitsHelperScriptExport.h"
#include "tests/sources/gameAPI/logic/script_run.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/support/export_reference.h"
#include "tests/support/model_scripts/model_interface.h"

namespace star_base_test {
namespace {

using script_run::run;
using Texts = std::vector<std::string>;

// Runs short Lua chunks against the unit, hero, technology and drone bonus helpers and compares
// what they return, joined by commas into one text, with expected answers. The fixture brings up
// the script state after the star base rig and takes it down before it, so each test starts with a
// fresh state. Failed assertions collect in the rig's asserts list, and the table test drains that
// list after each chunk so that a fallback answer is checked together with the assertion it
// raises. One test loads a base first, because the "current" bonuses depend on it.
class ArmyHelpersTest : public StarBaseTest {
protected:
    // The rig comes up first and the model interface is registered before the script state is
    // created. Keep this order when adding setup, since the chunks need both the sample
    // configuration and the registered classes.
    void SetUp() override {
        StarBaseTest::SetUp();
        support::registerModelInterface();
        luaZev::create(nullptr);
    }
    // Undoes SetUp in reverse: the script state goes while the rig it was created on is still up.
    void TearDown() override {
        luaZev::destroy();
        StarBaseTest::TearDown();
    }
};

// Compares the method names registered for each class with its reference list, so adding, dropping
// or renaming a script method fails here until the list agrees. The checks are EXPECTs, so one run
// reports a mismatch in each class.
TEST_F(ArmyHelpersTest, NamesFollowTheReferenceLists) {
    EXPECT_EQ(support::registeredMethods<UnitsHelper>(), support::referenceNames("UnitsHelper"));
    EXPECT_EQ(support::registeredMethods<HeroesHelper>(), support::referenceNames("HeroesHelper"));
    EXPECT_EQ(support::registeredMethods<TechsHelper>(), support::referenceNames("TechsHelper"));
    EXPECT_EQ(support::registeredMethods<DroneBonusesHelper>(), support::referenceNames("DroneBonusesHelper"));
}

// Covers ordinary reads and bad input in one table. Bad input does not raise a script error: the
// call records an assertion and still answers with a fallback.
TEST_F(ArmyHelpersTest, ReadersAndTheirFallbacks) {
    struct Case {
        const char* chunk;
        const char* answer;
        // Texts of the assertions the chunk must raise, in order. An empty list is a check too:
        // the chunk must raise none.
        Texts asserted;
    };
    // An unknown name answers with a number past the valid types: 'tank' gives 10, the same number
    // getUnitName rejects. A type out of range gives an empty text, so "splash," is two values,
    // the second one empty. A missing level reads as 0 health, while hero ability level 7 answers
    // 25 like level 0 and asserts nothing.
    const Case cases[] = {
        {"UnitsHelper:getUnitName(0), UnitsHelper:getUnitType('raider'), UnitsHelper:getUnitMaxLevel(0)",
         "space_marine,2,4",
         {}},
        {"UnitsHelper:getUnitName(10)", "", {"unitType < numUnitTypes"}},
        {"UnitsHelper:getUnitType('tank')", "10", {"!\"Unknown unit type name!\""}},
        {"UnitsHelper:getUnitProductionTime(0, 1), UnitsHelper:getUnitResourceType(0, 1), "
         "UnitsHelper:getUnitResourceCount(0, 1), UnitsHelper:getUnitHealth(0, 1)",
         "20,1,20,125",
         {}},
        {"UnitsHelper:getUnitSpeed(0, 1), UnitsHelper:getUnitRange(0, 1), UnitsHelper:getUnitDPS(0, 1), "
         "UnitsHelper:getUnitTargetType(0, 1), UnitsHelper:getUnitPriorityTargetType(0, 1)",
         "2,1.5,12,0,0",
         {}},
        {"UnitsHelper:getUnitFavoriteTarget(0, 1), UnitsHelper:getUnitFavoriteTargetDamageCoef(0, 1), "
         "UnitsHelper:getUnitShootOverWall(0, 1), UnitsHelper:getUnitResearcher(0, 1), "
         "UnitsHelper:getUnitResearcherLevel(0, 1), UnitsHelper:getUnitResearchResouceType(0, 1)",
         "6,1,false,10,2,1",
         {}},
        {"UnitsHelper:getUnitHealth(0, 9)", "0", {"attr.isValid()"}},
        {"HeroesHelper:getHeroName(1), HeroesHelper:getHeroType('healer'), HeroesHelper:getHeroHealth(1, 1), "
         "HeroesHelper:getHeroTargetType(1, 1), HeroesHelper:getHeroFavoriteTarget(1, 1)",
         "killer,2,2160,2,6",
         {}},
        {"HeroesHelper:getHeroType('pilot')", "3", {"!\"Unknown heroes type name!\""}},
        {"HeroesHelper:getDamageTypeName(1), HeroesHelper:getDamageTypeName(2)", "splash,", {"damageType < numDamageTypes"}},
        {"HeroesHelper:getHeroAbilityParameterInt(1, 0, 'chance'), HeroesHelper:getHeroAbilityParameterInt(1, 7, "
         "'chance'), HeroesHelper:getHeroAbilityParameterFloat(1, 0, 'factor')",
         "25,25,2.5",
         {}},
        {"TechsHelper:getTechName(4), TechsHelper:getTechType('emp_strike'), TechsHelper:getTechMaxLevel(4)",
         "emp_strike,4,3",
         {}},
        {"TechsHelper:getTechType('laser')", "10", {"!\"Unknown tech type name!\""}},
        {"TechsHelper:getTechProductionTime(4, 1), TechsHelper:getTechResourceType(4, 1), "
         "TechsHelper:getTechResourceCount(4, 1), TechsHelper:getTechPlacesCount(4, 1), TechsHelper:getTechDamage(4, 1)",
         "70,0,110,2,125",
         {}},
        {"TechsHelper:getTechRange(4, 1), TechsHelper:getTechDuration(4, 1), TechsHelper:getTechWorkTime(4, 1), "
         "TechsHelper:getTechTarget(4, 1), TechsHelper:getTechResearcher(4, 1), TechsHelper:getTechResearcher(0, 0)",
         "5,7.5,11,1,34,34",
         {}},
        {"TechsHelper:getTechResearcherLevel(4, 1), TechsHelper:getTechResearchTime(4, 1), "
         "TechsHelper:getTechResearchResouceType(4, 1), TechsHelper:getTechResearchResouceCount(4, 1)",
         "3,14400,0,4000",
         {}},
        {"DroneBonusesHelper:getBuildingUpgradeTimeBonus(2), DroneBonusesHelper:getBuildingUpgradeCostBonus(2), "
         "DroneBonusesHelper:getUnitResearchTimeBonus(3), DroneBonusesHelper:getUnitResearchCostBonus(3)",
         "4,2,6,3",
         {}},
        {"DroneBonusesHelper:getCurrentBuildingUpgradeTimeBonus(), DroneBonusesHelper:getCurrentUnitResearchCostBonus()",
         "0,0",
         {}},
    };
    for (const Case& c : cases) {
        // The rows hold bare expressions, so "return " is put in front here. The chunk is streamed
        // into the message because a failure would not otherwise tell which row it came from.
        EXPECT_EQ(run(std::string("return ") + c.chunk), c.answer) << c.chunk;
        // Taking the assertions also empties the list, so a row answers just for its own and not
        // for those of the row before.
        EXPECT_EQ(asserts.take(), c.asserted) << c.chunk;
    }
}

TEST_F(ArmyHelpersTest, TechnologySecondsAndMeasuresReachTheScriptsAsFloats) {
    // 16,777,217 seconds: the first whole number a float cannot hold.
    setDocument(ctTechnologies, "<key>emp_strike</key><array><dict>"
                                "<key>prod_time</key><string>194d4h20m17s</string>"
                                "<key>research_time</key><string>194d4h20m17s</string>"
                                "<key>damage</key><real>1.1</real></dict></array>");
    // The duration adds up as 194 * 86400 + 4 * 3600 + 20 * 60 + 17 = 16777217, which a float
    // rounds to 16777216. The damage shows the same narrowing: 1.1 as a float prints as
    // 1.1000000238419 in Lua's 14 digits. Level 0 is asked for because the replaced entry has a
    // single step.
    EXPECT_EQ(run("return TechsHelper:getTechProductionTime(4, 0), TechsHelper:getTechResearchTime(4, 0), "
                  "TechsHelper:getTechDamage(4, 0)"),
              "16777216,16777216,1.1000000238419");
}

// With a base loaded, the argument-free bonus getters count its drone pods. Without one they
// answer 0, as the table above shows.
TEST_F(ArmyHelpersTest, TheLoadedBaseCountsItsDronePodsAndItsFreeFirstUnit) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addBuild(answer, Building::btDronPod, 901, 1, 10, 10);
    builder::addBuild(answer, Building::btDronPod, 902, 1, 14, 10);
    builder::addBuild(answer, Building::btDronPod, 903, 1, 18, 10);
    StarBase* base = load(answer);
    ASSERT_NE(base, nullptr);
    const StarBase::BuildingList* pods = base->getBuildingsOfType(Building::btDronPod);
    // Stops here on a missing list, before the size is read through the pointer.
    ASSERT_TRUE(pods);
    ASSERT_EQ(pods->size(), 3u);
    // Three pods give 3 * 2 = 6 percent off the time and 3 * 1 = 3 percent off the cost, for
    // buildings and for unit research alike.
    EXPECT_EQ(run("return DroneBonusesHelper:getCurrentBuildingUpgradeTimeBonus(), "
                  "DroneBonusesHelper:getCurrentBuildingUpgradeCostBonus(), "
                  "DroneBonusesHelper:getCurrentUnitResearchTimeBonus(), "
                  "DroneBonusesHelper:getCurrentUnitResearchCostBonus()"),
              "6,3,6,3");
    // The expected value is asked from the base, not written as a number, so the helper must
    // follow the base's own production cost once a base is loaded.
    EXPECT_EQ(run("return UnitsHelper:getUnitResourceCount(0, 1)"),
              std::to_string(base->getUnitProductionCost(0, 1)));
}

// A dot call in Lua passes no self, so the 3 lands in argument 1, where the class table is
// expected. The error comes back from run as text starting with "error: ", which lets it be
// compared like an answer.
TEST_F(ArmyHelpersTest, ACallWithoutTheClassTableIsAScriptError) {
    EXPECT_EQ(run("return UnitsHelper.getUnitName(3)"),
              "error: [string \"return UnitsHelper.getUnitName(3)\"]:1: bad argument #1 to 'getUnitName' "
              "(luaL_UnitsHelper expected, got number)");
}

}  // namespace
}  // namespace star_base_test
