// StarBaseHelper rows that read the attack record: the attacker's modules, corporation and gold nick, the
// finished match's id and fractional unit hits; and the complaints of enumeration and base arguments of every
// kind of row.

#include <cstring>

#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/pvp_match.pb.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"
#include "tests/sources/gameAPI/logic/attack/attack_answer.h"
#include "tests/sources/tools/lua_support/base_exports/base_script_rig.h"

namespace base_script_test {
namespace {

using gameAPI::Module;

// Builds on the script rig: each test loads a base from an answer, calls rows through Lua and
// compares the returned values, joined by commas, with the model's own figures or with fixed ones.
class AttackerRowsTest : public BaseScriptTest {
protected:
    // An attack whose attacker brings an active marine module with a damage attribute, a corporation and a gold
    // nick, each only when asked for.
    StarBase* loadAttack(bool withExtras) {
        // The extras are added to the plain attack answer before it is loaded, so the model reads
        // them as part of the attacker's record.
        ProfileData answer = builder::answerForMode(gameAPI::modeAttack);
        auto* data = answer.mutable_attack_mode_data();
        if (withExtras) {
            auto* modules = data->mutable_modules();
            modules->set_marker(1);
            modules->set_num_slots(4);
            auto* module = modules->add_modules();
            module->set_uid(501);
            module->set_module_type(game_logic::modules::marine);
            module->set_tier_type(game_logic::modules::rare);
            module->set_level(1);
            // The module has to be active, since the test finds it through getActiveModuleByType.
            // Its type, tier and attribute together lead to the damage figure that the test reads
            // back.
            module->set_is_active(true);
            module->add_attributes(game_logic::modules::attack);
            auto* corporation = data->mutable_corporation_info();
            corporation->set_corporation_id("");
            corporation->set_name("Raiders");
            corporation->set_level(2);
            corporation->set_trophies(0);
            data->mutable_attacker_info()->mutable_rating()->set_is_gold(true);
        }
        StarBase* base = load(answer);
        takeActions();
        return base;
    }
};

// Runs the same script without and with the extras. Without them the rows fall back to a
// coefficient of 100, a value of 0 and two falses. With a damage of 15, say, the answer would be
// "115,15,100,true,true".
TEST_F(AttackerRowsTest, AttackRowsReadTheAttackersRecord) {
    for (const bool withExtras : {false, true}) {
        SCOPED_TRACE(withExtras);
        StarBase* base = loadAttack(withExtras);
        int32_t damage = 0;
        if (withExtras) {
            // The expected damage is taken from the model rather than written down, so a change in
            // the sample documents does not break the test as long as the figure stays above 0.
            const gameAPI::Inventory* inventory = base->getAttackInfo().getAttackerInventory();
            ASSERT_NE(inventory, nullptr);
            const Module* marine = inventory->getActiveModuleByType(Module::getTypeForUnit(units::utMarine));
            ASSERT_NE(marine, nullptr);
            damage = marine->getAttributeValue(Module::aDamage);
            ASSERT_GT(damage, 0) << "the sample documents give a rare module's damage";
        }
        const std::string marine = std::to_string(units::utMarine);
        const std::string attribute = std::to_string(Module::aDamage);
        // The rider has no module in either pass, so its coefficient stays 100 and shows that the
        // marine's bonus does not spread to other units.
        EXPECT_EQ(run("return StarBaseHelper:getModuleCoefForUnit(" + marine + ", " + attribute +
                      "), StarBaseHelper:getModuleValueForUnit(" + marine + ", " + attribute +
                      "), StarBaseHelper:getModuleCoefForUnit(" + std::to_string(units::utRider) + ", " + attribute +
                      "), StarBaseHelper:isInCorporation(), StarBaseHelper:getAttackerGoldNick()"),
                  std::to_string(100 + damage) + "," + std::to_string(damage) + ",100," +
                      (withExtras ? "true,true" : "false,false"));
        EXPECT_EQ(asserts.take(), Strings{});
        // Releases the base before the next pass loads its own, so nothing of the attack without
        // extras carries over into the one with them.
        gameAPI::profile::releaseStarBase();
    }
}

// Asks for the id twice: before a match is in the log the row answers an empty text, and after the
// log is loaded it answers that match's id. The match is put straight into the model's log, with
// no battle fought.
TEST_F(AttackerRowsTest, TheFinishedMatchIdIsTheMatchLogs) {
    StarBase* base = loadAttack(false);
    EXPECT_EQ(run("return StarBaseHelper:getFinishedMatchId()"), "");
    game_logic::pvp_match::PVPMatch match;
    match.set_match_id("match-0042");
    match.set_time(kServerStart);
    match.set_num_stars(2);
    match.set_num_trophies(12);
    base->getAttackInfo().getMatchLog().load(match);
    EXPECT_EQ(run("return StarBaseHelper:getFinishedMatchId()"), "match-0042");
}

TEST_F(AttackerRowsTest, AHitTakesItsFractionOfThePercent) {
    StarBase* base = load(attack_test::attackAnswer());
    // The battle is started by hand: the status is set to going to battle first, and startBattle
    // must then answer true before a unit is spawned.
    base->getAttackInfo().setStatus(gameAPI::AttackInfo::sGoingToBattle);
    ASSERT_TRUE(base->getAttackInfo().startBattle());
    takeActions();
    const std::string marine = std::to_string(units::utMarine);
    // The spawned unit gets index 0, which is the first argument of both hits below.
    ASSERT_EQ(run("return StarBaseHelper:spawnUnit(0, {x = 3, y = 4})"), "0");
    // 99.5 % and then 0.6 % take the whole health; whole percents (99 and 0) would leave some.
    EXPECT_EQ(run("return StarBaseHelper:hitUnit(0, 99.5), StarBaseHelper:getAllUnitNumKilled(" + marine +
                  "), StarBaseHelper:hitUnit(0, 0.6), StarBaseHelper:getAllUnitNumKilled(" + marine + ")"),
              "true,0,true,1");
    EXPECT_EQ(asserts.take(), Strings{});
}

// Calls the attack's rows the way scripts do, through an object and through the class table, and
// then reads a unit's move back from the bytes of the attack log.
TEST_F(AttackerRowsTest, AttackInfoRowsAsTheScriptsCallThem) {
    ProfileData answer = attack_test::attackAnswer();
    // The cooldown ends 10 seconds after the server's start time. The update by 0.5 below leaves
    // 9.5, which the row gives as 9.
    answer.mutable_attack_mode_data()->mutable_star_ports(0)->set_mercenaries_cooldown_end(
        static_cast<uint32_t>(kServerStart + 10));
    StarBase* base = load(answer);
    gameAPI::AttackInfo& attack = base->getAttackInfo();
    attack.update(0.5f);
    const std::string cooldownTime = std::to_string(gameAPI::AttackInfo::getInfo_MercenrariesCooldownTime());
    // The configured cooldown must be longer than 10 seconds, so that the time left set above lies
    // within a full one.
    ASSERT_GT(gameAPI::AttackInfo::getInfo_MercenrariesCooldownTime(), 10);
    // The variable a is assigned without local and so becomes a global. The unitMove chunks
    // further down use it, so this chunk has to run before them.
    EXPECT_EQ(run("a = StarBaseHelper:getAttackInfoPtr() return a:getMercenariesCooldown(), "
                  "AttackInfo:getInfo_MercenrariesCooldownTime(), a:getInfo_MercenrariesCooldownTime()"),
              "9," + cooldownTime + "," + cooldownTime)
        << "whole seconds of the 9.5 left; the configuration row needs no object";
    // The first value compares the same configuration row called on the class table and on the
    // advisor object. The group 'nowhere' is unknown on purpose: it answers 0 and raises the one
    // assert expected next.
    EXPECT_EQ(run("return PremiumAdvisor:getInfo_MiningRation(1) == "
                  "StarBaseHelper:getPremiumAdvisor():getInfo_MiningRation(1), "
                  "CorporationInfo:getInfo_warRewardType(), CorporationInfo:getInfo_warGroupSize('nowhere')"),
              "true,crystals,0");
    EXPECT_EQ(asserts.take(), Strings{"groupAttr.isValid()"}) << "the unknown place group";

    // The cooldown is checked before the battle begins; from here on the attack is in battle, with
    // unit 0 dropped for the move.
    attack.setStatus(gameAPI::AttackInfo::sGoingToBattle);
    ASSERT_TRUE(attack.startBattle());
    takeActions();
    ASSERT_EQ(run("return StarBaseHelper:spawnUnit(0, {x = 3, y = 4})"), "0");
    // The position is a native object handed to Lua as a global under its class name. It is
    // declared in the test's body, so it outlives both chunks that pass it.
    GamePosition position;
    position.setPosition(Vec2(5, 6));
    luaPushObject(L, &position, "luaL_GamePosition");
    lua_setglobal(L, "position");
    // Capture starts just before the call, so an empty log speaks for this call's arguments alone,
    // the nil path included.
    logCapture.start();
    EXPECT_EQ(run("return a:unitMove(0, position, nil, 0, 0.25)"), "true");
    EXPECT_EQ(logCapture.take(), "") << "every argument is of its kind";
    // The record ends with x, y (f32), the seconds in thousandths (i16) and the point count (u16).
    const uint8_t* end = attack.getAttackLog().getData() + attack.getAttackLog().getWrittenSize();
    // The count starts at 1 and the others at 0, each unlike its expected value, so a match can
    // only come from the record's bytes.
    float x = 0, y = 0;
    int16_t thousandths = 0;
    uint16_t count = 1;
    // The fields take 4 + 4 + 2 + 2 = 12 bytes, hence the offsets 12, 8, 4 and 2 back from the
    // end. They are copied with memcpy because the log's bytes need not be aligned for a float.
    std::memcpy(&x, end - 12, 4);
    std::memcpy(&y, end - 8, 4);
    std::memcpy(&thousandths, end - 4, 2);
    std::memcpy(&count, end - 2, 2);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, 6.0f);
    // The 0.25 seconds passed to unitMove are stored as 0.25 * 1000 = 250.
    EXPECT_EQ(thousandths, 250);
    EXPECT_EQ(count, 0);
    // A path and its point count must come together: nil with 0 was accepted above, while nil with
    // 2 is refused and raises the assert.
    EXPECT_EQ(run("return a:unitMove(0, position, nil, 2, 0.25)"), "false") << "points counted without a path";
    EXPECT_EQ(asserts.take(), Strings{"(path && pathLen > 0) || (!path && pathLen == 0)"});
}

TEST_F(AttackerRowsTest, ABadDecorationTypeCountsMinusOne) {
    load(builder::answerForMode(gameAPI::modeOwn));
    takeActions();
    // Type 28 lies past the table, and -1 fails the same "less than" check, which it can do only
    // as an unsigned value. Type 0 is valid and has no decorations here, so its 0 stays distinct
    // from the -1 of a bad type.
    EXPECT_EQ(run("return StarBaseHelper:getDecorationsCount(28), StarBaseHelper:getDecorationsCount(-1), "
                  "StarBaseHelper:getDecorationsCount(0)"),
              "-1,-1,0");
    EXPECT_EQ(asserts.take(), (Strings{"decorationType < Decoration::numDecorationTypes",
                                       "decorationType < Decoration::numDecorationTypes"}));
}

// A number reaches the model cut to its type (an int stops at its bounds, NaN is 0) without a warning; only a value
// that is no number warns. The model checks its own bounds, and what it computes from the number stays in range.
TEST_F(AttackerRowsTest, NumbersReachTheModelCutToTheirTypeAndTheModelChecksThem) {
    load(builder::answerForMode(gameAPI::modeOwn));
    takeActions();
    struct Case {
        const char* call;
        const char* sameAs;  // the call whose answer it gives ("" for none)
        // Says whether the log must hold a type warning; a row with false fails if one appears.
        bool warns;
        Strings asserted;
    };
    // For example, 2^31 is one above the largest int and becomes 2147483647, just as 1/0 does,
    // while -1/0 stops at the lower bound. The production time row hands small and extreme values
    // back unchanged, which makes the cut visible; setLanguage shows it through the model's
    // assert.
    const Case cases[] = {
        {"StarBaseHelper:setLanguage(-1)", "false", false, {"language < numLanguages"}},
        {"StarBaseHelper:setLanguage(16)", "false", false, {"language < numLanguages"}},
        {"StarBaseHelper:setLanguage(2^31)", "false", false, {"language < numLanguages"}},
        {"StarBaseHelper:setLanguage(-1/0)", "false", false, {"language < numLanguages"}},
        {"StarBaseHelper:setLanguage(0/0)", "StarBaseHelper:setLanguage(0)", false, {}},
        {"StarBaseHelper:setLanguage(true)", "StarBaseHelper:setLanguage(0)", true, {}},
        {"StarBaseHelper:convertToUnitsProductionTimeWithCommandCenter(2^31 - 1)", "2^31 - 1", false, {}},
        {"StarBaseHelper:convertToUnitsProductionTimeWithCommandCenter(-2^31)", "-2^31", false, {}},
        {"StarBaseHelper:convertToUnitsProductionTimeWithCommandCenter(2^31)", "2^31 - 1", false, {}},
        {"StarBaseHelper:convertToUnitsProductionTimeWithCommandCenter(1/0)", "2^31 - 1", false, {}},
        // A surface type outside the table buys no surface, the first one least.
        {"StarBaseHelper:getSurfacesPtr():purchase(-1)", "", false, {"surfaceType < numSurfaces", "can"}},
        {"StarBaseHelper:getSurfacesPtr():purchase(Surfaces.numSurfaces)", "", false,
         {"surfaceType < numSurfaces", "can"}},
        {"StarBaseHelper:getSurfacesPtr():purchase(2^31)", "", false, {"surfaceType < numSurfaces", "can"}},
    };
    // Remembered before the calls so that the end of the test can prove that no refused purchase
    // took crystals.
    const int32_t crystals = gameAPI::profile::getStarBase()->getCrystals();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.call);
        // The reference call runs before capture starts, so its log lines are not counted. Its
        // asserts would be taken together with the tested call's, so a reference has to be a call
        // that raises none.
        const std::string expected = run(std::string("return ") + c.sameAs);
        logCapture.start();
        // Each call on a line of its own: a warning repeated at one place is counted rather than logged.
        EXPECT_EQ(run(std::string(i, '\n') + "return " + c.call), expected);
        const std::string log = logCapture.take();
        // Compares both ways: a missing warning fails the row as much as an unexpected one.
        EXPECT_EQ(log.find("function must return a") != std::string::npos, c.warns) << log;
        EXPECT_EQ(asserts.take(), c.asserted);
    }
    EXPECT_EQ(gameAPI::profile::getStarBase()->getCrystals(), crystals);
    takeActions();
}

// Passes one wrong argument per call and looks for the binding's complaint in the log. The calls'
// answers are not looked at.
TEST_F(AttackerRowsTest, ArgumentsComplainAsTheBindingSays) {
    load(builder::answerForMode(gameAPI::modeOwn));
    takeActions();
    struct Case {
        const char* call;
        std::vector<std::string> lines;  // in order
    };
    const std::string number = "function must return a number, actual return type is [boolean]";
    // The index counts the Lua stack: with a colon call the table itself is 1, the unit type 0 is
    // 2, and the 5 standing where a base object belongs is 3.
    const std::string userdata = "function must return a userdata [number], index: 3";
    // Follows the userdata complaint in the same call, so the rows with a bad base argument expect
    // both lines, in this order.
    const std::string noContainer = "LuaPtrContainer is NULL";
    const Case cases[] = {
        {"StarBaseHelper:getModuleCoefForUnit(0, true)", {number}},
        {"StarBaseHelper:getModuleValueForHero(true, 0)", {number}},
        {"StarBaseHelper:getHeroByType(true)", {number}},
        {"StarBaseHelper:setLanguage(true)", {number}},
        {"StarBaseHelper:getTechProductionTimeForCrystalsCost(true, 1)", {number}},
        {"BaseUnitResearch:getUnitCurrentLevel(0, 5)", {userdata, noContainer}},
        {"Academy:getUnitCurrentLevel(0, 5)", {userdata, noContainer}},
        {"MachineShop:getUnitCurrentLevel(0, 5)", {userdata, noContainer}},
        {"HeavyVehicleFactory:getUnitCurrentLevel(true, StarBaseHelper:getStarBase())", {number}},
        // Rows bound to model methods that take the enumeration as a plain number (the class table reads the
        // arguments, then answers nil for want of an object), and own rows of the classes.
        {"StarPort:hasUnitInStore(true, 1)", {number}},
        {"StarPort:getStoredUnitIndex(true)", {number}},
        {"TechCenter:canTechUpgrade(true)", {number}},
        {"TechCenter:addTechToStore(true, 1)", {number}},
        {"TitanStorage:getResource(true)", {number}},
        {"BaseTotem:getInfo_actionValue(true, 1)", {number}},
        {"getUnitTypeName(true)", {number}},
        {"getTechTypeName(true)", {number}},
    };
    for (const Case& c : cases) {
        logCapture.start();
        run(std::string("return ") + c.call);
        const std::string log = logCapture.take();
        // Each search starts where the previous line was found, which enforces the order. Once a
        // line is missing the position is npos, and every later line of that case is reported as
        // lacking too.
        size_t at = 0;
        for (const std::string& line : c.lines) {
            at = log.find(line, at);
            EXPECT_NE(at, std::string::npos) << c.call << " lacks '" << line << "' in order:\n" << log;
        }
        // An enumeration has to be called a number and a base argument a userdata, so the names
        // int and StarBase must not turn up in these complaints.
        EXPECT_EQ(log.find("must return a int"), std::string::npos) << c.call << ":\n" << log;
        EXPECT_EQ(log.find("must return a StarBase"), std::string::npos) << c.call << ":\n" << log;
        // The bad arguments may trip the model's own checks as well. Those asserts are dropped
        // here, since this test judges the log only.
        asserts.take();
    }
}

// Every row with arguments of the helper's base, economy and tools tables and of RevengeHelper, its arguments'
// kinds in order: i int, u uint, e enumeration, s string, v Vec2, b bool. Each argument gets a value of a wrong
// type, and the complaints name the kinds, in order, and nothing else.
TEST_F(AttackerRowsTest, EveryRowComplainsWithItsArgumentsKinds) {
    load(builder::answerForMode(gameAPI::modeOwn));
    takeActions();
    struct Row {
        // A name without a colon belongs to StarBaseHelper; a name with one brings its own table
        // and is called as written.
        const char* method;
        const char* kinds;
    };
    // One letter stands for one argument, in call order. "ieii", for example, makes a call with
    // four times true and expects complaints about an int, a number, an int and an int. A new row
    // with arguments needs its letters in the order in which the binding reads them.
    const Row rows[] = {
        {"getHeroByID", "i"}, {"getHeroByType", "e"}, {"createBuilding", "ev"}, {"createGarbage", "ev"},
        {"createDecoration", "ev"}, {"tutor_createDecoration", "ev"}, {"getBuildingsCount", "e"},
        {"getDecorationsCount", "e"}, {"getGarbageByIndex", "i"}, {"getBuildingNum", "e"},
        {"getBuildingAtIndex", "ei"}, {"getStarportAtIndex", "i"}, {"isMissionPlayed", "i"},
        {"getMissionNumStars", "i"}, {"setLanguage", "e"}, {"getBuilding", "i"}, {"getSpecialOffersPtr", "e"},
        {"getModuleCoefForUnit", "ee"}, {"getModuleValueForUnit", "ee"}, {"getModuleCoefForHero", "ee"},
        {"getModuleValueForHero", "ee"}, {"getModuleCoefForBuilding", "ee"}, {"getModuleLevelForBuilding", "e"},
        {"getModuleTierForBuilding", "e"}, {"ignorePlayerInChat", "s"}, {"blamePlayerInChat", "s"},
        {"getIgnoredPlayerInChat", "i"}, {"hudAnalytics", "ss"}, {"getResourceCapacity", "e"},
        {"getResource", "e"}, {"addResource", "ei"}, {"getNumCrystalsForFinishProcess", "i"},
        {"convertToUnitsProductionTimeWithCommandCenter", "i"}, {"addCrystals", "is"}, {"addAntimatter", "i"},
        {"getAdditionalDroneEndTimestamp", "i"}, {"getShieldReloadTime", "e"}, {"getShieldRemainedTimeByType", "e"},
        {"canPurchase", "e"}, {"purchase", "e"}, {"getTypeName", "e"}, {"getBuildingUpgradeCost", "ei"},
        {"getBuildingUpgradeTime", "ei"}, {"getUnitProductionTimeForCrystalsCost", "ei"},
        {"getUnitProductionTime", "ei"}, {"getTechProductionTimeForCrystalsCost", "ei"},
        {"getTechProductionTime", "ei"}, {"getUnitResearchCost", "ei"}, {"getUnitResearchTime", "ei"},
        {"getTechResearchCost", "ei"}, {"getTechResearchTime", "ei"}, {"getStarPortShipUpgradeTime", "i"},
        {"canBuyResource", "ei"}, {"getCrystalCost", "ei"}, {"buyResource", "ei"},
        {"dev_confAttackRemoveGroup", "i"}, {"dev_confUnitsGetCount", "ie"}, {"dev_confUnitsGetLevel", "ie"},
        {"dev_confUnitsSetup", "ieii"}, {"dev_confTechsGetCount", "ie"}, {"dev_confTechsGetLevel", "ie"},
        {"dev_confTechsSetup", "ieii"}, {"editorRemove", "bi"}, {"editorGetPosition", "bi"},
        {"editorGetGroupSize", "e"}, {"editorGetGroupBuilding", "ei"}, {"editorBuild", "bi"},
        {"RevengeHelper:getAvaibleTrophies", "u"}, {"RevengeHelper:updateCurrentResult", "u"},
        {"RevengeHelper:saveCurrentMatchLogID", "s"},
    };
    // Cuts each complaint out of the log, from its fixed beginning to the end of the line, in the
    // order logged. Other log lines are passed over, so they do not disturb the comparison.
    const auto complaints = [](const std::string& log) {
        const std::string head = "function must return a ";
        Strings found;
        for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1))
            found.push_back(log.substr(at, log.find('\n', at) - at));
        return found;
    };
    for (const Row& row : rows) {
        std::string call = std::strchr(row.method, ':') ? row.method : std::string("StarBaseHelper:") + row.method;
        call += "(";
        Strings expected;
        for (const char* kind = row.kinds; *kind; ++kind) {
            if (kind != row.kinds) call += ", ";
            // A boolean gets 0 because true would be right for it; every other kind gets true,
            // which none of them accepts.
            const bool isBool = *kind == 'b';
            call += isBool ? "0" : "true";
            // An enumeration is reported as "number" and a plain int as "int", which is why the
            // two have separate letters. A letter not listed here falls through to "boolean" but
            // is still passed true, so a new kind needs its own branch.
            const char* name = *kind == 'i'   ? "int"
                               : *kind == 'u' ? "uint"
                               : *kind == 'e' ? "number"
                               : *kind == 's' ? "const char*"
                               : *kind == 'v' ? "vec2"
                                              : "boolean";
            // The second half names the type actually passed. For 'v' the line is "function must
            // return a vec2, actual return type is [boolean]", and for 'b' the type in brackets is
            // number.
            expected.push_back(std::string("function must return a ") + name + ", actual return type is [" +
                               (isBool ? "number" : "boolean") + "]");
        }
        call += ")";
        logCapture.start();
        // With position 0, rfind only tests whether the answer begins with "error: ". The call
        // itself has to get through with its wrong arguments; complaining is the log's part.
        EXPECT_EQ(run(call).rfind("error: ", 0), std::string::npos) << call;
        // The lists must be equal, so a missing, extra or misplaced complaint each fails the row.
        EXPECT_EQ(complaints(logCapture.take()), expected) << call;
        asserts.take();
    }
}

}  // namespace
}  // namespace base_script_test
