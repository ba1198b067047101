// The sample game-rule documents read strictly: every key the star base reads is present (a read that falls
// back to its default raises an assertion, which fails the test), at every type and level.

#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

// The tests that read rules end by requiring an empty assertion list. That is why many calls below
// drop their result: the read itself is the check, as a missing key leaves an assertion behind.
class SampleDataTest : public StarBaseTest {};

// Types for which this is false have their rules read like the rest, but no building of them is
// put on a base.
bool hasClass(int32_t type) { return type != Building::btScienceFacility && type != Building::btExperimentalLab; }

TEST_F(SampleDataTest, EveryGameRuleDocumentLoadsFromTheDataFolder) {
    // Unloads the documents already in place, so that init() has to read all of them again. The
    // log is captured around init() alone.
    config::shutdown();
    logCapture.start();
    config::init();
    const std::string log = logCapture.take();
    EXPECT_EQ(log.find("Fail to"), std::string::npos) << log;
    // Checks each document by itself as well, so a missing one is reported by name even if the log
    // says nothing about it.
    for (int32_t index = 0; index < static_cast<int32_t>(config::gNumConfigs); ++index)
        EXPECT_NE(config::get(static_cast<ConfigType>(index)), nullptr) << config::getName(index)->name;
}

TEST_F(SampleDataTest, EveryTypeAtEveryLevelLoadsStrictly) {
    for (int32_t t = 0; t < Building::numBuildingTypes; ++t) {
        const auto type = static_cast<Building::BuildingType>(t);
        const int32_t maxLevel = Building::getInfo_maxLevel(type);
        ASSERT_GT(maxLevel, 0) << Building::getTypeName(type);
        // Level 0 is included, so each type needs a full row for it as well as for its highest
        // level.
        for (int32_t level = 0; level <= maxLevel; ++level) {
            EXPECT_GT(Building::getInfo_health(type, level), 0) << Building::getTypeName(type) << " " << level;
            Building::getInfo_upgradeCost(type, level);
            EXPECT_LT(Building::getInfo_upgradeCostResource(type, level), gameAPI::resources::numResourceTypes);
            Building::getInfo_buildTime(type, level);
            // The bound is the headquarters level that the bases built below are given.
            EXPECT_LE(Building::getInfo_hqMinLevel(type, level), 10);
        }
        for (int32_t hq = 0; hq <= Building::getInfo_maxLevel(Building::btHeadquarters); ++hq)
            Building::getInfo_maxCount(type, hq);
        if (Building::getInfo_needCrystalsForBuild(type)) Building::getInfo_getNumCrystalsForBuildNew(type, 0);
        if (Building::isLimitedTimeType(type)) EXPECT_GT(Building::getInfo_getBuildingLimitedTime(type), 0);
        if (!hasClass(type)) continue;
        for (int32_t level = 0; level <= maxLevel; ++level) {
            ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
            // The first building of the answer is the headquarters. At level 10 it satisfies the
            // highest requirement allowed by the check above.
            answer.mutable_star_base()->mutable_builds(0)->set_level(10);
            builder::addBuild(answer, type, 50, static_cast<uint32_t>(level), 10, 10);
            StarBase* base = load(answer);
            // The added building has uid 50. For the headquarters type the one looked up is the
            // base's own, with uid 1.
            Building* building = base->getBuildingByUID(type == Building::btHeadquarters ? 1 : 50);
            ASSERT_NE(building, nullptr) << Building::getTypeName(type);
            EXPECT_EQ(building->getHealthPercent(), 100);
            // Capacity and production are read only for buildings that have them; the casts give
            // null for the others.
            if (auto* storage = dynamic_cast<gameAPI::BaseStorage*>(building)) storage->getCapacity();
            if (auto* mine = dynamic_cast<gameAPI::BaseMine*>(building)) mine->getProductionPerHour();
            // One second of running reaches the keys that are read while a building works and not
            // when it loads.
            base->update(1.0f);
        }
    }
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(SampleDataTest, TheOtherRulesReadStrictly) {
    EXPECT_EQ(gameAPI::resources::getNumCrystalsForTime(60), 1);
    EXPECT_EQ(gameAPI::resources::getNumCrystalsForTime(3600), 20);
    // The price is not proportional to time: a week at the hourly rate of 20 would be 168 * 20 =
    // 3360 crystals, but it costs 1000.
    EXPECT_EQ(gameAPI::resources::getNumCrystalsForTime(604800), 1000);
    EXPECT_EQ(gameAPI::resources::getFreeTimeForUpgrade(), 5);
    EXPECT_EQ(gameAPI::AttackInfo::getInfo_MercenrariesCooldownTime(), 86400);
    // Covers 0 to 32 drones, both ends included.
    for (int32_t n = 0; n <= 32; ++n) gameAPI::Drones::getDronesBuildCostDecreasePercent(n);

    ProfileData answer = builder::answerForMode(gameAPI::modeAttack);
    auto* corporation = answer.mutable_corporation_info();
    corporation->set_corporation_id("c1");
    corporation->set_name("Corp");
    // Level 10 is the last of the eleven bonus rows, which count from 0, so the coefficients below
    // are the highest level's.
    corporation->set_level(10);
    corporation->set_trophies(0);
    corporation->set_player_position("member");
    StarBase* base = load(answer);
    const gameAPI::CorporationInfo& bonuses = base->getCorporationInfo();
    EXPECT_FLOAT_EQ(static_cast<float>(bonuses.getBuildingsDefenseCoef()), 1.2f);
    EXPECT_FLOAT_EQ(static_cast<float>(bonuses.getBuildingsAttackCoef()), 1.1f);
    EXPECT_FLOAT_EQ(bonuses.getTitanMiningCoef(), 1.3f);
    EXPECT_FLOAT_EQ(bonuses.getEnergyMiningCoef(), 1.3f);
    EXPECT_EQ(bonuses.getPlayerCapacityBonus(), 50);
    // Every bonus row carries the five keys of a row.
    const plist::Elem rows(config::get(ctCorporationBonuses));
    ASSERT_EQ(rows.getNumElems(), 11);
    // The keys must match the documents letter by letter, including the spelling energy_mininig.
    // Requiring an integer also catches a key that is absent or stored as text.
    for (int32_t level = 0; level < rows.getNumElems(); ++level)
        for (const char* key : {"builds_defense", "builds_attack", "titan_mining", "energy_mininig", "add_capacity"})
            EXPECT_EQ(rows.getElemByIndex(level).getElem(key).getType(), plist::tInt) << level << " " << key;
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(SampleDataTest, SampleAndLargestBasesLoadStrictly) {
    StarBase* base = load(builder::sampleOwnBase());
    EXPECT_EQ(base->getHeadquartersLevel(), 5);
    EXPECT_EQ(base->getDrones().getDronesCount(), 3);
    EXPECT_EQ(base->getDrones().getFreeDronesCount(), 1) << "two upgrades run";
    EXPECT_EQ(base->getResource(gameAPI::resources::rtTitan), 2 * 70000) << "what the mines hold is not yet the base's";
    EXPECT_EQ(base->getBuildingsCount(Building::btWall), 50);
    EXPECT_EQ(getCurrentUnlocks().getState(Unlocks::RATING), Unlocks::TUTORIAL);
    base->update(1.0f);

    // The pointer now means the second base; nothing from the first one is used after this.
    base = load(builder::largestBase());
    EXPECT_EQ(base->getHeadquartersLevel(), 10);
    EXPECT_EQ(base->getBuildingsCount(Building::btWall), 100);
    int32_t total = 0;
    for (int32_t t = 0; t < Building::numBuildingTypes; ++t) total += base->getBuildingsCount(t);
    // The walls make up 100 of these, so more than 50 other buildings must be present.
    EXPECT_GT(total, 150);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(SampleDataTest, TheBusyBaseRunsAnHourCleanly) {
    StarBase* base = load(builder::busyOwnBase(kServerStart));
    EXPECT_EQ(base->getProcessesCount(), 128);
    EXPECT_EQ(base->getMiniBoosts().getCount(), 32);
    EXPECT_EQ(base->getDrones().getAdditionalDronesCount(), 32);
    const int32_t titan = base->getResource(gameAPI::resources::rtTitan);
    // The server clock is moved before each step, so the clock and the stepped time advance
    // together and both reach 3600 seconds. Moving only one of them would let timestamps and
    // running processes drift apart.
    for (int32_t i = 1; i <= 3600; ++i) {
        GSProtocol::_updateServerClock(kServerStart + i, 0);
        base->step(1.0f, 1.0f);
    }
    // 128 - 3 = 125. In the same hour one boost and one additional drone run out, 32 to 31 each.
    EXPECT_EQ(base->getProcessesCount(), 125) << "three upgrades ended";
    EXPECT_EQ(base->getMiniBoosts().getCount(), 31);
    EXPECT_EQ(base->getDrones().getAdditionalDronesCount(), 31);
    EXPECT_EQ(base->getResource(gameAPI::resources::rtTitan), titan) << "mined titan waits in the mines";
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
}  // namespace star_base_test
