// The star base's economy: crystal prices, resource names, the store and spend walks over the storages,
// antimatter, crystals with their reasons, experience and rank, and the bonus factors of prices and times.

#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

namespace res = gameAPI::resources;
using gameAPI::BaseStorage;
using Strings = std::vector<std::string>;

// Checks the arithmetic of the star base's economy against small tables of cases: prices in
// crystals, storing and spending, experience, and the factors on costs and times. Tests either
// call the resource functions directly or load a base from a built server answer and change it
// through its public calls. Configuration documents can be swapped within a test, and later calls
// then read the new values. Assertions are gathered in call order and emptied by taking them, so a
// refused call is checked both by its answer and by the assertion it leaves.
class EconomyTest : public StarBaseTest {
protected:
    // An own base whose level-1 headquarters is full of titan (4000) and holds no energy, with storages of the given
    // amounts (level-1 storages hold up to 5000).
    StarBase* loadWithStorages(Building::BuildingType type, std::vector<uint32_t> amounts,
                               gameAPI::StarBaseMode mode = gameAPI::modeOwn) {
        ProfileData answer = builder::answerForMode(mode);
        // Full of titan, the headquarters cannot take a share when titan is stored; holding no
        // energy, it cannot give one when energy is spent. That is why the storage cases store
        // titan and spend energy: otherwise the headquarters would change the amounts expected in
        // the storages.
        builder::addStored(answer.mutable_star_base()->mutable_builds(0), game_logic::resources::TITAN, 4000);
        const auto wire =
            type == Building::btTitanStorage ? game_logic::resources::TITAN : game_logic::resources::ENERGY;
        uint32_t uid = 20;
        for (const uint32_t amount : amounts) {
            // UIDs run from 20 in the order of the amounts, which held() relies on to read them
            // back. Each storage stands 5 further along than the one before.
            auto* build = builder::addBuild(answer, type, uid, 1, 10 + 5 * static_cast<int32_t>(uid - 20), 10);
            builder::addStored(build, wire, amount);
            ++uid;
        }
        StarBase* base = load(answer);
        // Empties the queue of user actions after loading, so a test starts without leftovers.
        takeActions();
        return base;
    }

    // Reads the storages made by loadWithStorages() in their order, leaving the headquarters out.
    // The cast is unchecked, so count must not exceed the number of storages built.
    std::vector<int32_t> held(StarBase* base, res::ResourceType type, uint32_t count) {
        std::vector<int32_t> amounts;
        for (uint32_t uid = 20; uid < 20 + count; ++uid)
            amounts.push_back(static_cast<int32_t>(
                static_cast<BaseStorage*>(base->getBuildingByUID(static_cast<int32_t>(uid)))->getResource(type)));
        return amounts;
    }

    // The total always equals what the storages hold.
    void expectTotalIsSum(StarBase* base, res::ResourceType type, const char* what) {
        // Walks the storages separately from the total the base reports, so a change that reached
        // one but not the other shows up. The headquarters must be in the set, as its titan is
        // part of the total.
        gameAPI::StarBase::StorageSet storages;
        base->collectStorages(type, StarBase::sfAll, storages);
        int32_t sum = 0;
        for (const BaseStorage* storage : storages) sum += static_cast<int32_t>(storage->getResource(type));
        EXPECT_EQ(base->getResource(type), sum) << what;
    }
};

// The price runs in straight lines between the costs of a minute, an hour, a day and a week, with
// fractions dropped. Two hours cost 20 + 3600 x 240 / 82800 = 30.4, so 30. Past a week the slope
// from day to week goes on: two weeks cost 1000 + 604800 x 740 / 518400 = 1863. Anything from 1 s
// to a minute costs the full minute price, and 0 s costs nothing.
TEST_F(EconomyTest, CrystalPriceOfTime) {
    struct Case {
        int32_t seconds;
        int32_t crystals;
    };
    const Case cases[] = {{0, 0},         {1, 1},           {60, 1},           {61, 1},    {1800, 10},
                          {3600, 20},     {7200, 30},       {86400, 260},      {604800, 1000},
                          {1209600, 1863}};
    for (const Case& c : cases) EXPECT_EQ(res::getNumCrystalsForTime(c.seconds), c.crystals) << c.seconds;
    setDocument(ctResources, "<key>finish_crystal_price</key><dict><key>minute_cost</key><integer>5</integer>"
                             "<key>hour_cost</key><integer>20</integer><key>day_cost</key><integer>260</integer>"
                             "<key>week_cost</key><integer>1000</integer></dict>");
    EXPECT_EQ(res::getNumCrystalsForTime(61), 5);
    // 5 + 940 x 15 / 3540 = 8.98, which gives 8. A slope starting elsewhere than at the minute
    // cost of 5 would miss this value.
    EXPECT_EQ(res::getNumCrystalsForTime(1000), 8) << "the slope starts at the minute cost";
    EXPECT_TRUE(asserts.take().empty());
}

// Between two rows the price follows the line joining them: 6000 titan lies halfway from 1000 to
// 11000 and costs 35. Below the first row its price of 10 applies, and above the last row the
// price stays at 60. Fractions are not dropped here: 10999 titan costs 60, and 3 antimatter at
// rate 0.5 cost 2. An amount of 0 is free.
TEST_F(EconomyTest, CrystalPriceOfResources) {
    setDocument(ctResourceCrystals,
                "<key>antimatter_rate</key><real>0.5</real><key>resource_crystals</key><array>"
                "<dict><key>resource_count</key><integer>1000</integer><key>crystal_cost</key><integer>10</integer></dict>"
                "<dict><key>resource_count</key><integer>11000</integer><key>crystal_cost</key><integer>60</integer></dict>"
                "</array>");
    struct Case {
        res::ResourceType type;
        int32_t amount;
        int32_t crystals;
    };
    const Case cases[] = {{res::rtTitan, 1000, 10}, {res::rtTitan, 6000, 35},   {res::rtEnergy, 500, 10},
                          {res::rtTitan, 20000, 60}, {res::rtTitan, 0, 0},       {res::rtAntimatter, 3, 2},
                          {res::rtAntimatter, 0, 0}, {res::rtTitan, 10999, 60}};
    for (const Case& c : cases) EXPECT_EQ(res::getCrystalCost(c.type, c.amount), c.crystals) << c.amount;
    EXPECT_TRUE(asserts.take().empty());

    // Both a type out of range and a negative amount answer -1, and each leaves the same
    // assertion.
    EXPECT_EQ(res::getCrystalCost(res::numResourceTypes, 10), -1);
    EXPECT_EQ(res::getCrystalCost(res::rtTitan, -1), -1);
    EXPECT_EQ(asserts.take(), (Texts{"resourceType < numResourceTypes && resourceCount >= 0",
                                     "resourceType < numResourceTypes && resourceCount >= 0"}));

    // Rows closer than their price difference count one resource per crystal, and the fault is logged.
    setDocument(ctResourceCrystals,
                "<key>resource_crystals</key><array>"
                "<dict><key>resource_count</key><integer>1000</integer><key>crystal_cost</key><integer>10</integer></dict>"
                "<dict><key>resource_count</key><integer>1005</integer><key>crystal_cost</key><integer>60</integer></dict>"
                "</array>");
    logCapture.start();
    // 5 resources for 50 crystals would make a whole-number step of 0 resources per crystal. With
    // the step held at 1, 1002 costs 10 + 2 = 12.
    EXPECT_EQ(res::getCrystalCost(res::rtTitan, 1002), 12);
    EXPECT_NE(logCapture.take().find("resource_crystals: rows 0 and 1 span 5 resources for 50 crystals"),
              std::string::npos);
    // The new document replaced the whole earlier one, including its antimatter rate of 0.5.
    EXPECT_EQ(res::getCrystalCost(res::rtAntimatter, 3), 3) << "rate 1 without the key";
    setDocument(ctResourceCrystals, "<key>resource_crystals</key><array/>");
    // Without rows there is no price to start from, so the answer is -1 rather than 0, which would
    // mean free.
    EXPECT_EQ(res::getCrystalCost(res::rtTitan, 5), -1);
    EXPECT_EQ(asserts.take(), Texts{"arrayElem.getNumElems() > 0"});
}

// Names and wire numbers are first mapped for known values, then for unknown ones. The wire
// numbers are not the enum's own values, so conversions must go through toProto() and fromProto().
TEST_F(EconomyTest, NamesWireValuesAndSettings) {
    EXPECT_EQ(res::getTypeByName("energy"), res::rtEnergy);
    EXPECT_EQ(res::toProto(res::rtAntimatter), 4);
    EXPECT_EQ(res::fromProto(2), res::rtEnergy);
    EXPECT_STREQ(res::getCrystalsName(), "crystals");
    EXPECT_EQ(res::getCancelRestorePercent(), 50);
    EXPECT_EQ(res::getExpPerRank(), 100);
    EXPECT_EQ(res::getShopItemSize("titan_pack_small"), 5000);
    EXPECT_EQ(res::getShopItemResourceType("energy_pack_large"), res::rtEnergy);
    EXPECT_TRUE(asserts.take().empty());

    // Unknown input gets a marker instead of a usable value: numResourceTypes for a type, 0 for a
    // wire number, -1 for a pack size. Crystals have a name but are not a resource type, so
    // looking that name up fails too.
    EXPECT_EQ(res::fromProto(3), res::numResourceTypes);
    EXPECT_EQ(res::getTypeByName("crystals"), res::numResourceTypes);
    EXPECT_EQ(res::toProto(res::numResourceTypes), 0);
    EXPECT_EQ(res::getShopItemSize("crystal_pack"), -1);
    EXPECT_FALSE(res::getShopItem(nullptr).isValid());
    // One assertion for each of the five calls above, in the same order.
    EXPECT_EQ(asserts.take(), (Texts{"!\"Unknown proto resource type!\"", "!\"Unknown resource name!\"",
                                     "!\"Unknown resource type!\"", "attr.isValid()", "attr.isValid()"}));
}

// Storing and spending go in rounds: each storage still able to take part gets an equal share,
// capped by the smallest free space or amount. Spending 600 from 300, 100 and 500 takes 100 from
// each, leaving 200, 0 and 400, then 150 from the two that still hold some, leaving 50, 0 and 250.
TEST_F(EconomyTest, StorageWalks) {
    struct Case {
        const char* what;
        Building::BuildingType type;
        std::vector<uint32_t> before;
        int32_t count;  // stored when positive, spent when negative
        bool answer;
        std::vector<int32_t> after;
    };
    // The remainder cases fix the order too: once the first storage is full, the unit left over is
    // expected in the third storage, not the second. Storing more than fits still answers true if
    // something was stored, whereas spending more than is held takes nothing and answers false.
    const Case cases[] = {
        {"even shares up to the smallest free space", Building::btTitanStorage, {4900, 4500, 4500}, 900, true,
         {5000, 4900, 4900}},
        {"fewer units than storages go to the first", Building::btTitanStorage, {0, 0, 0}, 2, true, {2, 0, 0}},
        {"a remainder the first cannot take moves on", Building::btTitanStorage, {4999, 4990, 4990}, 2, true,
         {5000, 4990, 4991}},
        {"shares, then the remainder", Building::btTitanStorage, {4999, 4990, 4990}, 4, true, {5000, 4991, 4992}},
        {"more than fits stores what fits", Building::btTitanStorage, {4990, 4995}, 100, true, {5000, 5000}},
        {"every storage full", Building::btTitanStorage, {5000, 5000}, 10, false, {5000, 5000}},
        {"spending skips empty storages", Building::btEnergyStorage, {10, 0}, -5, true, {5, 0}},
        {"spending in shares up to the smallest amount", Building::btEnergyStorage, {300, 100, 500}, -600, true,
         {50, 0, 250}},
        {"spending more than held", Building::btEnergyStorage, {10, 0}, -11, false, {10, 0}},
        {"nothing", Building::btEnergyStorage, {10}, 0, false, {10}},
    };
    for (const Case& c : cases) {
        ScriptHandler scripts;
        StarBase* base = loadWithStorages(c.type, c.before);
        base->setListener(scripts.makeListener());
        const auto type = c.type == Building::btTitanStorage ? res::rtTitan : res::rtEnergy;
        EXPECT_EQ(base->addResource(type, c.count), c.answer) << c.what;
        EXPECT_EQ(held(base, type, static_cast<uint32_t>(c.before.size())), c.after) << c.what;
        expectTotalIsSum(base, type, c.what);
        // Exactly one notification is expected in each case, even when the call answers false or
        // the count is 0.
        EXPECT_EQ(scripts.take(), Strings{"onChangeResourcesCount"}) << c.what;
        // Clears the assertions of this case unchecked, so they do not pile up over the table.
        asserts.take();
    }
}

// The total is 500 from the headquarters plus 1000 from the level 2 storage. The mine's 700 titan
// and the storage at level 0 count neither as stock nor as room, so free space is 24000 - 1500 =
// 22500.
TEST_F(EconomyTest, CapacityFreeSpaceAndTotalsLeaveOutMinesAndUnbuiltStorages) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addStored(answer.mutable_star_base()->mutable_builds(0), game_logic::resources::TITAN, 500);
    builder::addStored(builder::addBuild(answer, Building::btTitanStorage, 20, 2, 10, 10), game_logic::resources::TITAN,
                       1000);
    builder::addBuild(answer, Building::btTitanStorage, 21, 0, 20, 10);
    builder::addStored(builder::addBuild(answer, Building::btTitanMine, 30, 1, 30, 10), game_logic::resources::TITAN,
                       700);
    StarBase* base = load(answer);
    EXPECT_EQ(base->getResource(res::rtTitan), 1500);
    EXPECT_EQ(base->getResourceCapacity(res::rtTitan), 4000 + 20000);
    EXPECT_EQ(base->getResourceFreeSpace(res::rtTitan), 3500 + 19000);
    EXPECT_EQ(base->getResourceCapacity(res::rtEnergy), 4000) << "the headquarters holds both";
    // Antimatter has a count of its own outside the storages, here the 60 that come with the built
    // answer.
    EXPECT_EQ(base->getResource(res::rtAntimatter), 60);
    EXPECT_EQ(base->getResource(res::numResourceTypes), 0);
    EXPECT_EQ(asserts.take(), Texts{"resourceType < numResourceTypes"});
}

TEST_F(EconomyTest, AntimatterAndCrystals) {
    ScriptHandler scripts;
    StarBase* base = load(builder::answerForMode(gameAPI::modeOwn));
    base->setListener(scripts.makeListener());
    EXPECT_TRUE(base->addCrystals(-200, "buy titan"));
    EXPECT_TRUE(base->addAntimatter(-60));
    // Goes through the general resource call on purpose: it must end in the same antimatter count
    // and still notify the scripts a single time.
    EXPECT_TRUE(base->addResource(res::rtAntimatter, 5));
    EXPECT_EQ(scripts.take(), (Strings{"onCrystalsChange -200 buy titan", "onChangeResourcesCount",
                                       "onChangeResourcesCount"}))
        << "each antimatter change is heard once";
    EXPECT_EQ(base->getCrystals(), 1000);
    EXPECT_EQ(base->getAntimatter(), 5);
    EXPECT_TRUE(asserts.take().empty());

    // Each refused change is one more than is left, 1001 of 1000 crystals and 6 of 5 antimatter.
    // Nothing is taken in part.
    EXPECT_FALSE(base->addCrystals(-1001, "buy titan"));
    EXPECT_FALSE(base->addAntimatter(-6));
    EXPECT_FALSE(base->hasCrystals(-1));
    // A missing reason leaves an assertion but does not block the change: the 3 crystals are
    // added, which makes 1003.
    EXPECT_TRUE(base->addCrystals(3, ""));
    EXPECT_EQ(asserts.take(),
              (Texts{"newCrystals >= 0", "newAntimatter >= 0", "count >= 0", "reason && strlen(reason) > 0"}));
    EXPECT_EQ(base->getCrystals(), 1003);
    EXPECT_EQ(base->getAntimatter(), 5);
    // 1003 + INT32_MAX does not fit in 32 bits, so the addition is refused and the count stays as
    // it was.
    EXPECT_TRUE(base->addCrystals(INT32_MAX, "buy crystals") == false) << "no wrap past the largest count";
    EXPECT_EQ(base->getCrystals(), 1003);
    asserts.take();
}

// A guest base refuses every change, and a developer base answers true to everything, but neither
// alters a number. Code that gets true from a developer base therefore cannot conclude that
// something was spent.
TEST_F(EconomyTest, OnlyTheOwnBaseChangesAndTheDeveloperBaseAlwaysAgrees) {
    for (const gameAPI::StarBaseMode mode : {gameAPI::modeGuest, gameAPI::modeDeveloper}) {
        StarBase* base = loadWithStorages(Building::btTitanStorage, {100}, mode);
        const bool developer = mode == gameAPI::modeDeveloper;
        EXPECT_EQ(base->hasCrystals(1000000), developer);
        EXPECT_EQ(base->hasResource(res::rtTitan, 1000000), developer);
        EXPECT_EQ(base->addResource(res::rtTitan, -50), developer);
        EXPECT_EQ(base->addCrystals(-5, "buy titan"), developer);
        EXPECT_EQ(base->addExp(300), developer);
        // 4000 in the headquarters plus 100 in the storage, untouched by the spending of 50.
        EXPECT_EQ(base->getResource(res::rtTitan), 4100) << StarBase::getModeName(mode);
        EXPECT_EQ(base->getCrystals(), 1200);
        EXPECT_EQ(base->getExp(), 40);
        // The guest's assertions come from addResource, addCrystals and addExp, in that order. The
        // two has... questions answer false without one.
        const Texts expected = developer ? Texts{} : Texts{"canChange()", "canAddCrystals()", "canChange()"};
        EXPECT_EQ(asserts.take(), expected) << StarBase::getModeName(mode);
    }
}

// Leaving a rank costs 100 x rank, and what is left carries over. From rank 1 with 50, adding 300
// gives 350: 100 leads to rank 2, 200 to rank 3, and 50 remain. Rank 0 costs nothing to leave, so
// 50 points already give rank 1, while a negative rank does not climb at all.
TEST_F(EconomyTest, ExperienceCarriesOverRanks) {
    struct Case {
        int32_t rank, exp, added;
        int32_t newRank, newExp;
        Strings heard;
    };
    const Case cases[] = {
        {1, 50, 300, 3, 50, {"onRankChanged", "onExpChanged"}},
        {2, 0, 199, 2, 199, {"onExpChanged"}},
        {2, 150, 50, 3, 0, {"onRankChanged", "onExpChanged"}},
        {3, 0, 0, 3, 0, {}},
        {0, 0, 50, 1, 50, {"onRankChanged", "onExpChanged"}},
        {-2, 0, 50, -2, 50, {"onExpChanged"}},
    };
    for (const Case& c : cases) {
        ScriptHandler scripts;
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        // The wire field is unsigned, so -2 travels as a large number and has to be read back as
        // -2.
        answer.mutable_player_info()->set_rank(static_cast<uint32_t>(c.rank));
        answer.mutable_player_info()->set_exp(static_cast<uint32_t>(c.exp));
        StarBase* base = load(answer);
        base->setListener(scripts.makeListener());
        EXPECT_TRUE(base->addExp(c.added));
        EXPECT_EQ(base->getRank(), c.newRank) << c.added;
        EXPECT_EQ(base->getExp(), c.newExp) << c.added;
        // However many ranks are gained, the rank change is heard once and before the experience
        // change. Adding 0 succeeds but tells the scripts nothing.
        EXPECT_EQ(scripts.take(), c.heard) << c.added;
    }
    StarBase* base = load(builder::answerForMode(gameAPI::modeOwn));
    // Rank 12 at 100 points per rank. The 40 points the base starts with explain the 100 expected
    // after the hour's 60.
    EXPECT_EQ(base->getExpForRankUp(), 1200);
    EXPECT_TRUE(base->addExpForTime(3600));
    EXPECT_EQ(base->getExp(), 100) << "60 points for an hour";
    // Zero time is refused without an assertion, unlike negative experience, which leaves one.
    EXPECT_FALSE(base->addExpForTime(0));
    EXPECT_FALSE(base->addExp(-1));
    EXPECT_EQ(asserts.take(), Texts{"exp >= 0"});

    // With 0 per rank each step would cost nothing, so 5000 points could be climbed with for ever.
    // The points are accepted, but the rank has to stay.
    setDocumentInt(ctResources, "expPerRank", 0);
    EXPECT_TRUE(base->addExp(5000));
    EXPECT_EQ(base->getRank(), 12) << "no rank step without experience per rank";
    EXPECT_EQ(asserts.take(), Texts{"expPerRank > 0"});
}

TEST_F(EconomyTest, BonusFactorsInSinglePrecision) {
    // Seven drone pods: 7 % off the cost, 14 % off the time; the advisor takes 20 % off the time.
    std::string drones;
    // The place in the array is the number of pods, so the entry for 0 pods must be there too.
    // Entry n holds n % off the cost and 2n % off the time.
    for (int32_t n = 0; n <= 7; ++n)
        drones += "<dict><key>build_cost_decrease_percent</key><integer>" + std::to_string(n) +
                  "</integer><key>build_time_speedup_percent</key><integer>" + std::to_string(2 * n) +
                  "</integer></dict>";
    setDocument(ctAdvisorPremium, "<key>drones</key><array>" + drones +
                                      "</array><key>level_1</key><dict><key>decrease_upgrade_time_coeff</key>"
                                      "<real>0.2</real><key>exchange_resources</key><false/>"
                                      "<key>mining_ratio</key><real>1</real>"
                                      "<key>units_build_time_speedup_percent</key><real>0</real>"
                                      "<key>loot_increase_coeff</key><real>0</real></dict>");
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    answer.mutable_star_base()->mutable_builds(0)->set_level(9);
    for (int32_t i = 0; i < 7; ++i)
        builder::addBuild(answer, Building::btDronPod, 10 + static_cast<uint32_t>(i), 1, 40 + 3 * i, 60);
    auto* advisor = answer.mutable_advisers()->mutable_premium_adviser();
    advisor->set_active(true);
    advisor->set_uint_2(0);
    // The advisor is still active for an hour at the loaded server time, and its level picks the
    // level_1 settings above.
    advisor->set_finish_time(static_cast<uint32_t>(kServerStart + 3600));
    advisor->set_uint_4(0);
    advisor->set_level(1);
    StarBase* base = load(answer);
    // The headquarters step 5 -> 6 costs 36000 and takes 6 h.
    EXPECT_EQ(base->getBuildingUpgradeCost(Building::btHeadquarters, 5), 33480);
    // 21600 s x 0.8 (advisor) = 17280, then 14 % off in single precision.
    EXPECT_EQ(base->getBuildingUpgradeTime(Building::btHeadquarters, 5), 14860);
    // 1000 at 7 % costs 930; 100 costs 93 (where double precision would give 92).
    setDocument(ctBuildings, "<key>titan_storage</key><array><dict><key>cost</key><integer>1000</integer></dict>"
                             "<dict><key>cost</key><integer>100</integer></dict></array>");
    // The base is already loaded, so the cost must be read from the document at the time of the
    // call. The number passed is the current level: 0 asks for the first entry, 1 for the second.
    EXPECT_EQ(base->getBuildingUpgradeCost(Building::btTitanStorage, 0), 930);
    EXPECT_EQ(base->getBuildingUpgradeCost(Building::btTitanStorage, 1), 93);
    // Without the building the speed is a neutral factor of 1, which leaves the 100 below
    // unchanged.
    EXPECT_EQ(base->getCommandCenterSpeed(), 1.0f) << "no command centre";
    EXPECT_EQ(base->getUnitProductionTimeForCrystals(100), 100);
    EXPECT_TRUE(asserts.take().empty());
}

// The speed comes from the building's level: 1.2 for the command centre at level 2 and 1.5 for the
// technology facility at level 5. Production time for crystals is multiplied by it, so 100 becomes
// 120 and 150.
TEST_F(EconomyTest, CommandCentreAndTechnologyFacilitySpeeds) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addBuild(answer, Building::btCommandCenter, 41, 2, 36, 26);
    builder::addBuild(answer, Building::btTechCenter, 42, 5, 46, 26);
    StarBase* base = load(answer);
    EXPECT_FLOAT_EQ(base->getCommandCenterSpeed(), 1.2f);
    EXPECT_FLOAT_EQ(base->getTechFacilitySpeed(), 1.5f);
    EXPECT_EQ(base->getUnitProductionTimeForCrystals(100), 120);
    EXPECT_EQ(base->getTechProductionTimeForCrystals(100), 150);
    // The way back divides and drops the fraction: 121 / 1.2 = 100.8, so 100.
    EXPECT_EQ(base->convertToUnitsProductionTimeWithCommandCenter(121), 100);
    // A single counter serves both kinds of production. Asking for a time does not use it up, as
    // the second question still answers 0.
    base->getPlayerInfo().setForceUnitCounter(1);
    EXPECT_EQ(base->getUnitProductionTimeForCrystals(100), 0) << "a free completion is left";
    EXPECT_EQ(base->getTechProductionTimeForCrystals(100), 0);
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
}  // namespace star_base_test
