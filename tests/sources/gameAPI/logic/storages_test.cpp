// Storages, mines and the headquarters: the store of one building, mining with its factors, collection,
// filling, the paid mine boost, loot in an attack and the headquarters' level decrease test.

#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/processes/MiningProcess.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

namespace res = gameAPI::resources;
using gameAPI::BaseMine;
using gameAPI::BaseStorage;
using gameAPI::MiniBoost;
using Strings = std::vector<std::string>;

// Fixture for storages, mines and the headquarters, working on a bare base instead of the army
// rig. Tests load an answer with chosen levels and stored amounts, act on one building, and
// compare what that building, the base and the sent actions say. Time passes only when a test
// moves the clock and updates the base, which makes mined amounts exact.
class StoragesTest : public StarBaseTest {
protected:
    // An own base whose level-1 headquarters holds hqTitan of its 4000, with a titan mine holding mined.
    StarBase* loadWithMine(uint32_t hqTitan, uint32_t mineLevel, uint32_t mined) {
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        // Build 0 of the answer is the headquarters, so its store decides how much room a
        // collection finds.
        builder::addStored(answer.mutable_star_base()->mutable_builds(0), game_logic::resources::TITAN, hqTitan);
        builder::addStored(builder::addBuild(answer, Building::btTitanMine, 30, mineLevel, 30, 10),
                           game_logic::resources::TITAN, mined);
        StarBase* base = load(answer);
        // Leaves the list of sent actions empty for the test that follows.
        takeActions();
        return base;
    }
    // The cast is unchecked: it relies on the answer having put a mine at UID 30, as loadWithMine
    // and MiningRates do.
    BaseMine* mine(StarBase* base) { return static_cast<BaseMine*>(base->getBuildingByUID(30)); }
};

TEST_F(StoragesTest, TheStoreOfOneBuilding) {
    StarBase* base = loadWithMine(0, 1, 30);
    BaseMine* titanMine = mine(base);
    EXPECT_EQ(titanMine->getCapacity(), 1000);
    // A negative amount is refused and the 30 stay. Adding is not a way to take resources out.
    EXPECT_FALSE(titanMine->addResource(res::rtTitan, -50));
    EXPECT_DOUBLE_EQ(titanMine->getResource(res::rtTitan), 30);
    EXPECT_TRUE(titanMine->addResource(res::rtTitan, 770));
    // The store holds 800 at this point, so 200 of the 500 fit and the rest is lost. The call
    // still returns true, so success does not mean the full amount was stored.
    EXPECT_TRUE(titanMine->addResource(res::rtTitan, 500));
    EXPECT_DOUBLE_EQ(titanMine->getResource(res::rtTitan), 1000) << "capped by the capacity";
    EXPECT_EQ(titanMine->getFreeSpace(res::rtTitan), 0);
    EXPECT_TRUE(asserts.take().empty());

    // For a resource the building cannot hold, the getters answer -1, which keeps "not stored
    // here" apart from an empty store.
    EXPECT_DOUBLE_EQ(titanMine->getResource(res::rtEnergy), -1);
    EXPECT_EQ(titanMine->getFreeSpace(res::rtEnergy), -1);
    EXPECT_FALSE(titanMine->addResource(res::rtEnergy, 5));
    // Three calls with the wrong resource leave two asserts, so one of them refuses silently.
    EXPECT_EQ(asserts.take(), (Texts{"canStoreResource(resourceType)", "canStoreResource(resourceType)"}));
    titanMine->setDestroyed(true);
    EXPECT_FALSE(titanMine->canStoreResource(res::rtTitan)) << "a destroyed building stores nothing";
    // Once destroyed, the mine reports -1 collected although it held 1000 a moment ago.
    EXPECT_EQ(titanMine->getCollected(), -1);
}

TEST_F(StoragesTest, MiningRates) {
    // 3600 an hour is one unit a second, so ten seconds give 10 and the factors can be read off
    // the gains.
    setLevelValue(ctMining, "titan_mine", 1, "rph", 3600);
    struct Case {
        const char* what;
        bool boosted;
        bool upgrading;
        uint32_t produceBoost;  // percent of an active titan production boost
        int32_t perSecond10;    // gain in ten seconds
    };
    const Case cases[] = {
        {"plain", false, false, 0, 10},
        {"boosted twice", true, false, 0, 20},
        {"upgrading", false, true, 0, 0},
        {"a production boost of 50 %", false, false, 50, 15},
    };
    for (const Case& c : cases) {
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        builder::addBuild(answer, Building::btDronPod, 10, 1, 60, 60);
        auto* build = builder::addBuild(answer, Building::btTitanMine, 30, 1, 30, 10);
        if (c.boosted) {
            // None of the 86400 seconds has passed, so the boost outlasts the ten measured ones
            // and the coefficient of 2 turns 10 into 20.
            auto* boost = build->mutable_boost();
            boost->set_value_1(1);
            boost->set_time(86400);
            boost->set_passed_time(0);
            boost->set_coef(2.0f);
        }
        // The upgrade needs 3600 seconds and is still running at the end of the measurement, so
        // the mine gains nothing in this case.
        if (c.upgrading) builder::addUpgrade(build, 0, 3600, 10);
        // The value is a percentage here: 50 turns the plain 10 into 15. Its end is an hour ahead,
        // beyond the ten seconds measured.
        if (c.produceBoost) {
            auto* boost = answer.add_mini_boosts();
            boost->set_mini_boost_type(game_logic::mini_boosts::PROD_TITAN);
            boost->set_level(0);
            boost->set_value(c.produceBoost);
            boost->set_end_timestamp(static_cast<uint32_t>(kServerStart + 3600));
        }
        StarBase* base = load(answer);
        BaseMine* titanMine = mine(base);
        EXPECT_EQ(titanMine->isBoosting(), c.boosted) << c.what;
        // The clock and the base move together in steps of one second, so times read from the
        // clock and times counted by updates agree.
        for (int32_t i = 0; i < 10; ++i) {
            mClock.advanceMs(1000);
            base->update(1.0f);
        }
        // The mine is loaded empty, so the collected amount is exactly the gain.
        EXPECT_EQ(titanMine->getCollected(), c.perSecond10) << c.what;
        EXPECT_TRUE(asserts.take().empty()) << c.what;
    }
}

TEST_F(StoragesTest, CollectingMovesWhatFitsIntoTheBase) {
    // The headquarters has room for 500 of its 4000 and the mine holds 1200, so 500 move and 700
    // stay behind.
    StarBase* base = loadWithMine(3500, 2, 1200);
    BaseMine* titanMine = mine(base);
    ASSERT_TRUE(titanMine->collectResources());
    EXPECT_EQ(base->getResource(res::rtTitan), 4000);
    EXPECT_EQ(titanMine->getCollected(), 700);
    const std::vector<SentAction> actions = takeActions();
    ASSERT_EQ(actionNames(actions), std::vector<std::string>{"mine_collect_resources"});
    // The action carries the mine's UID, the resource and the amount that was moved, in that
    // order; the amount is 500, not the 1200 that waited.
    ASSERT_EQ(actions[0].args.size(), 3u);
    EXPECT_EQ(actions[0].args[0].int_value(), 30);
    EXPECT_EQ(actions[0].args[1].int_value(), 1) << "titan's wire bit";
    EXPECT_EQ(actions[0].args[2].name(), "value");
    EXPECT_FLOAT_EQ(actions[0].args[2].float_value(), 500.0f);
    // With no room in the base nothing moves, and the 700 remain for a later collection.
    EXPECT_FALSE(titanMine->collectResources()) << "the base is full";
    EXPECT_EQ(titanMine->getCollected(), 700);

    ASSERT_TRUE(titanMine->fillResources());
    // Filling brings the mine from 700 to the capacity of its level 2, which is 3000.
    EXPECT_EQ(titanMine->getCollected(), 3000);
    EXPECT_EQ(actionNames(takeActions()), std::vector<std::string>{"fill_generator"});
    EXPECT_EQ(base->getCrystals(), 1200) << "filling charges nothing here";
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(StoragesTest, CollectingKeepsTheMinedFractionInTheMine) {
    StarBase* base = loadWithMine(0, 1, 0);
    BaseMine* titanMine = mine(base);
    // A fraction is added directly, since a collection hands over whole units.
    ASSERT_TRUE(titanMine->addResource(res::rtTitan, 2.75));
    ASSERT_TRUE(titanMine->collectResources());
    // Of 2.75 the base receives 2 and the mine keeps 0.75. Dropping that rest would lose mined
    // titan with each collection.
    EXPECT_EQ(base->getResource(res::rtTitan), 2);
    EXPECT_DOUBLE_EQ(titanMine->getResource(res::rtTitan), 0.75);
    const std::vector<SentAction> actions = takeActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_FLOAT_EQ(actions[0].args.at(2).float_value(), 2.0f) << "the server is told what the base received";
    // The remaining 0.75 is below one unit, so the call is refused without an assert or a change.
    EXPECT_FALSE(titanMine->collectResources()) << "less than a unit waits";
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(StoragesTest, ThePaidMineBoost) {
    ScriptHandler scripts;
    // Ten seconds are short enough for the boost to run out within the test. The duration is set
    // before the base loads.
    setLevelText(ctProductionBoosts, "titan_mine", 1, "time", "10s");
    StarBase* base = loadWithMine(0, 1, 0);
    base->setListener(scripts.makeListener());
    BaseMine* titanMine = mine(base);
    ASSERT_TRUE(titanMine->isBoostAvailable());
    ASSERT_TRUE(titanMine->canBoost());
    ASSERT_TRUE(titanMine->boost());
    EXPECT_TRUE(titanMine->isBoosting());
    EXPECT_FLOAT_EQ(titanMine->getBoostCoef(), 2.0f);
    EXPECT_EQ(titanMine->getBoostTimeRemained(), 10);
    // The base starts with 1200 crystals and the boost costs 10.
    EXPECT_EQ(base->getCrystals(), 1190);
    EXPECT_EQ(actionNames(takeActions()), std::vector<std::string>{"enable_boost"});
    EXPECT_EQ(scripts.take(), (Strings{"onCrystalsChange -10 boost mine", "onMineBoostStarted 30"}));
    EXPECT_FALSE(titanMine->canBoost()) << "already boosting";

    // Ten steps of one second use up the boost's time exactly; the last step is the one that ends
    // it.
    for (int32_t i = 0; i < 10; ++i) {
        mClock.advanceMs(1000);
        base->update(1.0f);
    }
    EXPECT_FALSE(titanMine->isBoosting());
    // Without a boost the coefficient reads 1, so it can be multiplied into a rate with no special
    // case.
    EXPECT_FLOAT_EQ(titanMine->getBoostCoef(), 1.0f);
    EXPECT_EQ(scripts.take(), Strings{"onMineBoostFinished 30"});
    EXPECT_TRUE(asserts.take().empty());

    // A boost without a price is not offered.
    setLevelValue(ctProductionBoosts, "titan_mine", 1, "crystal_cost", 0);
    // The duration stays valid, so the zero price alone explains why the boost is not available.
    setLevelText(ctProductionBoosts, "titan_mine", 1, "time", "1h");
    EXPECT_FALSE(titanMine->isBoostAvailable());
    EXPECT_FALSE(titanMine->boost());
    EXPECT_EQ(titanMine->getBoostTimeRemained(), 0);
    // The refused boost() and the question for the remaining time with no boost running each leave
    // one assert; asking isBoostAvailable() leaves none.
    EXPECT_EQ(asserts.take(), (Texts{"can", "isBoosting()"}));
}

TEST_F(StoragesTest, LootIsFixedAtPreparationAndLostWithHealth) {
    ProfileData answer = builder::answerForMode(gameAPI::modeAttack);
    builder::addStored(builder::addBuild(answer, Building::btTitanStorage, 20, 2, 10, 10), game_logic::resources::TITAN,
                       1000);
    // With 1000 in the storage, 20 percent makes 200 the most an attack can take.
    answer.mutable_attack_mode_data()->mutable_grab_resource_percent()->set_storage_percent(20);
    StarBase* base = load(answer);
    auto* storage = static_cast<BaseStorage*>(base->getBuildingByUID(20));
    gameAPI::AttackInfo& attack = base->getAttackInfo();
    attack.setStatus(gameAPI::AttackInfo::sBattle);
    // Preparation works out what can be looted, so it must run before any damage. The headquarters
    // is prepared as well, and the attack's total of 200 shows that it adds nothing.
    storage->onAttackPrepare();
    base->getBuildingByUID(1)->onAttackPrepare();
    EXPECT_EQ(storage->getLootable(res::rtTitan), 200);
    EXPECT_EQ(attack.getLootable(res::rtTitan), 200) << "an empty headquarters offers nothing";
    EXPECT_EQ(storage->getResourceAvailableForLoot(res::rtTitan), 200);

    // Half the health takes half of both amounts: the store falls from 1000 to 500, while the loot
    // of 200 splits into 100 taken and 100 still open. The store thus loses more than the attacker
    // gains.
    ASSERT_TRUE(storage->applyDamage(storage->getMaxHealth() / 2.0));
    EXPECT_DOUBLE_EQ(storage->getResource(res::rtTitan), 500);
    EXPECT_EQ(attack.getLooted(res::rtTitan), 100);
    EXPECT_EQ(attack.getLootable(res::rtTitan), 100);
    EXPECT_EQ(storage->getResourceAvailableForLoot(res::rtTitan), 100);
    // A titan storage has no energy to offer, which gives -1 and an assert instead of 0.
    EXPECT_EQ(storage->getResourceAvailableForLoot(res::rtEnergy), -1);
    EXPECT_EQ(asserts.take(), Texts{"canStore"});
}

TEST_F(StoragesTest, TheHeadquartersMayGoDownWhileEveryBuildingStillFits) {
    struct Case {
        uint32_t hqLevel;
        uint32_t storageLevel;
        bool upgrading;
        bool answer;
    };
    // In turn: a level-1 headquarters has no level to give up; level 3 may drop with a level-3
    // storage; a level-4 storage holds it in place; and the pair that was allowed is refused while
    // the storage upgrades.
    const Case cases[] = {{1, 1, false, false}, {3, 3, false, true}, {3, 4, false, false}, {3, 3, true, false}};
    for (const Case& c : cases) {
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        answer.mutable_star_base()->mutable_builds(0)->set_level(c.hqLevel);
        auto* build = builder::addBuild(answer, Building::btTitanStorage, 20, c.storageLevel, 10, 10);
        if (c.upgrading) builder::addUpgrade(build, 0, 600, 0);
        StarBase* base = load(answer);
        auto* hq = static_cast<gameAPI::Headquarters*>(base->getBuildingByUID(1));
        // The values of the case are printed on failure, because the loop would otherwise not show
        // which one broke.
        EXPECT_EQ(hq->canDecreaseLevel(), c.answer) << c.hqLevel << " " << c.storageLevel << " " << c.upgrading;
    }
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
}  // namespace star_base_test
