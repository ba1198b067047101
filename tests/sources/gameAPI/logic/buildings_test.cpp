// Buildings: the type table, placing a new building, loading health, battle damage, moving, removal and the
// developer operations, with the user actions each queues.

#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/buildings/military/StarPort.h"
#include "sources/gameAPI/logic/buildings/military/TechCenter.h"
#include "sources/gameAPI/logic/processes/Process.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

using gameAPI::Process;

// Checks buildings from the configuration documents up to the player's operations on them. A test
// shapes a server answer, loads it as a base, acts on a building, and then compares three things:
// the building's state, the user actions queued for the server, and the assertion texts recorded
// on the way. Taking actions or assertions also empties their record, so each check covers just
// what happened since the last take, and the order of the takes matters. Refusals are part of the
// contract: some leave an assertion text and some are silent, and the tests pin down which.
class BuildingsTest : public StarBaseTest {
protected:
    // An own base at headquarters level 3 with two drone pods and filled storages.
    StarBase* loadOwnBase(gameAPI::StarBaseMode mode = gameAPI::modeOwn) {
        ProfileData answer = builder::answerForMode(mode);
        answer.mutable_star_base()->mutable_builds(0)->set_level(3);
        builder::addBuild(answer, Building::btDronPod, 10, 1, 60, 60);
        builder::addBuild(answer, Building::btDronPod, 11, 1, 63, 60);
        // UID 20 is the storage that the damage, moving and setter tests look up later, so its UID
        // and its level 3 matter beyond this helper.
        auto* storage = builder::addBuild(answer, Building::btTitanStorage, 20, 3, 10, 10)->add_resources();
        storage->set_type(game_logic::resources::TITAN);
        storage->set_count(40000);
        auto* energy = builder::addBuild(answer, Building::btEnergyStorage, 21, 3, 17, 10)->add_resources();
        energy->set_type(game_logic::resources::ENERGY);
        energy->set_count(40000);
        StarBase* base = load(answer);
        // Drops whatever loading queued, so that a test counts only the actions it caused itself.
        takeActions();
        return base;
    }
};

// A new version of a document arrives as a download that is then taken.
void downloadDocument(ConfigType type, const std::string& dictBody) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + dictBody +
                             "</dict></plist>";
    // Builds the answer an update request would get: a dictionary whose data element is named
    // after the document and holds its whole text. The dictionary is released only after the
    // answer has been applied.
    plist::Element* answer = plist::createElement(plist::tDict, "update_configs", nullptr);
    plist::Element* data = plist::createElement(plist::tData, config::getName(type)->name, nullptr);
    static_cast<plist::Data*>(data)->setData(text.data(), static_cast<uint32_t>(text.size()));
    static_cast<plist::Dict*>(answer)->add(data);
    config::applyUpdateResponseInfo(answer);
    plist::releaseElement(answer);
    // The argument is a bit mask of document types with one bit set; the one is widened to 64 bits
    // first, so that a type of 32 or more does not overflow the shift.
    config::processDownloaded(uint64_t(1) << type);
}

// The level values the model keeps from the documents follow every new version, installed by the game or
// downloaded and taken.
TEST_F(BuildingsTest, KeptLevelValuesFollowEveryNewVersionOfTheirDocuments) {
    using Install = void (*)(ConfigType, const std::string&);
    const std::pair<const char*, Install> routes[] = {{"installed", &setDocument}, {"downloaded", &downloadDocument}};
    // Raised by 100 at the start of each route, so the installed documents carry 200 and the
    // downloaded ones 300. A value kept from the previous version therefore cannot pass for the
    // new one.
    int32_t value = 100;
    for (const auto& [route, install] : routes) {
        SCOPED_TRACE(route);
        // Read first, so that the old values are kept.
        EXPECT_GT(Building::getInfo_health(Building::btWall, 0), 0);
        EXPECT_GT(Building::getInfo_maxLevel(Building::btWall), 0);
        EXPECT_GE(gameAPI::BaseStorage::getInfo_capacity(Building::btTitanStorage, 0), 0);
        EXPECT_GE(gameAPI::BaseMine::getInfo_RPH(Building::btTitanMine, 0), 0);
        EXPECT_NE(units::getUnitResearcher(units::utMarine, 0), Building::numBuildingTypes);
        EXPECT_GE(units::getUnitResearcherLevel(units::utMarine, 0), 0);
        EXPECT_GE(units::getInfo_unitMaxLevel(units::utMarine), 0);
        EXPECT_GE(techs::getTechResearcherLevel(techs::ttAirStrike, 0), 0);
        EXPECT_GE(techs::getTechMaxLevel(techs::ttAirStrike), 0);
        EXPECT_GE(gameAPI::StarPort::getInfo_shipsMaxCount(0), 0);
        EXPECT_GE(gameAPI::TechCenter::getInfo_capacity(0), 0);

        value += 100;
        const std::string number = std::to_string(value);
        // Two wall levels: the first an integer, the second a real such as 200.7, which must read
        // as 200.
        install(ctBuildings, "<key>wall</key><array><dict><key>health</key><integer>" + number +
                                 "</integer></dict><dict><key>health</key><real>" + number + ".7</real></dict></array>");
        // A digit is appended to the text, not added to the number: "200" and "1" give 2001, which
        // the checks below write as value * 10 + 1. Each of these fields has its own last digit,
        // so a value read from the wrong field shows up.
        install(ctMining, "<key>titan_storage</key><array><dict><key>capacity</key><integer>" + number +
                              "1</integer></dict></array><key>titan_mine</key><array><dict><key>rph</key><integer>" +
                              number + "2</integer></dict></array>");
        // The researcher changes between the routes too: machine_shop at 200, tech_facility at
        // 300. A kept building type is thus tested as well as kept numbers.
        const char* researcher = value == 200 ? "machine_shop" : "tech_facility";
        install(ctUnits, std::string("<key>space_marine</key><array><dict><key>researcher</key><string>") + researcher +
                             "</string><key>researcher_level</key><integer>" + number + "3</integer></dict></array>");
        // The two empty entries exist only to be counted: three entries make 2 the highest level.
        install(ctTechnologies, "<key>rocket_strike</key><array><dict><key>researcher_level</key><integer>" + number +
                                    "4</integer></dict><dict/><dict/></array>");
        // The ship count stays small: 2 on the first route and 3 on the second.
        const std::string ships = std::to_string(value / 100);
        install(ctStarPort, "<key>star_port</key><array><dict><key>ships_max_count</key><integer>" + ships +
                                "</integer></dict></array>");
        install(ctTechFacility, "<key>tech_facility</key><array><dict><key>capacity</key><integer>" + number +
                                    "5</integer></dict></array>");

        EXPECT_EQ(Building::getInfo_health(Building::btWall, 0), value);
        EXPECT_EQ(Building::getInfo_health(Building::btWall, 1), value) << "a real number reads as its whole part";
        // Levels count from zero, so the highest level is one less than the number of entries: two
        // for the wall give 1, and the single entry of the marine below gives 0.
        EXPECT_EQ(Building::getInfo_maxLevel(Building::btWall), 1);
        EXPECT_EQ(gameAPI::BaseStorage::getInfo_capacity(Building::btTitanStorage, 0), value * 10 + 1);
        EXPECT_EQ(gameAPI::BaseMine::getInfo_RPH(Building::btTitanMine, 0), value * 10 + 2);
        EXPECT_EQ(units::getUnitResearcher(units::utMarine, 0), Building::getTypeByName(researcher));
        EXPECT_EQ(units::getUnitResearcherLevel(units::utMarine, 0), value * 10 + 3);
        EXPECT_EQ(units::getInfo_unitMaxLevel(units::utMarine), 0);
        EXPECT_EQ(techs::getTechResearcherLevel(techs::ttAirStrike, 0), value * 10 + 4);
        EXPECT_EQ(techs::getTechMaxLevel(techs::ttAirStrike), 2);
        EXPECT_EQ(gameAPI::StarPort::getInfo_shipsMaxCount(0), value / 100);
        EXPECT_EQ(gameAPI::TechCenter::getInfo_capacity(0), value * 10 + 5);
        EXPECT_TRUE(asserts.take().empty());

        // What the new version lacks is reported as before.
        EXPECT_EQ(Building::getInfo_health(Building::btWall, 2), 0);
        EXPECT_EQ(Building::getInfo_health(Building::btGattlingTower, 0), 0);
        // Level 2 lies past the wall's two entries and the tower is not in the new document at
        // all. Both reads answer 0, and together they leave four texts.
        EXPECT_EQ(asserts.take(), (Texts{"attr.isValid()", "attr.isValid()", "attr.isValid()", "attr.isValid()"}));
    }
}

TEST_F(BuildingsTest, TypeTable) {
    EXPECT_EQ(Building::getTypeByName("helipad"), Building::btHelicopterPlatform);
    EXPECT_STREQ(Building::getTypeName(Building::btHeroPad), "hero_pad");
    // The _am types map to their plain type, and a type that is already plain maps to itself.
    EXPECT_EQ(Building::getPlainType(Building::btPlasmaTower_am), Building::btPlasmaTower);
    EXPECT_EQ(Building::getPlainType(Building::btTitanMine_am), Building::btTitanMine);
    EXPECT_EQ(Building::getPlainType(Building::btWall), Building::btWall);
    EXPECT_EQ(Building::getFootprintSize(Building::btStarPort), 8);
    EXPECT_EQ(Building::getGroupByName("platform"), Building::bgPlatform);
    EXPECT_EQ(Building::toProto(Building::btHeroPad), 36);
    EXPECT_EQ(Building::fromProto(1), Building::btHeadquarters);
    EXPECT_TRUE(asserts.take().empty());

    logCapture.start();
    // numBuildingTypes doubles as the answer for "no such type", here for an unknown name and
    // below for an unknown protocol number, so callers must compare with it before using the
    // result as a type.
    EXPECT_EQ(Building::getTypeByName("space_elevator"), Building::numBuildingTypes);
    EXPECT_NE(logCapture.take().find("Can't fins building typename = 'space_elevator'"),
              std::string::npos);
    EXPECT_EQ(Building::getFootprintSize(Building::btScienceFacility), 0);
    EXPECT_EQ(Building::fromProto(37), Building::numBuildingTypes);
    // One text for each of the three failed lookups, in the order of the calls.
    EXPECT_EQ(asserts.take(), (Texts{"!\"Unknown building type name!\"", "false", "buildingType < numBuildingTypes"}));
}

TEST_F(BuildingsTest, PlacingABuildingQueuesItAndStartsItsConstruction) {
    StarBase* base = loadOwnBase();
    // The fractions are deliberate: the building keeps 12.7 as its position, while the server is
    // sent whole numbers.
    Building* tower = Building::createNew(Building::btGattlingTower, base, Vec2(12.7f, 30.2f));
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->getUID(), 101) << "a fresh UID after the answer's last one";
    EXPECT_EQ(tower->getLevel(), 0);
    EXPECT_TRUE(tower->isUpgrading());
    EXPECT_TRUE(tower->hasDrone());
    // The construction takes the drone of the first pod, and a drone goes by the UID of its pod.
    EXPECT_EQ(tower->droneUID(), 10);
    EXPECT_FLOAT_EQ(tower->getPosition().x, 12.7f);

    const std::vector<SentAction> actions = takeActions();
    // The server must learn of the building before its construction starts, since the second
    // action names it only by the UID that the first one introduces.
    ASSERT_EQ(actionNames(actions), (std::vector<std::string>{"add_building", "building_upgrade_start"}));
    const auto& args = actions[0].args;
    ASSERT_EQ(args.size(), 4u);
    const char* names[] = {"objUID", "type", "x", "y"};
    // The sent cell is the whole part less two on each axis: 12.7 becomes 12 and then 10, and 30.2
    // becomes 30 and then 28.
    const int32_t values[] = {101, 17, 10, 28};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(args[i].name(), names[i]);
        EXPECT_TRUE(args[i].has_int_value());
        EXPECT_EQ(args[i].int_value(), values[i]) << names[i];
        EXPECT_EQ(args[i].data().size(), 4u);
    }
    EXPECT_EQ(actions[1].args.at(0).name(), "objUID");
    EXPECT_EQ(actions[1].args.at(0).int_value(), 101);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(BuildingsTest, NewBuildingRefusals) {
    StarBase* base = loadOwnBase();
    EXPECT_EQ(Building::createNew(Building::btHeadquarters, base, Vec2(5, 5)), nullptr);
    EXPECT_NE(Building::createNew(Building::btTitanStorage, base, Vec2(5, 5)), nullptr) << "two allowed at level 3";
    // The base was loaded with one storage and the line above added the second, so this third one
    // exceeds the limit.
    EXPECT_EQ(Building::createNew(Building::btTitanStorage, base, Vec2(5, 30)), nullptr);
    EXPECT_EQ(Building::createNew(Building::btHeroPad, base, Vec2(5, 5)), nullptr) << "none below level 5";
    EXPECT_EQ(Building::createNew(Building::btGattlingTower, nullptr, Vec2(5, 5)), nullptr);
    // Four refusals, four texts in call order; the storage that was accepted in between adds none.
    EXPECT_EQ(asserts.take(), (Texts{"Nobody can create or remove headquaters!",
                                     "Can't build! Too many buildings of this type!",
                                     "Can't build! Too many buildings of this type!", "starBase"}));
    // A third pod costs crystals the player lacks (1200 of 250 needed is enough; the fourth is refused by count).
    EXPECT_NE(Building::createNew(Building::btDronPod, base, Vec2(66, 60)), nullptr);
    EXPECT_EQ(Building::createNew(Building::btDronPod, base, Vec2(69, 60)), nullptr);
    EXPECT_EQ(asserts.take(), Texts{"Can't build! Too many buildings of this type!"});
    // Two buildings were accepted, a storage and a pod, and each queued its adding and the start
    // of its construction. The five refusals queued nothing.
    EXPECT_EQ(takeActions().size(), 4u);
}

TEST_F(BuildingsTest, TwoNewPodsGiveTwoDistinctDrones) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    answer.mutable_star_base()->mutable_builds(0)->set_level(5);
    StarBase* base = load(answer);
    Building* first = Building::createNew(Building::btDronPod, base, Vec2(40, 60));
    Building* second = Building::createNew(Building::btDronPod, base, Vec2(43, 60));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(base->getDrones().getDronesCount(), 2);
    EXPECT_TRUE(base->getDrones().hasDrone(first->getUID()));
    EXPECT_TRUE(base->getDrones().hasDrone(second->getUID()));
    // A drone entered before its pod had received a UID would be found under 0.
    EXPECT_FALSE(base->getDrones().hasDrone(0));
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(BuildingsTest, ABuildingTheMapCannotPlaceIsNotAnswered) {
    StarBase* base = loadOwnBase();
    base->setListener(new GameAPIEventHandler());
    const int32_t before = base->getProcessesCount();
    // The spot is refused only after the construction had been set up, so the checks that follow
    // look for leftovers: the building in its list, its process, and a drone still held.
    EXPECT_EQ(Building::createNew(Building::btGattlingTower, base, Vec2(82, 82)), nullptr);
    EXPECT_EQ(base->getBuildingsCount(Building::btGattlingTower), 0);
    EXPECT_EQ(base->getProcessesCount(), before) << "its construction went with it";
    EXPECT_EQ(base->getDrones().getFreeDronesCount(), 2);
    // The same type on a free spot still works, so the failed attempt used up neither the count
    // nor the drones.
    EXPECT_NE(Building::createNew(Building::btGattlingTower, base, Vec2(40, 40)), nullptr);
}

TEST_F(BuildingsTest, EpicBaseIgnoresTheCountAndPaysResourcesEvenForCrystalTypes) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    // The name's beginning is what makes the base epic; the digits after it are free. With the
    // crystals at 0, any price in crystals would be refused.
    answer.set_player_id("EpicBase0042");
    answer.mutable_player_info()->set_crystals(0);
    auto* titan = builder::addBuild(answer, Building::btTitanStorage, 20, 1, 10, 10)->add_resources();
    titan->set_type(game_logic::resources::TITAN);
    titan->set_count(5000);
    builder::addBuild(answer, Building::btDronPod, 10, 1, 60, 60);
    builder::addBuild(answer, Building::btGattlingTower, 50, 1, 30, 30);
    builder::addBuild(answer, Building::btGattlingTower, 51, 1, 34, 30);
    StarBase* base = load(answer);
    EXPECT_TRUE(base->isEpicBase());
    EXPECT_NE(Building::createNew(Building::btGattlingTower, base, Vec2(40, 30)), nullptr) << "beyond the limit";
    EXPECT_NE(Building::createNew(Building::btDronPod, base, Vec2(40, 60)), nullptr) << "0 titan, no crystals";
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(BuildingsTest, EpicBaseNamesOnlyAtTheStart) {
    ProfileData answer = builder::answerForMode(gameAPI::modeGuest);
    // The same word inside the name, after other letters, must not count.
    answer.set_player_id("MyEpicBase7");
    EXPECT_FALSE(load(answer)->isEpicBase());
}

// One call of applyDamage: a negative damage heals, and the answer tells whether the call had an
// effect, so healing a full wall or hitting one with no health left is false.
struct DamageCase {
    const char* what;
    int32_t healthBefore;  // of 1000 (gattling tower level 1... set directly)
    double damage;
    bool answer;
    double healthAfter;
};

TEST_F(BuildingsTest, BattleDamage) {
    ProfileData answer = builder::answerForMode(gameAPI::modeAttack);
    builder::addBuild(answer, Building::btWall, 70, 1, 10, 10);
    StarBase* base = load(answer);
    Building* wall = base->getBuildingByUID(70);
    const int32_t max = wall->getMaxHealth();
    ASSERT_EQ(max, 1400);
    // Worked rows: 1390 healed by 100 would be 1490 and stops at 1400; 10 less 9.9995 leaves
    // 0.0005, which is small enough to be cleared to 0.
    const DamageCase cases[] = {
        {"healing at full health", max, -10, false, 1400},
        {"plain damage", max, 400, true, 1000},
        {"healing", 1000, -100, true, 1100},
        {"overhealing stops at the maximum", 1390, -100, true, 1400},
        {"damage leaving 0.0005 clears it", 10, 9.9995, true, 0},
        {"no health left", 0, 5, false, 0},
    };
    for (const DamageCase& c : cases) {
        // Sets the health afresh for each row, so that no row depends on the one before it.
        wall->setCurrentHealth(c.healthBefore);
        EXPECT_EQ(wall->applyDamage(c.damage), c.answer) << c.what;
        EXPECT_NEAR(wall->getHealth(), c.healthAfter, 1e-9) << c.what;
    }
    EXPECT_TRUE(asserts.take().empty());

    // The flag belongs to the class, not to this wall. The rows above ran with it set, which is
    // why they worked before the attack was in battle.
    Building::setIgnoreDamageRestrictions(false);
    wall->setCurrentHealth(max);
    EXPECT_FALSE(wall->applyDamage(10)) << "attack not in battle";
    base->getAttackInfo().setStatus(gameAPI::AttackInfo::sBattle);
    // Exactly the full health, so the wall is destroyed and the count below is tested on a real
    // loss.
    EXPECT_TRUE(wall->applyDamage(1400));
    EXPECT_EQ(base->getAttackInfo().getDestroyedCount(), 0) << "walls do not count";
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(BuildingsTest, DamageOutsideBattleModesNeedsTheFlag) {
    StarBase* base = loadOwnBase();
    Building* storage = base->getBuildingByUID(20);
    EXPECT_TRUE(storage->applyDamage(10)) << "the flag is set when the program starts";
    Building::setIgnoreDamageRestrictions(false);
    EXPECT_FALSE(storage->applyDamage(10));
    // In attack mode a hit outside the battle is refused silently, as the wall's test shows;
    // outside the battle modes the refusal also leaves this text.
    EXPECT_EQ(asserts.take(), Texts{"isValidGameMode"});
}

TEST_F(BuildingsTest, MovingWithinTheSameCellChangesNothing) {
    StarBase* base = loadOwnBase();
    Building* storage = base->getBuildingByUID(20);
    storage->placeAt(Vec2(10.2f, 5.7f));
    // Both points lie in cell 10, 5, so the move answers false and queues nothing. The placeAt
    // before it queues nothing either, as the next check covers both.
    EXPECT_FALSE(storage->setPosition(Vec2(10.9f, 5.1f)));
    EXPECT_TRUE(takeActions().empty());
    EXPECT_TRUE(storage->setPosition(Vec2(30.5f, 12.0f)));
    const std::vector<SentAction> actions = takeActions();
    ASSERT_EQ(actionNames(actions), std::vector<std::string>{"building_set_position"});
    // The same rule as for a new building: 30.5 becomes 30 and is sent as 28, and 12 is sent as
    // 10.
    EXPECT_EQ(actions[0].args.at(1).int_value(), 28);
    EXPECT_EQ(actions[0].args.at(2).int_value(), 10);
}

TEST_F(BuildingsTest, RemovingALimitedTimeBuildingTakesItsLifetimeWithIt) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    answer.mutable_star_base()->mutable_builds(0)->set_level(5);
    builder::addBuild(answer, Building::btDronPod, 10, 1, 60, 60);
    auto* titan = builder::addBuild(answer, Building::btTitanStorage, 20, 5, 10, 10)->add_resources();
    titan->set_type(game_logic::resources::TITAN);
    titan->set_count(100000);
    StarBase* base = load(answer);
    Building* helipad = Building::createNew(Building::btHelicopterPlatform, base, Vec2(40, 40));
    ASSERT_NE(helipad, nullptr);
    ASSERT_NE(helipad->getLimitedTimeProcess(), nullptr);
    // Three days in seconds, 259200.
    EXPECT_EQ(helipad->getTotalLimitedTime(), 3 * 86400);
    EXPECT_EQ(base->getProcessesCount(), 2) << "its construction and its lifetime";
    EXPECT_TRUE(helipad->removeSelf());
    EXPECT_EQ(base->getProcessesCount(), 0);
    // An update after the removal would run any process still pointing at the removed building.
    base->update(1.0f);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(BuildingsTest, DeveloperOperations) {
    StarBase* base = loadOwnBase(gameAPI::modeDeveloper);
    Building* tower = Building::createNew(Building::btGattlingTower, base, Vec2(30, 30));
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->getLevel(), 1) << "developers place finished buildings";
    EXPECT_FALSE(tower->isUpgrading());
    // Level 1 is the lowest a developer can go down to; once raised to 2, the same call succeeds
    // below.
    EXPECT_FALSE(tower->dev_decLevel());
    EXPECT_TRUE(tower->dev_incLevel());
    EXPECT_TRUE(tower->dev_setPosition(Vec2(40, 40)));
    EXPECT_TRUE(tower->dev_decLevel());
    const std::vector<SentAction> actions = takeActions();
    // Three actions for five calls: placing the tower queues nothing in this mode, and the refused
    // lowering queues nothing either.
    EXPECT_EQ(actionNames(actions),
              (std::vector<std::string>{"incr_build_level", "building_set_position", "decr_build_level"}))
        << "star-base actions stay out of developer mode";
    EXPECT_EQ(actions[0].args.at(0).name(), "objUID");
    EXPECT_EQ(actions[0].args.at(0).int_value(), tower->getUID());
    // Full types are refused without an assertion.
    EXPECT_EQ(Building::createNew(Building::btHeroPad, base, Vec2(5, 5)), nullptr);
    EXPECT_TRUE(asserts.take().empty());

    // The same operation on an ordinary own base is refused, this time with an assertion text.
    Building* own = loadOwnBase()->getBuildingByUID(20);
    EXPECT_FALSE(own->dev_incLevel());
    EXPECT_EQ(asserts.take(), Texts{"getStarBase() && getStarBase()->isDeveloper()"});
}

TEST_F(BuildingsTest, LevelAndHealthSetters) {
    StarBase* base = loadOwnBase();
    Building* storage = base->getBuildingByUID(20);
    EXPECT_FALSE(storage->setLevel(11));
    EXPECT_EQ(asserts.take(), Texts{"level >= 0 && level <= maxLevel"});
    // The maximum health follows the level, so the level is set before the health checks: at level
    // 2 it is 3600.
    EXPECT_TRUE(storage->setLevel(2));
    EXPECT_EQ(storage->getMaxHealth(), 3600);
    // Percentages are answered as whole numbers, cut rather than rounded: 42.9 reads back as 42.
    EXPECT_TRUE(storage->setHealthPercent(42.9f));
    EXPECT_EQ(storage->getHealthPercent(), 42);
    // Too much health is not refused: the call answers true and stores the maximum, 3600, but
    // still leaves an assertion text. A level out of range, by contrast, is refused.
    EXPECT_TRUE(storage->setHealth(5000));
    EXPECT_EQ(storage->getHealth(), 3600);
    EXPECT_EQ(asserts.take(), Texts{"health >= 0 && health <= mMaxHealth"});
}

}  // namespace
}  // namespace star_base_test
