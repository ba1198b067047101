// Towers, totems, the corporate headquarters' reinforcements and the helicopter platform: battle health with
// health modules, the configured attributes, the reinforcement places and the end of the mercenaries cooldown.

#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/defensive/DefensiveBuildings.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/buildings/totems/Totems.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "tests/sources/gameAPI/logic/modules_rig.h"

namespace star_base_test {
namespace {

using gameAPI::AttackInfo;
using gameAPI::BaseTower;
using gameAPI::BaseTotem;
using gameAPI::CorporateHQ;

// loadTowerBase gives the gattling tower this id, and the health test finds the tower by it.
constexpr int32_t kTowerUID = 30;

// Fixture that sets round numbers for tower health and the corporation's defence bonus, so that
// the raised values can be worked out by hand. Tests that need other documents set them
// themselves.
class DefenceTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        setDocument(ctModules, modulesDocumentBody());
        // The bonus list is read by corporation level: entry 0 gives nothing and entry 1 gives 10
        // percent, which is what the level 1 corporation of loadTowerBase receives.
        setArrayDocument(ctCorporationBonuses, "<dict><key>builds_defense</key><integer>0</integer></dict>"
                                               "<dict><key>builds_defense</key><integer>10</integer></dict>");
        setLevelValue(ctBuildings, "gattling_tower", 1, "health", 1000);
    }
    void TearDown() override {
        // The maximum levels belong to the Module class and not to a base, so they are put back
        // here or they would carry over into later tests.
        Module::setMaxLevels(9, 9);
        StarBaseTest::TearDown();
    }

    // An own base of a corporation of level 1 with a gattling tower and the modules.
    StarBase* loadTowerBase(const game_logic::modules::PlayerModules& modules) {
        // The modules replace those of the built answer as a whole, and the corporation is filled
        // in so that its level can select a defence bonus.
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        builder::addBuild(answer, Building::btGattlingTower, kTowerUID, 1, 20, 20);
        *answer.mutable_star_base()->mutable_modules() = modules;
        auto* corporation = answer.mutable_corporation_info();
        corporation->set_corporation_id("C-1");
        corporation->set_name("Orion");
        corporation->set_level(1);
        corporation->set_trophies(0);
        corporation->set_player_position("member");
        return load(answer);
    }
};

TEST_F(DefenceTest, AnActiveHealthModuleAndTheCorporationRaiseTowerHealthOnlyInAnAttack) {
    struct Case {
        const char* name;
        std::initializer_list<int32_t> attributes;
        int32_t tier;
        int32_t inAttack;
    };
    // The health module's 20 percent and the corporation's 10 percent multiply: 1000 * 1.2 * 1.1 =
    // 1320. Without a health attribute the tower stays at 1000, so the corporation's bonus does
    // not act alone. Attributes in the answer are numbered one above the game's.
    const Case cases[] = {
        {"health module of 20", {Module::aHealth + 1}, Module::tSimple, 1320},
        {"module without health", {Module::aDamage + 1}, Module::tSimple, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A module for tesla towers is active beside the gattling one in both cases, and the
        // expected health of the gattling tower holds with it present.
        StarBase* base = loadTowerBase(playerModules(
            10, {{1, Module::tTowerGatling, c.tier, 0, c.attributes, true}, {2, Module::tTowerTesla, 0, 0, {2}, true}}));
        Building* tower = base->getBuildingByUID(kTowerUID);
        ASSERT_NE(tower, nullptr);
        EXPECT_EQ(tower->getMaxHealth(), 1000) << "at home";
        base->getAttackInfo().setStatus(AttackInfo::sBattle);
        // The health is worked out again from the attack status by updateLevelParams, so the call
        // follows each change of status, here and on the way back.
        tower->updateLevelParams();
        EXPECT_EQ(tower->getMaxHealth(), c.inAttack);
        // The current health follows the new maximum, so the tower enters the battle undamaged.
        EXPECT_EQ(tower->getHealth(), c.inAttack);
        base->getAttackInfo().setStatus(AttackInfo::sInvalid);
        tower->updateLevelParams();
        EXPECT_EQ(tower->getMaxHealth(), 1000);
        EXPECT_TRUE(asserts.take().empty());
    }
}

TEST_F(DefenceTest, TowerAndTotemAttributesComeFromTheirDocuments) {
    // The tower arrays are read by level, so an empty entry stands at index 0 and level 1 is the
    // second. The second tower has only a favourite unit.
    setDocument(ctTowers,
                "<key>tesla_tower</key><array><dict/><dict><key>target</key><string>air</string>"
                "<key>damage</key><string>splash</string><key>priority</key><string>favorite</string>"
                "<key>favorite_unit</key><string>none</string><key>dps</key><integer>45</integer>"
                "<key>max_dist</key><real>9.5</real><key>splash_size</key><real>1.5</real></dict></array>"
                "<key>am_tesla_tower</key><array><dict/><dict><key>favorite_unit</key><string>buggy</string>"
                "</dict></array>");
    // The totem array starts at level 1 instead: its first entry answers for level 1 and its
    // second for level 2. Level 0 therefore has no entry.
    setDocument(ctDailyRewards,
                "<key>buildings</key><dict><key>amplifying_tower</key><array><dict><key>building_group</key>"
                "<string>tower</string><key>property</key><string>dps</string><key>radius</key><real>6</real>"
                "<key>value</key><real>2.7</real></dict><dict><key>property</key><string>range</string></dict>"
                "</array></dict>");
    EXPECT_EQ(BaseTower::getInfo_targetType(Building::btTeslaTower, 1), units::ttAir);
    EXPECT_EQ(BaseTower::getInfo_damageType(Building::btTeslaTower, 1), units::dtSplash);
    EXPECT_EQ(BaseTower::getInfo_priorityTarget(Building::btTeslaTower, 1), units::pttFavorite);
    // The text "none" gives numUnitTypes, the value for no unit.
    EXPECT_EQ(BaseTower::getInfo_favoriteUnit(Building::btTeslaTower, 1), units::numUnitTypes);
    EXPECT_EQ(BaseTower::getInfo_favoriteUnit(Building::btTeslaTower_am, 1), units::utBuggy);
    // The entry has no coefficient, and the lookup falls back to 1, which leaves the damage
    // unchanged.
    EXPECT_FLOAT_EQ(BaseTower::getInfo_favoriteDamageCoef(Building::btTeslaTower, 1), 1.0f);
    EXPECT_EQ(BaseTower::getInfo_DPS(Building::btTeslaTower, 1), 45);
    EXPECT_FLOAT_EQ(BaseTower::getInfo_maxDist(Building::btTeslaTower, 1), 9.5f);
    EXPECT_FLOAT_EQ(BaseTower::getInfo_splashSize(Building::btTeslaTower, 1), 1.5f);
    // The action value is a whole number, so 2.7 is cut to 2 and not rounded to 3.
    EXPECT_EQ(BaseTotem::getInfo_actionValue(Building::btAmplifyingTower, 1), 2) << "truncated";
    EXPECT_EQ(BaseTotem::getInfo_targetType(Building::btAmplifyingTower, 1), Building::bgTower);
    EXPECT_EQ(BaseTotem::getInfo_targetProperty(Building::btAmplifyingTower, 1), BaseTotem::tpDPS);
    EXPECT_FLOAT_EQ(BaseTotem::getInfo_actionRadius(Building::btAmplifyingTower, 1), 6.0f);
    // The text "range" names no totem property here, so the result is tpNumProperties, without an
    // assert.
    EXPECT_EQ(BaseTotem::getInfo_targetProperty(Building::btAmplifyingTower, 2), BaseTotem::tpNumProperties);
    EXPECT_TRUE(asserts.take().empty());

    // The tesla array ends at level 1. A level outside the array gives 0 and one assert, while an
    // absent key inside an existing entry stays silent.
    EXPECT_EQ(BaseTower::getInfo_DPS(Building::btTeslaTower, 2), 0);
    EXPECT_EQ(BaseTotem::getInfo_actionValue(Building::btAmplifyingTower, 0), 0) << "level 0 has no entry";
    EXPECT_EQ(asserts.take(), (Texts{"attr.isValid()", "attr.isValid()"}));
}

TEST_F(DefenceTest, ReinforcementsFitTheCapacityAndEqualEntriesJoin) {
    // The capacity is read by building level: the headquarters is built at level 1 and so gets 20
    // places.
    setDocument(ctCorporateHQ, "<key>corporate_hq</key><array><dict><key>reinf_capacity</key><integer>0</integer>"
                               "</dict><dict><key>reinf_capacity</key><integer>20</integer></dict></array>");
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addBuild(answer, Building::btCorporateHQ, 40, 1, 30, 30);
    StarBase* base = load(answer);
    auto* hq = static_cast<CorporateHQ*>(base->getCorporateHQ());
    ASSERT_NE(hq, nullptr);
    ASSERT_EQ(hq->getReinforcementCapacity(), 20);

    ASSERT_TRUE(hq->addReinforcement(units::utMarine, 1, 15));
    EXPECT_EQ(hq->getUsedPlaces(), 15);
    // A grenadier takes two places and a marine one. After 15 marines 5 places are free, so three
    // grenadiers need 6 and are refused as a whole, while two need 4 and fit.
    EXPECT_FALSE(hq->canAddReinforcement(units::utGrenadier, 1, 3)) << "6 places of 5 free";
    EXPECT_FALSE(hq->addReinforcement(units::utGrenadier, 1, 3));
    EXPECT_TRUE(hq->addReinforcement(units::utGrenadier, 1, 2));
    // This marine takes the last place, 15 + 4 + 1 = 20. Type and level match the first entry, so
    // that entry grows to 16 and the count of entries stays 2.
    EXPECT_TRUE(hq->addReinforcement(units::utMarine, 1, 1));
    EXPECT_EQ(hq->getUsedPlaces(), 20);
    ASSERT_EQ(hq->getReinforcementsCount(), 2);
    EXPECT_EQ(hq->getReinforcementUnitCount(0), 16) << "the equal entry grew";
    EXPECT_EQ(hq->getReinforcementUnitType(1), units::utGrenadier);
    EXPECT_EQ(hq->getReinforcementUnitLevel(1), 1);
    EXPECT_TRUE(asserts.take().empty());

    // Too many units are an ordinary refusal without an assert, but a count of 0 is a caller's
    // error and asserts.
    EXPECT_FALSE(hq->canAddReinforcement(units::utMarine, 1, 0));
    EXPECT_EQ(hq->getReinforcementUnitType(2), units::numUnitTypes);
    // The index is compared as unsigned, so -1 becomes a huge number and fails the same check as
    // an index past the end.
    EXPECT_EQ(hq->getReinforcementUnitCount(-1), -1);
    EXPECT_EQ(asserts.take(), (Texts{"count > 0", "(uint)index < mReinforcements.size()",
                                     "(uint)index < mReinforcements.size()"}));
}

TEST_F(DefenceTest, TheAnswersReinforcementsJoinTheCorporateHeadquartersAtLoad) {
    setDocument(ctCorporateHQ, "<key>corporate_hq</key><array><dict><key>reinf_capacity</key><integer>0</integer>"
                               "</dict><dict><key>reinf_capacity</key><integer>20</integer></dict></array>");
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addBuild(answer, Building::btCorporateHQ, 40, 1, 30, 30);
    // The entries are added in this order: 12 marines use 12 places, 2 grenadiers bring it to 16
    // and 3 marines to 19. The last 5 grenadiers would need 10 more of the 20 and are dropped
    // whole, without an assert.
    const struct {
        game_logic::units::UnitType type;
        uint32_t level, count;
    } sent[] = {{game_logic::units::SPACE_MARINE, 1, 12}, {game_logic::units::GRENADIER, 1, 2},
                {game_logic::units::SPACE_MARINE, 1, 3}, {game_logic::units::GRENADIER, 1, 5}};
    for (const auto& unit : sent) {
        auto* entry = answer.add_reinforcements();
        entry->set_type(unit.type);
        entry->set_level(unit.level);
        entry->set_count(unit.count);
    }
    StarBase* base = load(answer);
    const auto* first = static_cast<const CorporateHQ*>(base->getCorporateHQ());
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getReinforcementsCount(), 2);
    EXPECT_EQ(first->getReinforcementUnitType(0), units::utMarine);
    EXPECT_EQ(first->getReinforcementUnitCount(0), 15);
    EXPECT_EQ(first->getReinforcementUnitType(1), units::utGrenadier);
    EXPECT_EQ(first->getReinforcementUnitCount(1), 2) << "five more grenadiers do not fit";
    EXPECT_EQ(first->getUsedPlaces(), 19);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(DefenceTest, RemovingTheLastHelicopterPlatformEndsEveryPortsCooldown) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    // The headquarters level, the pods and the stored titan prepare the base for creating two
    // platforms through the ordinary createNew call.
    answer.mutable_star_base()->mutable_builds(0)->set_level(5);
    builder::addBuild(answer, Building::btDronPod, 10, 1, 60, 60);
    builder::addBuild(answer, Building::btDronPod, 11, 1, 63, 60);
    auto* titan = builder::addBuild(answer, Building::btTitanStorage, 20, 5, 10, 10)->add_resources();
    titan->set_type(game_logic::resources::TITAN);
    titan->set_count(200000);
    // Both ports get a cooldown that ends 600 seconds after the server's start time, so the end
    // can be checked on more than the first port.
    for (uint32_t uid : {50u, 51u})
        builder::addBuild(answer, Building::btStarPort, uid, 1, 30, static_cast<int32_t>(uid))
            ->set_mercenaries_end_time(static_cast<uint32_t>(kServerStart + 600));
    StarBase* base = load(answer);
    // Two platforms must be allowed at once, because the test depends on one remaining after the
    // first is removed.
    setDocument(ctBuildingLimits, "<key>helipad</key><array><integer>2</integer><integer>2</integer><integer>2</integer>"
                                  "<integer>2</integer><integer>2</integer><integer>2</integer></array>");
    Building* first = Building::createNew(Building::btHelicopterPlatform, base, Vec2(40, 40));
    Building* second = Building::createNew(Building::btHelicopterPlatform, base, Vec2(45, 40));
    ASSERT_TRUE(first && second);
    auto cooldown = [&](int32_t index) {
        return static_cast<gameAPI::StarPort*>(base->getStarportAtIndex(index))->getRemainedMercenariesProcessTime();
    };
    EXPECT_FLOAT_EQ(cooldown(0), 600.0f);
    EXPECT_EQ(static_cast<gameAPI::HelicopterPlatform*>(first)->getBoostLimitedTime(), 0) << "no boost running";

    // Removing one of two platforms must leave the cooldown running; only the loss of the last one
    // ends it.
    EXPECT_TRUE(first->removeSelf());
    EXPECT_FLOAT_EQ(cooldown(0), 600.0f) << "a platform remains";
    EXPECT_TRUE(second->removeSelf());
    // A remaining time of -1 means that no cooldown runs, as opposed to 0 seconds left.
    EXPECT_FLOAT_EQ(cooldown(0), -1.0f);
    EXPECT_FLOAT_EQ(cooldown(1), -1.0f);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(DefenceTest, AFinishedMercenaryBuildingEndsThePortsCooldown) {
    for (Building::BuildingType type : {Building::btAtomicCavalry, Building::btTechForceZeta}) {
        SCOPED_TRACE(Building::getTypeName(type));
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        builder::addBuild(answer, Building::btStarPort, 50, 1, 30, 30)
            ->set_mercenaries_end_time(static_cast<uint32_t>(kServerStart + 600));
        // The building is still at level 0 with its upgrade under way, so finishing the upgrade
        // completes it for the first time.
        builder::addUpgrade(builder::addBuild(answer, type, 60, 0, 50, 50), 10, 100, 0);
        StarBase* base = load(answer);
        auto* port = static_cast<gameAPI::StarPort*>(base->getStarportAtIndex(0));
        ASSERT_FLOAT_EQ(port->getRemainedMercenariesProcessTime(), 600.0f);
        // The upgrade is finished directly in the model, and this alone must end the port's
        // cooldown.
        ASSERT_TRUE(base->getBuildingByUID(60)->finishUpgradeWithoutAction());
        EXPECT_FLOAT_EQ(port->getRemainedMercenariesProcessTime(), -1.0f);
        EXPECT_TRUE(asserts.take().empty());
    }
}

}  // namespace
}  // namespace star_base_test
