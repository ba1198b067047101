// Modules, locked boxes and supply packs: loading the records, the values by tier and level with the personal
// bonus, the type mappings, the maximum levels, the guaranteed tiers of chests and the supply-pack view.

#include <functional>

#include "sources/gameAPI/logic/locked_boxes/LockedBox.h"
#include "sources/gameAPI/logic/locked_boxes/ModulesSupplyPacks.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/technology.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "tests/sources/gameAPI/logic/modules_rig.h"

namespace star_base_test {
namespace {

// Fixture for modules, boxes and packs that are loaded singly, without an inventory. Since no
// inventory load sets the maximum levels here, SetUp does it.
class ModulesTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        setDocument(ctModules, modulesDocumentBody());
        Module::setMaxLevels(9, 9);
    }
    void TearDown() override {
        Module::setMaxLevels(9, 9);
        StarBaseTest::TearDown();
    }

    // A rare air strike at level 4 with attack and the personal bonus, given by the bonus record.
    static Module airStrike(const std::function<void(game_logic::modules::ModuleTechBonus*)>& bonus) {
        game_logic::modules::Module record;
        fillModule(&record, {7, Module::tTechAirStrike, Module::tRare, 4, {1, 7}});
        // mutable_tech_bonus() creates the bonus record, so each caller fills in just the fields
        // of its own kind of bonus.
        bonus(record.mutable_tech_bonus());
        Module module;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can be used only in functions
        // that return void.
        EXPECT_TRUE(module.load(&record));
        return module;
    }
};

TEST_F(ModulesTest, ARecordWithAUnitBonusLoadsEveryField) {
    game_logic::modules::Module record;
    // Damage and personal bonus, with the flags active, temporary and blocked all set, so that a
    // flag lost while loading shows up below.
    fillModule(&record, {42, Module::tTechFury, Module::tLegendary, 3, {1, 7}, true, true, true});
    record.mutable_tech_bonus()->set_tech_bonus_type(game_logic::modules::pbtUnit);
    // Record numbering starts one higher than the game's: unit 3 here is unit 2 in the check
    // below.
    record.mutable_tech_bonus()->set_tech_bonus_unit(game_logic::units::UnitType(3));
    record.set_is_player_seen(true);

    Module module;
    ASSERT_TRUE(module.load(&record));
    EXPECT_EQ(module.getUID(), 42u);
    EXPECT_EQ(module.getType(), Module::tTechFury);
    EXPECT_EQ(module.getTier(), Module::tLegendary);
    EXPECT_EQ(module.getLevel(), 3u);
    EXPECT_TRUE(module.hasAttribute(Module::aDamage));
    EXPECT_TRUE(module.hasAttribute(Module::aBonus));
    EXPECT_FALSE(module.hasAttribute(Module::aHealth));
    EXPECT_EQ(module.getPersonalBonusType(), Module::pbtUnit);
    EXPECT_EQ(module.getPersonalBonusUnitType(), 2);
    // The bonus is for a unit, so the building side answers with the one-past-the-end value that
    // means none.
    EXPECT_EQ(module.getPersonalBonusBuildingType(), Building::numBuildingTypes);
    EXPECT_TRUE(module.isActive() && module.isPlayerSeen() && module.isInTemporarySlot() && module.isRequireUserAction());
    // The one mark this record doesn't set, which shows that the two seen marks are loaded
    // separately.
    EXPECT_FALSE(module.isPlayerSeenSetup());
    // Legendary is tier 2, so level 3 sells for 100 * 2 + 3.
    EXPECT_EQ(module.getSellPrice(), 203);
    EXPECT_TRUE(asserts.take().empty());

    // A reward record has no uid and no flags. loadFromReward fills them in: uid 0, active, and
    // seen in both ways, but neither temporary nor blocked.
    game_logic::modules::ModuleReward reward;
    reward.set_module_type(game_logic::modules::healer_shield);
    reward.set_tier_type(game_logic::modules::rare);
    reward.set_level(6);
    reward.add_attributes(game_logic::modules::unit_shield);
    Module rewarded;
    ASSERT_TRUE(rewarded.loadFromReward(&reward));
    EXPECT_EQ(rewarded.getUID(), 0u);
    EXPECT_EQ(rewarded.getType(), Module::tHeroHealerShield);
    EXPECT_EQ(rewarded.getHeroTypeMatching(), 2);
    EXPECT_TRUE(rewarded.hasAttribute(Module::aShield));
    EXPECT_TRUE(rewarded.isActive() && rewarded.isPlayerSeen() && rewarded.isPlayerSeenSetup());
    EXPECT_FALSE(rewarded.isInTemporarySlot() || rewarded.isRequireUserAction());
    EXPECT_TRUE(asserts.take().empty());

    // A null record is refused with an assertion. Attribute 11 is one past the last attribute and
    // reads as not present.
    EXPECT_FALSE(module.load(nullptr));
    EXPECT_FALSE(module.hasAttribute(11));
    EXPECT_EQ(asserts.take(), (Texts{"info", "attribute < numAttributes"}));
}

TEST_F(ModulesTest, ThePersonalBonusAddsOnlyWhereItMatches) {
    // The bonus is for unit 3 of the record, which is unit 2 in the game, so the checks for units
    // 2 and 3 would catch a missing shift.
    const Module byUnit = airStrike([](auto* bonus) {
        bonus->set_tech_bonus_type(game_logic::modules::pbtUnit);
        bonus->set_tech_bonus_unit(game_logic::units::UnitType(3));
    });
    EXPECT_EQ(byUnit.getAttributeValue(Module::aDamage), 24) << "tier2_attack of level 4";
    // Rare uses the tier2_ keys: attack 10 * 2 + 4 = 24 and bonus 5 * 2 + 4 = 14, together 38.
    // Unit 3 doesn't match and gets 24.
    EXPECT_EQ(byUnit.getAttributeValueForUnit(Module::aDamage, 2), 24 + 14) << "with tier2_personal_bonus";
    EXPECT_EQ(byUnit.getAttributeValueForUnit(Module::aDamage, 3), 24);
    // The module has no range attribute, and even for the matching unit the result is 0, not 14.
    EXPECT_EQ(byUnit.getAttributeValueForUnit(Module::aRange, 2), 0) << "the bonus never adds to another attribute";

    // A bonus for a whole group: the tesla tower belongs to the towers and gets 24 + 14 = 38,
    // while the titan storage doesn't and stays at 24.
    const Module byGroup = airStrike([](auto* bonus) {
        bonus->set_tech_bonus_type(game_logic::modules::pbtAttackGroup);
        bonus->add_tech_bonus_group(game_logic::technology::TOWERS);
    });
    EXPECT_TRUE(byGroup.isPersonalBonusForGroup(techs::ogTowers));
    EXPECT_EQ(byGroup.getAttributeValueForBuilding(Module::aDamage, Building::btTeslaTower_am), 38);
    EXPECT_EQ(byGroup.getAttributeValueForBuilding(Module::aDamage, Building::btTitanStorage), 24);

    const Module byBuilding = airStrike([](auto* bonus) {
        bonus->set_tech_bonus_type(game_logic::modules::pbtBuilding);
        // The building goes through Building::toProto instead of a shift by one, as buildings have
        // their own conversion to record values.
        bonus->set_tech_bonus_building(game_logic::builds::BuildType(Building::toProto(Building::btTitanMine)));
    });
    EXPECT_EQ(byBuilding.getAttributeValueForBuilding(Module::aDamage, Building::btTitanMine_am), 38)
        << "a variant counts as its base kind";

    // The same tier, level, attributes and bonus as byUnit above, so the module type alone
    // accounts for 24 instead of 38.
    game_logic::modules::Module record;
    fillModule(&record, {8, Module::tTechTeleport, Module::tRare, 4, {1, 7}});
    record.mutable_tech_bonus()->set_tech_bonus_type(game_logic::modules::pbtUnit);
    record.mutable_tech_bonus()->set_tech_bonus_unit(game_logic::units::UnitType(3));
    Module teleport;
    ASSERT_TRUE(teleport.load(&record));
    EXPECT_EQ(teleport.getAttributeValueForUnit(Module::aDamage, 2), 24) << "teleport has no bonus attribute";
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(ModulesTest, ValuesByTierAndLevelRefuseWhatIsOutOfRange) {
    // The top of the table: legendary at level 9 has attack 10 * 3 + 9 = 39, and simple at level 9
    // sells for 100 * 0 + 9 = 9. Level 9 itself is still in range.
    EXPECT_EQ(Module::getInfo_attributeValue(Module::aDamage, Module::tLegendary, 9), 39);
    EXPECT_EQ(Module::getInfo_salePrice(Module::tSimple, 9), 9);
    EXPECT_TRUE(asserts.take().empty());

    // Each call breaks one condition, answers 0 and raises one assertion. The first three pass a
    // level, tier or attribute just past its end; aRange is a valid attribute, but the document
    // has no value for it.
    EXPECT_EQ(Module::getInfo_attributeValue(Module::aDamage, Module::tRare, 10), 0);
    EXPECT_EQ(Module::getInfo_attributeValue(Module::aDamage, Module::numTiers, 1), 0);
    EXPECT_EQ(Module::getInfo_attributeValue(Module::numAttributes, Module::tRare, 1), 0);
    EXPECT_EQ(Module::getInfo_attributeValue(Module::aRange, Module::tRare, 1), 0);
    EXPECT_EQ(asserts.take(), (Texts{"level <= POTENTIAL_MAX_LEVEL", "tier < numTiers", "attribute < numAttributes",
                                     "valueElem.isValid()"}));
}

TEST_F(ModulesTest, TypeMappingsAndNames) {
    // Both sides are compared as plain integers, so mappings to types, units, buildings and techs
    // fit into one table.
    struct Case {
        int32_t actual;
        int32_t expected;
    };
    // A building variant ending in _am maps to the same module type as its base kind. Where a type
    // has no counterpart, the answer is one past the end: hero 3 for a tower module and
    // numUnitTypes for a tech module. Record value 35 is type 34, the healer's shield.
    const Case cases[] = {
        {Module::getTypeForBuilding(Building::btAntiAircraftTower), Module::tTowerAntiAir},
        {Module::getTypeForBuilding(Building::btAntiAircraftTower_am), Module::tTowerAntiAir},
        {Module::getTypeForUnit(units::utHeavyRobot), Module::tUnitHeavyRobot},
        {Module::getTypeForTech(techs::ttHacking), Module::tTechHacking},
        {Module::getTypeForHero(1, Module::tsShield), Module::tHeroKillerShield},
        {Module::getHeroTypeOfType(Module::tHeroKillerShield), 1},
        {Module::getHeroTypeOfType(Module::tTowerTesla), 3},
        {Module::getUnitTypeOfType(Module::tUnitRaider), units::utRider},
        {Module::getUnitTypeOfType(Module::tTechFury), units::numUnitTypes},
        {Module::getBuildingTypeOfType(Module::tTowerPlasma), Building::btPlasmaTower},
        {Module::getTechTypeOfType(Module::tTechEMPBlock), techs::ttEMPBlock},
        {Module::getTypeByName("protoplasm_emitter"), Module::tUnitEmitter},
        {Module::getTierByName("legendary"), Module::tLegendary},
        {Module::typeFromProto(35), Module::tHeroHealerShield},
    };
    // The row index is printed because the expression text is the same for every row.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
    EXPECT_STREQ(Module::getTypeName(Module::tHeroTankHealth), "tank_health");
    EXPECT_TRUE(asserts.take().empty());

    // A failed lookup returns the end value of the kind it was asked for, numTypes or numTiers,
    // and a name lookup returns an empty string, not null. Each raises one assertion, in the order
    // of the calls.
    EXPECT_EQ(Module::getTypeForBuilding(Building::btWall), Module::numTypes);
    EXPECT_EQ(Module::getTypeForHero(3, Module::tsAttack), Module::numTypes);
    EXPECT_EQ(Module::getTypeByName("laser"), Module::numTypes);
    EXPECT_EQ(Module::getTierByName(""), Module::numTiers);
    EXPECT_STREQ(Module::getTypeName(35), "");
    EXPECT_EQ(asserts.take(), (Texts{"!\"Unknown building type!!\"", "!\"Unknown hero type!!\"",
                                     "!\"Couldn't find type by name!\"", "tierName && *tierName", "type < numTypes"}));
}

TEST_F(ModulesTest, MaximumLevelsStopAtNine) {
    // The two limits are handled separately: 12 is cut to 9 with an assertion, while 5 for
    // legendary is kept although it is lower than the other.
    Module::setMaxLevels(12, 5);
    EXPECT_EQ(Module::getMaxLevel(Module::tRare), 9);
    EXPECT_EQ(Module::getMaxLevel(Module::tLegendary), 5);
    EXPECT_EQ(asserts.take(), (Texts{"maxLevel <= POTENTIAL_MAX_LEVEL"}));
}

TEST_F(ModulesTest, LockedBoxesTakeTheirTiersFromTheRecordOrTheChestContents) {
    // This record lists no guaranteed tiers, so the box takes them from the rare chest in the
    // document.
    game_logic::modules::LockedBox record;
    record.set_uid(5);
    record.set_tier_type(game_logic::modules::rare);
    LockedBox fromChest;
    ASSERT_TRUE(fromChest.load(&record));
    EXPECT_EQ(fromChest.getNumItems(), 3);
    // The chest holds a simple, a rare and a legendary item, so item i has tier i. The rare item
    // also lists simple with a count of 0, which must not make it simple.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(fromChest.getGuaranteeItemTier(i), i);
    EXPECT_EQ(fromChest.getSellPrice(), 7);
    EXPECT_TRUE(asserts.take().empty());

    // Ten tiers are added, simple at even and legendary at odd positions. A box holds eight, so
    // the last two are dropped with an assertion each, item 7 is legendary, and index 8 is out of
    // range.
    for (int i = 0; i < 10; ++i) record.add_guarantee_item_tiers(i % 2 ? game_logic::modules::legendary : game_logic::modules::simple);
    LockedBox fromRecord;
    ASSERT_TRUE(fromRecord.load(&record));
    EXPECT_EQ(fromRecord.getNumItems(), 8);
    EXPECT_EQ(fromRecord.getGuaranteeItemTier(7), Module::tLegendary);
    EXPECT_EQ(fromRecord.getGuaranteeItemTier(8), Module::numTiers);
    EXPECT_EQ(asserts.take(), (Texts{"mGuaranteeItemTiers.canAdd()", "mGuaranteeItemTiers.canAdd()",
                                     "index >= 0 && index < mGuaranteeItemTiers.size()"}));

    // The list has to be cleared, because tiers in the record take precedence over the chest
    // contents.
    record.clear_guarantee_item_tiers();
    record.set_tier_type(game_logic::modules::legendary);
    LockedBox emptyItem;
    ASSERT_TRUE(emptyItem.load(&record));
    // The legendary chest's one item lists simple with a count of 0, so no tier is guaranteed. The
    // item still exists but reads as numTiers.
    EXPECT_EQ(emptyItem.getGuaranteeItemTier(0), Module::numTiers);
    EXPECT_EQ(asserts.take(), (Texts{"!\"No guarantee tiers in module pack!!!\""}));
}

TEST_F(ModulesTest, SupplyPacksAreReadInTheDictionarysOrder) {
    // starter is written before gold, and each pack leaves out keys the other has, so the defaults
    // can be checked on both.
    setDocument(ctSupplyPacks,
                "<key>module_packs</key><dict>"
                "<key>starter</key><dict><key>tier</key><string>rare</string><key>cost_resource</key>"
                "<string>energy</string><key>cost</key><integer>900</integer><key>slots_info</key><array>"
                "<dict><key>tier_type_chance</key><dict><key>simple</key><real>0.7</real><key>rare</key>"
                "<real>0.3</real><key>legendary</key><real>0.0</real></dict></dict>"
                "<dict><key>tier_type_chance</key><dict/></dict></array></dict>"
                "<key>gold</key><dict><key>visible</key><true/><key>order</key><integer>3</integer>"
                "<key>module_type</key><string>tesla</string><key>cost_resource</key><string>crystals</string>"
                "</dict></dict>");
    ASSERT_EQ(ModulesSupplyPacks::getPacksCount(), 2);
    // Packs are numbered in the order of the loaded dictionary, not of the text, so gold is pack
    // 0.
    EXPECT_STREQ(ModulesSupplyPacks::getPackName(0), "gold");
    EXPECT_STREQ(ModulesSupplyPacks::getPackName(1), "starter");
    // A chance of 0.0 doesn't count as possible: with 0.7 simple, 0.3 rare and 0.0 legendary the
    // rarest tier is rare.
    EXPECT_EQ(ModulesSupplyPacks::getPackSlotRarestTier("starter", 0), Module::tRare);
    EXPECT_EQ(ModulesSupplyPacks::getPackSlotSimplestTier("starter", 0), Module::tSimple);
    // With no chances listed, both searches answer simple.
    EXPECT_EQ(ModulesSupplyPacks::getPackSlotRarestTier("starter", 1), Module::tSimple);
    EXPECT_EQ(ModulesSupplyPacks::getPackSlotSimplestTier("starter", 1), Module::tSimple);
    EXPECT_EQ(ModulesSupplyPacks::getPackSlotsNum("starter"), 2);
    EXPECT_EQ(ModulesSupplyPacks::getPackTier("starter"), Module::tRare);
    EXPECT_EQ(ModulesSupplyPacks::getPackCostType("starter"), gameAPI::resources::rtEnergy);
    EXPECT_FALSE(ModulesSupplyPacks::isPackByCrystals("starter"));
    // starter has no order key, and 1 is the default.
    EXPECT_EQ(ModulesSupplyPacks::getPackOrder("starter"), 1);
    // A missing module type is a null pointer, not an empty string, so a caller must check it
    // before using it as text.
    EXPECT_EQ(ModulesSupplyPacks::getPackModuleType("starter"), nullptr);
    EXPECT_STREQ(ModulesSupplyPacks::getPackModuleType("gold"), "tesla");
    EXPECT_TRUE(ModulesSupplyPacks::isPackVisible("gold"));
    EXPECT_TRUE(ModulesSupplyPacks::isPackByCrystals("gold"));
    EXPECT_TRUE(asserts.take().empty());

    // Index 2 is past the two packs and gives an empty name with one assertion. For an unknown
    // pack name the cost is 0 and two assertions are raised.
    EXPECT_STREQ(ModulesSupplyPacks::getPackName(2), "");
    EXPECT_EQ(ModulesSupplyPacks::getPackCost("silver"), 0);
    EXPECT_EQ(asserts.take(), (Texts{"elem.isValid()", "attr.isValid()", "packParams.isValid()"}));
}

}  // namespace
}  // namespace star_base_test
