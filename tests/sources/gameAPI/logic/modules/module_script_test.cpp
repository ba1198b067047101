// The script classes Module and ModulesSupplyPacksShop: the module vocabulary and the configured values on the
// class table, one module's values from an inventory, and the supply-pack shop's configuration.

#include <gtest/gtest.h>

#include "sources/gameAPI/logic/locked_boxes/ModulesSupplyPacksShopScriptExport.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/modules/ModuleScriptExport.h"
#include "tests/sources/gameAPI/logic/modules_rig.h"
#include "tests/sources/gameAPI/logic/script_run.h"
#include "tests/support/export_reference.h"
#include "tests/support/model_scripts/model_interface.h"

namespace star_base_test {
namespace {

using script_run::run;
using Texts = std::vector<std::string>;

// Fixture that runs Lua chunks against the exported classes. The model interface is registered
// before the script state is created, and the state is destroyed before the base fixture takes
// down the star base.
class ModuleScriptTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        support::registerModelInterface();
        luaZev::create(nullptr);
    }
    void TearDown() override {
        luaZev::destroy();
        // A test here loads a document with a maximum of 12, and the limits are static, so they
        // are put back to the highest allowed level.
        Module::setMaxLevels(Module::POTENTIAL_MAX_LEVEL, Module::POTENTIAL_MAX_LEVEL);
        StarBaseTest::TearDown();
    }
};

TEST_F(ModuleScriptTest, NamesFollowTheReferenceLists) {
    EXPECT_EQ(support::registeredMethods<ModulesSupplyPacksShop>(), support::referenceNames("ModulesSupplyPacksShop"));
    // The size is checked too, because two empty lists would also be equal and the comparison
    // above would then prove nothing.
    EXPECT_EQ(support::referenceNames("ModulesSupplyPacksShop").size(), 14u);
}

TEST_F(ModuleScriptTest, TheVocabularyOnTheClassTable) {
    // A row holds the Lua expression list, its results joined by commas, and the assertions the
    // call must raise, in order.
    struct Case {
        const char* chunk;
        const char* answer;
        Texts asserted;
    };
    // The methods are called on the class table, without a module. Type 35 is one past the last
    // type, healer_shield at 34, and stands for "no type"; hero type 3 likewise means no hero. The
    // attribute value for attribute 0, tier 1 and level 3 is read from the key tier2_attack: 10 *
    // 2 + 3 = 23.
    const Case cases[] = {
        {"Module:getTypeByName('healer_shield')", "34", {}},
        {"Module:getTypeName(34)", "healer_shield", {}},
        {"Module:getTypeByName('')", "35", {"typeName && *typeName"}},
        {"Module:getTypeName(35)", "", {"type < numTypes"}},
        {"Module:getTierByName('legendary'), Module:getTierName(1)", "2,rare", {}},
        {"Module:getTypeForBuilding(22)", "35", {"!\"Unknown building type!!\""}},
        {"Module:getTypeForBuilding(27)", "1", {}},
        {"Module:getTypeForHero(1, 2)", "31", {}},
        {"Module:getTypeForUnit(3), Module:getTypeForTech(9)", "9,25", {}},
        {"Module:getHeroTypeOfType(25), Module:getHeroTypeOfType(29)", "3,1", {}},
        {"Module:getUnitTypeOfType(5), Module:getUnitTypeOfType(15)", "10,9", {}},
        {"Module:getBuildingTypeOfType(5), Module:getTechTypeOfType(6)", "21,10", {}},
        {"Module:isForUnit(6), Module:isForBuilding(6), Module:isForTech(25), Module:isForHero(26)",
         "true,false,true,true",
         {}},
        {"Module:getInfo_attributeValue(0, 1, 3)", "23", {}},
        {"Module:getInfo_attributeValue(11, 1, 3)", "0", {"attribute < numAttributes"}},
        {"Module:getMaxLevel(0), Module:getMaxLevel(2)", "9,9", {}},
    };
    setDocument(ctModules, modulesDocumentBody());
    for (const Case& c : cases) {
        EXPECT_EQ(run(std::string("return ") + c.chunk), c.answer) << c.chunk;
        // Taken after every row, so that an assertion is charged to the chunk that raised it and
        // can't spill into the next one.
        EXPECT_EQ(asserts.take(), c.asserted) << c.chunk;
    }
}

TEST_F(ModuleScriptTest, MaximumLevelsAreCappedWhenAnInventoryLoads) {
    // The document asks for 12, above the highest level a module can have, which is 9.
    setDocument(ctModules, modulesDocumentBody(12));
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    *answer.mutable_star_base()->mutable_modules() =
        playerModules(4, {ModuleFixture{11, Module::tUnitMarine, Module::tRare, 3, {Module::aDamage + 1}}});
    ASSERT_NE(load(answer), nullptr);
    // The document's one value feeds both the common and the legendary maximum, so the cap is
    // reported twice.
    EXPECT_EQ(asserts.take(), (Texts{"maxLevel <= POTENTIAL_MAX_LEVEL", "legendaryMaxLevel <= POTENTIAL_MAX_LEVEL"}));
    // Module answers with the capped 9, while the inventory's getInfo_ method gives the document's
    // own 12.
    EXPECT_EQ(run("return Module:getMaxLevel(0), Inventory:getInfo_getMaxModuleLevel(0)"), "9,12");
    // A rare marine module at level 3 has attack 10 * 2 + 3 = 23 and sells for 100 * 1 + 3 = 103.
    // Attribute 6 is the personal bonus, which it lacks, so it reads 0. The last four values are
    // the answers for "none": the record holds no bonus, and a marine module belongs to no hero.
    EXPECT_EQ(run("local m = ModulesInventoryHelper:getBaseInventory():getModule(0) "
                  "return m:getUID(), m:getType(), m:getAttributeValue(0), "
                  "m:getAttributeValue(6), m:getSellPrice(), m:getPersonalBonusType(), "
                  "m:getPersonalBonusUnitType(), m:getPersonalBonusBuildingType(), m:getHeroTypeMatching()"),
              "11,6,23,0,103,4,10,36,3");
    EXPECT_EQ(run("return Module:getUID()"), "nil") << "an object row on the class table has no object";
}

TEST_F(ModuleScriptTest, AnAttackHandsOutTheAttackersInventory) {
    setDocument(ctModules, modulesDocumentBody());
    // In attack mode these modules go into the attack data of the answer instead of its star base,
    // and the script reaches them through getAttackerInventory.
    ProfileData answer = builder::answerForMode(gameAPI::modeAttack);
    *answer.mutable_attack_mode_data()->mutable_modules() =
        playerModules(3, {ModuleFixture{21, Module::tTowerPlasma, Module::tLegendary, 5}});
    ASSERT_NE(load(answer), nullptr);
    EXPECT_EQ(run("local inv = ModulesInventoryHelper:getAttackerInventory() "
                  "return inv:getNumModules(), inv:getModule(0):getUID(), inv:requestCurrentModules()"),
              "1,21,false");
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"can"}) << "the attacker's modules are not the player's to change";
}

TEST_F(ModuleScriptTest, TheSupplyPackShop) {
    // b_pack leaves out order, and a_pack leaves out visible, module_type and the slots, so the
    // defaults can be read. The three slots of b_pack list all chances as zero, no chances, and
    // chances for rare and legendary.
    setDocument(ctSupplyPacks,
                "<key>module_packs</key><dict>"
                "<key>b_pack</key><dict><key>cost</key><integer>120</integer>"
                "<key>cost_resource</key><string>crystals</string><key>tier</key><string>rare</string>"
                "<key>module_type</key><string>tesla</string><key>visible</key><true/>"
                "<key>slots_info</key><array>"
                "<dict><key>tier_type_chance</key><dict><key>simple</key><real>0</real>"
                "<key>rare</key><real>0</real><key>legendary</key><real>0</real></dict></dict>"
                "<dict><key>tier_type_chance</key><dict></dict></dict>"
                "<dict><key>tier_type_chance</key><dict><key>rare</key><real>0.4</real>"
                "<key>legendary</key><real>0.1</real></dict></dict>"
                "</array></dict>"
                "<key>a_pack</key><dict><key>cost</key><integer>900</integer>"
                "<key>cost_resource</key><string>energy</string><key>order</key><integer>4</integer></dict>"
                "</dict>");
    // Here the number of assertions is compared, not their text.
    struct Case {
        const char* chunk;
        const char* answer;
        size_t asserted;
    };
    // Pack 0 is a_pack although b_pack is written first. Missing keys read as order 1, not visible
    // and no module type (nil). For the slots the simplest and rarest tiers are 2 and 0 when every
    // listed chance is zero, 0 and 0 when none is listed, and 1 and 2 for chances of 0.4 rare and
    // 0.1 legendary.
    const Case cases[] = {
        {"s:getPacksCount(), s:getPackName(0), s:getPackName(1)", "2,a_pack,b_pack", 0},
        {"s:getPackName(2)", "", 1},
        {"s:isPackVisible('b_pack'), s:isPackVisible('a_pack')", "true,false", 0},
        {"s:getPackTier('b_pack'), s:getPackOrder('b_pack'), s:getPackOrder('a_pack')", "1,1,4", 0},
        {"s:getPackModuleType('b_pack'), s:getPackModuleType('a_pack')", "tesla,nil", 0},
        {"s:isPackByCrystals('b_pack'), s:getPackCostType('a_pack'), s:getPackCost('a_pack')", "true,1,900", 0},
        {"s:getPackSlotsNum('b_pack')", "3", 0},
        {"s:getPackSlotSimplestTier('b_pack', 0), s:getPackSlotRarestTier('b_pack', 0)", "2,0", 0},
        {"s:getPackSlotSimplestTier('b_pack', 1), s:getPackSlotRarestTier('b_pack', 1)", "0,0", 0},
        {"s:getPackSlotSimplestTier('b_pack', 2), s:getPackSlotRarestTier('b_pack', 2)", "1,2", 0},
        {"s:getPackCost('missing')", "0", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(std::string("local s = ModulesSupplyPacksShop return ") + c.chunk), c.answer) << c.chunk;
        EXPECT_EQ(asserts.take().size(), c.asserted) << c.chunk;
    }
}

}  // namespace
}  // namespace star_base_test
