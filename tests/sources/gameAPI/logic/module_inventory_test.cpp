// The module inventory on an own base: loading and sorting, slot accounting, activation with its user actions,
// hero slots, the merge check, removal, seen marks, buying slots, and paid requests that cannot be sent.

#include <string>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/logic/modules_rig.h"

namespace star_base_test {
namespace {

using gameAPI::Inventory;

// Fixture for tests that load a whole star base and work on the inventory it owns. A test
// describes its modules with the rig's fixtures, passes them through loadInventory, and then reads
// the three recorders of the base rig: the sent actions, the raised assertions and, where needed,
// the log.
class ModuleInventoryTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        // The document has to be in place before a base is loaded, because loading an inventory
        // takes the maximum levels from it. It also gives the prices the tests count with, such as
        // 30 crystals for a slot.
        setDocument(ctModules, modulesDocumentBody());
    }
    void TearDown() override {
        // The maximum levels are static in Module and outlive the base, so they go back to 9 here
        // and the next test doesn't inherit other limits.
        Module::setMaxLevels(9, 9);
        StarBaseTest::TearDown();
    }

    // Puts the records into a profile answer for the given mode and loads a base from it.
    // Assertions raised while loading are left in the recorder, so a test that expects some must
    // take them itself, as the hero slot test does.
    Inventory& loadInventory(const game_logic::modules::PlayerModules& modules, gameAPI::StarBaseMode mode = gameAPI::modeOwn) {
        ProfileData answer = builder::answerForMode(mode);
        *answer.mutable_star_base()->mutable_modules() = modules;
        mBase = load(answer);
        // Drops the actions recorded up to here, so that the next takeActions() in a test returns
        // just what the test itself caused.
        takeActions();
        return mBase->getInventory();
    }

    // Null until a base is loaded. loadInventory sets it, and a test that needs more than modules
    // in its answer sets it directly.
    StarBase* mBase = nullptr;
};

TEST_F(ModuleInventoryTest, LoadingSortsByTierAndLevelAndCountsFreeSlots) {
    // Module 4 has the temporary flag and module 5 requires a user action. Modules 1, 3 and 4
    // share the simple tier, and 1 and 4 share level 3 too, which makes the sort fall back on the
    // record order.
    game_logic::modules::PlayerModules modules = playerModules(
        5, {{1, Module::tTowerGatling, Module::tSimple, 3},
            {2, Module::tUnitBuggy, Module::tLegendary, 1},
            {3, Module::tTowerTesla, Module::tSimple, 5},
            {4, Module::tTechFury, Module::tSimple, 3, {1}, false, true},
            {5, Module::tTechHacking, Module::tRare, 0, {1}, false, false, true}});
    addBox(modules, 20, Module::tSimple);
    addBox(modules, 21, Module::tLegendary, true);
    Inventory& inventory = loadInventory(modules);

    std::vector<uint32_t> order;
    for (int32_t i = 0; i < inventory.getNumModules(); ++i) order.push_back(inventory.getModule(i)->getUID());
    // Tier counts before level: legendary 2 at level 1 comes first, then rare 5 at level 0, then
    // the simple ones by falling level, 3 at level 5 before 1 and 4 at level 3.
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 5, 3, 1, 4})) << "an equal module goes after the ones it equals";
    // Boxes are sorted as well: the legendary box 21 was added after the simple box 20 but stands
    // first.
    EXPECT_EQ(inventory.getLockedBox(0)->getUID(), 21u);
    // Temporary and blocked objects take no slot. Modules 1, 2 and 3 and box 20 do, so 5 - 4 = 1
    // slot is free.
    EXPECT_EQ(inventory.getNumFreeSlots(), 1) << "three modules and one box take slots";
    EXPECT_EQ(inventory.getModuleWithRequireUserAction()->getUID(), 5u);
    EXPECT_EQ(inventory.getLockedBoxWithRequireUserAction()->getUID(), 21u);
    // The rig never sets the seen mark, so all five modules count as new.
    EXPECT_EQ(inventory.getNumNewModules(), 5);
    EXPECT_EQ(inventory.getModuleByUID(3)->getType(), Module::tTowerTesla);
    EXPECT_EQ(inventory.getModuleByUID(99), nullptr);
    EXPECT_TRUE(asserts.take().empty());

    // Index 5 is one past the last of five modules. A bad index or type gives null and an
    // assertion, while the unknown uid above gives null silently.
    EXPECT_EQ(inventory.getModule(5), nullptr);
    EXPECT_EQ(inventory.getActiveModuleByType(Module::numTypes), nullptr);
    EXPECT_EQ(asserts.take(), (Texts{"index < mModules.size()", "type < Module::numTypes"}));
}

TEST_F(ModuleInventoryTest, ActivatingASecondModuleOfATypeDisablesTheFirst) {
    // Both modules are gatling modules, and module 1 is loaded as active, so enabling module 2 has
    // to displace it.
    Inventory& inventory = loadInventory(playerModules(
        5, {{1, Module::tTowerGatling, Module::tSimple, 3, {1}, true}, {2, Module::tTowerGatling, Module::tRare, 1}}));
    Module* active = inventory.getModuleByUID(1);
    Module* next = inventory.getModuleByUID(2);
    ASSERT_TRUE(inventory.canActivateModule(next));
    ASSERT_TRUE(inventory.activateModule(next));
    EXPECT_FALSE(active->isActive());
    EXPECT_EQ(inventory.getActiveModuleByType(Module::tTowerGatling), next);
    const std::vector<SentAction> actions = takeActions();
    // The order matters: the old module is disabled first, then the new one is enabled. Each
    // request names its module by uid, 1 and then 2.
    ASSERT_EQ(actionNames(actions), (std::vector<std::string>{"module_disable", "modules_enable"}));
    EXPECT_EQ(actions[0].args.at(0).name(), "module_id");
    EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>{1});
    EXPECT_EQ(intArgs(actions[1]), std::vector<int32_t>{2});

    // A call that wouldn't change the state answers false, raises the assertion "can" and sends
    // nothing. Of the three calls here, just the successful deactivation sends a request.
    EXPECT_FALSE(inventory.activateModule(next)) << "already active";
    EXPECT_TRUE(inventory.deactivateModule(next));
    EXPECT_FALSE(inventory.deactivateModule(next));
    EXPECT_EQ(actionNames(takeActions()), std::vector<std::string>{"module_disable"});
    EXPECT_EQ(asserts.take(), (Texts{"can", "can"}));
}

TEST_F(ModuleInventoryTest, HeroModulesTakeTheSlotsOfTheirOwnHero) {
    // Hero 1 is the killer and hero 0 the tank. Four killer modules are loaded as active, but a
    // hero has three slots, 0 to 2. Modules 5 and 6 stay inactive for the manual activations
    // below.
    Inventory& inventory = loadInventory(playerModules(
        9, {{1, Module::tHeroKillerAttack, 0, 1, {1}, true},
            {2, Module::tHeroKillerHealth, 0, 1, {2}, true},
            {3, Module::tHeroKillerShield, 0, 1, {1}, true},
            {4, Module::tHeroKillerAttack, 0, 1, {1}, true},
            {5, Module::tHeroKillerShield, 0, 0},
            {6, Module::tHeroTankHealth, 0, 0}}));
    // This assertion comes from loading: modules 1, 2 and 3 fill slots 0, 1 and 2 of the killer,
    // and nothing is left for module 4.
    EXPECT_EQ(asserts.take(), (Texts{"!\"Too match active modules for hero!\""}));
    EXPECT_TRUE(inventory.getModuleByUID(4)->isActive()) << "the fourth keeps its flag without a slot";
    for (int32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(inventory.getModuleFromHero(1, slot)->getUID(), static_cast<uint32_t>(slot + 1));

    // These three refusals are told apart by their log text, since they raise no assertion: the
    // last check of the test finds just the one from the wrong hero type.
    logCapture.start();
    Module* killerShield = inventory.getModuleByUID(5);
    // The arguments are the module, the hero and the slot. A killer module doesn't suit hero 0,
    // slot 2 of hero 1 is held by module 3, and activateModule refuses a hero module because it is
    // given no slot.
    EXPECT_FALSE(inventory.activateModuleToHero(killerShield, 0, 0));
    EXPECT_FALSE(inventory.activateModuleToHero(killerShield, 1, 2));
    EXPECT_FALSE(inventory.activateModule(inventory.getModuleByUID(6)));
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Can't activate module 'killer_shield' , it not suitable for hero 'tank'"), std::string::npos);
    EXPECT_NE(log.find("hero slot(2) is not empty for hero 'killer'"), std::string::npos);
    EXPECT_NE(log.find("hero mudules must bee activate by activateModuleToHero(..) only!"), std::string::npos);
    EXPECT_TRUE(takeActions().empty());

    // Slots needn't be filled from the first one: module 6 goes to slot 1 of the tank while slot 0
    // is empty.
    ASSERT_TRUE(inventory.activateModuleToHero(inventory.getModuleByUID(6), 0, 1));
    EXPECT_EQ(inventory.getModuleFromHero(0, 1)->getUID(), 6u);
    // Deactivating a hero module also empties its slot. Module 2 was loaded into slot 1 of hero 1,
    // which reads null afterwards.
    ASSERT_TRUE(inventory.deactivateModule(inventory.getModuleByUID(2)));
    EXPECT_EQ(inventory.getModuleFromHero(1, 1), nullptr);
    EXPECT_EQ(actionNames(takeActions()), (std::vector<std::string>{"modules_enable", "module_disable"}));
    // Heroes are numbered 0 to 2, so 3 is one past the last. The lookup gives null and an
    // assertion, unlike an empty slot, which gives null silently.
    EXPECT_EQ(inventory.getModuleFromHero(3, 0), nullptr);
    EXPECT_EQ(asserts.take(), (Texts{"!\"Wrong hero type or module slot ID\""}));
}

TEST_F(ModuleInventoryTest, MergesNeedEqualTiersAndLevelsBelowTheLegendaryMaximum) {
    // The pairs differ in one property at a time: 1 and 2 are rare at level 9, 3 and 4 legendary
    // at level 9, 5 and 6 equal in tier and level but not in type, 7 is a level lower than 6, and
    // 8 is a tier higher.
    Inventory& inventory = loadInventory(playerModules(
        9, {{1, Module::tTowerGatling, Module::tRare, 9}, {2, Module::tTowerGatling, Module::tRare, 9},
            {3, Module::tTowerTesla, Module::tLegendary, 9}, {4, Module::tTowerTesla, Module::tLegendary, 9},
            {5, Module::tUnitBuggy, Module::tSimple, 4}, {6, Module::tTechFury, Module::tSimple, 4},
            {7, Module::tTechFury, Module::tSimple, 3}, {8, Module::tTechFury, Module::tRare, 4}}));
    // The modules are named by uid, and allowed is the expected answer for the pair.
    struct Case {
        uint32_t first;
        uint32_t second;
        bool allowed;
    };
    // Level 9 stops a merge of legendary modules (3 and 4) but not of rare ones (1 and 2).
    // Different types may merge (5 and 6); different levels (6 and 7) or tiers (6 and 8) may not.
    const Case cases[] = {{1, 2, true}, {3, 4, false}, {5, 6, true}, {6, 7, false}, {6, 8, false}, {6, 6, true}};
    for (const Case& c : cases)
        EXPECT_EQ(inventory.canUpgradeModule(inventory.getModuleByUID(c.first), inventory.getModuleByUID(c.second)),
                  c.allowed)
            << c.first << " + " << c.second;
    // A missing second module is a plain false. It raises no assertion, so a caller may ask before
    // a partner is chosen.
    EXPECT_FALSE(inventory.canUpgradeModule(inventory.getModuleByUID(1), nullptr));
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(ModuleInventoryTest, RemovalSeenMarksAndBoughtSlots) {
    // Box 20 is loaded as requiring a user action, so the first slot bought below has an object to
    // unblock.
    game_logic::modules::PlayerModules modules =
        playerModules(2, {{1, Module::tHeroTankAttack, 0, 0, {1}, true}, {2, Module::tTowerGatling, 0, 0}});
    addBox(modules, 20, Module::tRare, true);
    Inventory& inventory = loadInventory(modules);
    const int32_t crystals = mBase->getCrystals();

    // The argument is the uid of a blocked object that the new slot frees, and 0 means none. Box
    // 20 loses its blocked state, and the second request carries no argument.
    ASSERT_TRUE(inventory.buyNewSlot(20));
    EXPECT_FALSE(inventory.getLockedBoxByUID(20)->isRequireUserAction());
    ASSERT_TRUE(inventory.buyNewSlot(0));
    EXPECT_EQ(inventory.getNumSlots(), 4);
    // Each slot costs 30 crystals in the rig's document, so two cost 60, and the slots go from 2
    // to 4.
    EXPECT_EQ(mBase->getCrystals(), crystals - 60);
    std::vector<SentAction> actions = takeActions();
    ASSERT_EQ(actionNames(actions), (std::vector<std::string>{"modules_buy_slot", "modules_buy_slot"}));
    ASSERT_EQ(actions[0].args.size(), 1u);
    EXPECT_EQ(actions[0].args[0].name(), "unblock_object_id");
    EXPECT_EQ(actions[0].args[0].int_value(), 20);
    EXPECT_TRUE(actions[1].args.empty());

    Module* gatling = inventory.getModuleByUID(2);
    // All four calls answer true, but two requests go out: one for the gatling module's first
    // change to seen and one for the box. Repeating the mark changes nothing, and setting a mark
    // to false isn't sent.
    EXPECT_TRUE(inventory.setModulePlayerSeen(gatling, true));
    EXPECT_TRUE(inventory.setModulePlayerSeen(gatling, true));
    EXPECT_TRUE(inventory.setModulePlayerSeenSetup(gatling, false));
    EXPECT_TRUE(inventory.setLockedBoxPlayerSeen(inventory.getLockedBoxByUID(20), true));
    EXPECT_EQ(actionNames(takeActions()),
              (std::vector<std::string>{"modules_set_player_see", "modules_set_player_see"}))
        << "only a change to true is sent";

    ASSERT_TRUE(inventory.removeLockedBox(inventory.getLockedBoxByUID(20), false));
    EXPECT_EQ(inventory.getNumLockedBoxes(), 0);
    // With false as its second argument the removal sends modules_delete_object with the uid of
    // the box.
    actions = takeActions();
    ASSERT_EQ(actionNames(actions), std::vector<std::string>{"modules_delete_object"});
    EXPECT_EQ(actions[0].args.at(0).name(), "object_id");
    EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>{20});
    EXPECT_TRUE(asserts.take().empty());

    // A null module is refused with "can". An unknown uid to unblock is different: it raises an
    // assertion, yet buyNewSlot still answers true.
    EXPECT_FALSE(inventory.setModulePlayerSeen(nullptr, true));
    EXPECT_TRUE(inventory.buyNewSlot(77));
    EXPECT_EQ(asserts.take(), (Texts{"can", "!\"Unknown object to unblock!\""}));
}

// A module the scripts delete or sell, or the registry ends, ends at once: it leaves the list and its hero slot,
// whatever holds it sees it gone, and its memory waits for the sweep.
TEST_F(ModuleInventoryTest, ARemovedModuleEndsAtOnceAndIsFreedAtTheSweep) {
    Inventory& inventory = loadInventory(playerModules(
        3, {{1, Module::tHeroTankAttack, 0, 0, {1}, true}, {2, Module::tTowerGatling, 0, 0}, {3, Module::tTechFury, 0, 0}}));
    // Counts the entries of kind "module" in the registry of live objects. The kind has to be
    // compared because the registry can list other objects too; each match adds one.
    const auto listedModules = [] {
        int32_t count = 0;
        for (size_t i = 0; i < lifetime::liveCount(); ++i) count += std::string(lifetime::liveKindAt(i)) == "module";
        return count;
    };
    EXPECT_EQ(listedModules(), 3);
    Module* hero = inventory.getModuleByUID(1);
    // Read while the module is alive, since the slot is looked up again after its end.
    const int32_t heroType = hero->getHeroTypeMatching();
    ASSERT_EQ(inventory.getModuleFromHero(heroType, 0), hero);
    // A tracked reference notices the end of its object, which a plain pointer such as hero can't
    // do.
    const lifetime::TrackedRef<Module> held(hero);

    ASSERT_TRUE(inventory.removeModule(hero, true));
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_TRUE(held.isLost());
    EXPECT_EQ(inventory.getModuleByUID(1), nullptr);
    EXPECT_EQ(inventory.getModuleFromHero(heroType, 0), nullptr);
    EXPECT_EQ(graveyard::buried(), 1u) << "freed at the sweep";
    EXPECT_EQ(listedModules(), 2);
    // The old pointer may still be passed here because the memory is kept until the sweep. After
    // graveyard::sweep() it would dangle.
    EXPECT_FALSE(inventory.removeModule(hero, true)) << "an ended module is removed once";
    asserts.take();

    // Ends one more module through the registry instead of the inventory, to show that the
    // inventory drops it too. The loop stops after the first one because ending an entry changes
    // the list being walked.
    for (size_t i = 0; i < lifetime::liveCount(); ++i) {
        if (std::string(lifetime::liveKindAt(i)) != "module") continue;
        ASSERT_TRUE(lifetime::endLiveAt(i));
        break;
    }
    // Of three modules one was removed and one ended through the registry, so a single one is left
    // in both the inventory and the registry.
    EXPECT_EQ(inventory.getNumModules(), 1);
    EXPECT_EQ(listedModules(), 1);
    graveyard::sweep();
    EXPECT_EQ(graveyard::buried(), 0u);
    // Without a session the removal's flush has no queue: the wire is the requests' tests'.
    asserts.take();
}

// Without a session there is no request queue, so every request is refused.
TEST_F(ModuleInventoryTest, ABoxKeyOrPackWhoseRequestCannotBeSentCostsNothing) {
    // One pack is paid in crystals and one in titan, so both kinds of payment are covered.
    setDocument(ctSupplyPacks,
                "<key>module_packs</key><dict>"
                "<key>gold</key><dict><key>cost_resource</key><string>crystals</string><key>cost</key>"
                "<integer>100</integer></dict>"
                "<key>titan</key><dict><key>cost_resource</key><string>titan</string><key>cost</key>"
                "<integer>500</integer></dict></dict>");
    game_logic::modules::PlayerModules modules = playerModules(4, {});
    addBox(modules, 20, Module::tRare);
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    *answer.mutable_star_base()->mutable_modules() = modules;
    // A storage holding 1000 titan makes the pack for 500 affordable. The answer is built here
    // rather than in loadInventory because it needs this building.
    auto* titan = builder::addBuild(answer, Building::btTitanStorage, 20, 1, 10, 10)->add_resources();
    titan->set_type(game_logic::resources::TITAN);
    titan->set_count(1000);
    mBase = load(answer);
    Inventory& inventory = mBase->getInventory();
    const int32_t crystals = mBase->getCrystals();
    const int32_t titanBefore = mBase->getResource(gameAPI::resources::rtTitan);

    // These checks prove that prices and slots are no obstacle, so the refusals below can come
    // just from the request that isn't sent.
    ASSERT_TRUE(inventory.canOpenLockedBox(inventory.getLockedBoxByUID(20)));
    ASSERT_TRUE(inventory.canBuySupplyPack("gold", false));
    ASSERT_TRUE(inventory.canBuySupplyPack("titan", false));
    EXPECT_FALSE(inventory.openLockedBox(inventory.getLockedBoxByUID(20)));
    EXPECT_FALSE(inventory.buySupplyPack("gold", false));
    EXPECT_FALSE(inventory.buySupplyPack("titan", false));
    // Both balances must equal the ones read before the calls: a price may not stay deducted when
    // its request was refused.
    EXPECT_EQ(mBase->getCrystals(), crystals);
    EXPECT_EQ(mBase->getResource(gameAPI::resources::rtTitan), titanBefore);
    // A refused request must not leave the inventory waiting for an answer.
    EXPECT_FALSE(inventory.isRequesting());
    EXPECT_EQ(asserts.take(), (Texts{"mRequestHandle != 0", "mRequestHandle != 0", "mRequestHandle != 0"}));
}

TEST_F(ModuleInventoryTest, OutsideTheOwnModeNothingChanges) {
    game_logic::modules::PlayerModules modules = playerModules(2, {{1, Module::tTowerGatling, 0, 0}});
    addBox(modules, 20, Module::tRare);
    // The same kind of records as on an own base, but loaded for a guest, so what is refused here
    // is refused because of the mode.
    Inventory& inventory = loadInventory(modules, gameAPI::modeGuest);
    EXPECT_FALSE(inventory.canBuyNewSlot());
    EXPECT_FALSE(inventory.canOpenLockedBox(inventory.getLockedBoxByUID(20)));
    EXPECT_FALSE(inventory.canBuySupplyPack("starter", true));
    EXPECT_FALSE(inventory.removeModule(inventory.getModuleByUID(1), true));
    EXPECT_FALSE(inventory.requestCurrentModules());
    EXPECT_EQ(inventory.getNumModules(), 1);
    // The three can... questions answer false silently. The two calls that would act, removeModule
    // and requestCurrentModules, raise "can" as well.
    EXPECT_EQ(asserts.take(), (Texts{"can", "can"}));
}

}  // namespace
}  // namespace star_base_test
