// The corporation record: loading, bonus rows, the scripts' setters and notifications, war reward tables and the
// corporation-crystal packs.

#include <gmock/gmock.h>
#include <lua.hpp>

#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfoScriptExport.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/script_object_rig.h"
#include "tests/support/export_reference.h"

namespace star_base_test {
namespace {

using gameAPI::CorporationInfo;
using Strings = std::vector<std::string>;

// Loads bases with a corporation record and small made-up tables, and calls the record's methods
// from C++ or from script text.
class CorporationInfoTest : public ScriptObjectTest {
protected:
    void SetUp() override {
        ScriptObjectTest::SetUp();
        std::string levels;
        // One row for each level from 0 to 5, so a row's index is its level. Level 2 breaks the
        // pattern with -50 percent, which shows how defence and attack treat a negative bonus.
        for (int32_t level = 0; level <= 5; ++level)
            levels += "<dict><key>builds_defense</key><integer>" + std::to_string(level == 2 ? -50 : 10 * level) +
                      "</integer><key>builds_attack</key><integer>" + std::to_string(level == 2 ? -50 : 5 * level) +
                      "</integer><key>titan_mining</key><integer>20</integer><key>energy_mininig</key>"
                      "<integer>30</integer><key>add_capacity</key><integer>" +
                      std::to_string(level * 5) + "</integer></dict>";
        setArrayDocument(ctCorporationBonuses, levels);
        // Two war groups with base rewards 150 and 300, a place of 33 percent and one of -1, and
        // two packs priced 300 and 100. The tests below work their numbers out from these.
        setDocument(ctCorporations,
                    "<key>war_group_reward</key><array><integer>150</integer><integer>300</integer></array>"
                    "<key>war_group_antimatter_reward</key><array><integer>7</integer></array>"
                    "<key>war_group_place_group</key><dict>"
                    "<key>first</key><dict><key>reward_percent</key><integer>33</integer>"
                    "<key>size</key><integer>3</integer></dict>"
                    "<key>last</key><dict><key>reward_percent</key><integer>-1</integer></dict></dict>"
                    "<key>corp_crystals_pack</key><dict>"
                    "<key>big</key><dict><key>crystals_cost</key><integer>300</integer>"
                    "<key>corp_crystals</key><integer>50</integer><key>corp_crystals_free</key><integer>5</integer>"
                    "</dict><key>small</key><dict><key>crystals_cost</key><integer>100</integer>"
                    "<key>corp_crystals</key><integer>10</integer><key>corp_crystals_free</key><integer>0</integer>"
                    "</dict></dict>");
    }

    // Loads a base whose corporation has the given level, by default the player's own base, and
    // drops the actions recorded so far.
    StarBase* loadMember(uint32_t level, int32_t mode = gameAPI::modeOwn) {
        ProfileData answer = builder::answerForMode(mode);
        auto* corporation = answer.mutable_corporation_info();
        corporation->set_corporation_id("C-7");
        // The length 10 is needed to get the zero byte and "junk" into the string, as a plain
        // literal would end at "Orion". Reading the name back has to give just "Orion".
        corporation->set_name(std::string("Orion\0junk", 10));
        corporation->set_level(level);
        corporation->set_trophies(12);
        corporation->set_player_position("officer");
        StarBase* base = load(answer);
        takeActions();
        return base;
    }

    // Hands the base's record to the script under the name corp and returns the chunk's result as
    // text, which is why numbers and booleans are compared as strings below.
    static std::string run(StarBase* base, const char* chunk) {
        return runWith(&base->getCorporationInfo(), "luaL_CorporationInfo", "corp", chunk);
    }
};

// Scripts call these methods by name, so adding, renaming or dropping a registered method has to
// be matched in the reference list.
TEST_F(CorporationInfoTest, ClassesRegisterTheReferenceNames) {
    EXPECT_EQ(support::registeredMethods<CorporationInfo>(), support::referenceNames("CorporationInfo"));
    EXPECT_EQ(support::registeredMethods<CorporationCrystalsShop>(),
              support::referenceNames("CorporationCrystalsShop"));
}

TEST_F(CorporationInfoTest, BonusRowsOfTheLoadedAndTheCurrentLevel) {
    struct Case {
        uint32_t loaded;
        float defence;
        double attack;
        float titan, energy;
        int32_t capacity;
    };
    const Case cases[] = {
        {0, 1.1f, 1.05, 1.2f, 1.3f, 5},  // level 0 loads as 1
        {2, 1.0f, 0.5, 1.2f, 1.3f, 10},  // -50 %: defence stays 1, attack halves
        {4, 1.4f, 1.2, 1.2f, 1.3f, 20},
    };
    for (const Case& c : cases) {
        const CorporationInfo& corporation = loadMember(c.loaded)->getCorporationInfo();
        // The answer's level 0 is raised to 1, so that case reads row 1 and not row 0 with its
        // zeros.
        EXPECT_EQ(corporation.getLevel(), std::max<uint32_t>(c.loaded, 1));
        // Defence is compared as a float since its value has single precision; the attack factor
        // below is held to double precision.
        EXPECT_FLOAT_EQ(static_cast<float>(corporation.getBuildingsDefenseCoef()), c.defence) << c.loaded;
        EXPECT_DOUBLE_EQ(corporation.getBuildingsAttackCoef(), c.attack) << c.loaded;
        EXPECT_FLOAT_EQ(corporation.getTitanMiningCoef(), c.titan);
        EXPECT_FLOAT_EQ(corporation.getEnergyMiningCoef(), c.energy);
        EXPECT_EQ(corporation.getPlayerCapacityBonus(), c.capacity);
    }
    // Loads at level 2 and moves to 5 to tell the two kinds of value apart. The capacity follows
    // the new level, 5 x 5 = 25, while the defence factor stays as loaded and does not become 1.5.
    StarBase* base = loadMember(2);
    base->getCorporationInfo().setLevel(5);
    EXPECT_EQ(base->getCorporationInfo().getPlayerCapacityBonus(), 25) << "the current level's row";
    EXPECT_DOUBLE_EQ(base->getCorporationInfo().getBuildingsDefenseCoef(), 1.0) << "the loaded level's row";
    // The setter has the same lower bound as loading: 0 becomes 1.
    base->getCorporationInfo().setLevel(0);
    EXPECT_EQ(base->getCorporationInfo().getLevel(), 1u);

    // No corporation is set in this answer, so the factors are neutral and the capacity bonus is
    // 0, not the 5 of level 1.
    StarBase* alone = load(builder::answerForMode(gameAPI::modeOwn));
    EXPECT_EQ(alone->getCorporationInfo().getTitanMiningCoef(), 1.0f);
    EXPECT_EQ(alone->getCorporationInfo().getPlayerCapacityBonus(), 0);
    // Covers the whole test: neither the negative percents nor the missing corporation may raise
    // an assertion.
    EXPECT_TRUE(asserts.take().empty());
}

// 225 x 1.04 is 234 in double precision. The nearest float to 1.04 is slightly smaller, the
// product falls just under 234, and cutting it gives 233. Widening the factor's type would change
// the building's health by one point.
TEST_F(CorporationInfoTest, TheDefenceCoefficientIsSinglePrecision) {
    setArrayDocument(ctCorporationBonuses, "<dict><key>builds_defense</key><integer>0</integer></dict>"
                                           "<dict><key>builds_defense</key><integer>4</integer></dict>");
    setLevelValue(ctBuildings, "gattling_tower", 1, "health", 225);
    // The health reader below takes no base, so the bonus comes from the base loaded here.
    loadMember(1);
    EXPECT_EQ(Building::getInfo_healthWithBonuses(Building::btGattlingTower, 1), 233) << "225 x 1.04f";
    EXPECT_TRUE(asserts.take().empty());
}

// Runs the setters in sequence on one base and checks three results after each call: the balance,
// what the scripts hear and what is asserted.
TEST_F(CorporationInfoTest, ScriptsChangeTheRecordAndTheScriptsAreTold) {
    ScriptHandler handler;
    StarBase* base = loadMember(1);
    // The listener is attached once the base is loaded, so the calls heard below come from the
    // setters.
    base->setListener(handler.makeListener());
    EXPECT_EQ(run(base, "return corp:getName() .. '/' .. corp:getId() .. '/' .. corp:getPlayerPosition()"),
              "Orion/C-7/officer");
    struct Case {
        const char* call;
        int32_t crystals;
        Strings heard;
        Strings asserted;
    };
    // The order matters, because each case starts from the balance the previous one left: 100,
    // then 70. Taking 80 from 70 would give -10, so the balance stays, yet the scripts still hear
    // 70. An amount of 0 or a negative total is refused without a call.
    const Case cases[] = {
        {"corp:setCorporationCrystals(100)", 100, {"onCorporationCrystalsChanged 100"}, {}},
        {"corp:addCorporationCrystals(-30)", 70, {"onCorporationCrystalsChanged 70"}, {}},
        {"corp:addCorporationCrystals(-80)", 70, {"onCorporationCrystalsChanged 70"},
         {"(mCorporationCrystals - crystals) >= 0"}},
        {"corp:addCorporationCrystals(0)", 70, {}, {"crystals != 0"}},
        {"corp:setCorporationCrystals(-1)", 70, {}, {"crystals >= 0"}},
        {"corp:setExp(-1)", 70, {}, {"exp >= 0"}},
        {"corp:setExp(40)", 70, {"onCorporationExpChanged"}, {}},
        {"corp:setLevel(3)", 70, {"onCorporationLevelChanged"}, {}},
    };
    for (const Case& c : cases) {
        run(base, c.call);
        EXPECT_EQ(base->getCorporationInfo().getCorporationCrystals(), c.crystals) << c.call;
        EXPECT_EQ(handler.take(), c.heard) << c.call;
        EXPECT_EQ(asserts.take(), c.asserted) << c.call;
    }
    EXPECT_EQ(run(base, "corp:setId('') return corp:getId()"), "");
    // The time arrives as text. Leading blanks and a plus sign are accepted and reading stops at
    // the first character that is not a digit, so the result is 90 seconds after the server's
    // start time.
    const std::string troops = "corp:updateTimeToNextRequestTroopsFromString('  +" +
                               std::to_string(kServerStart + 90) +
                               "x') return corp:getTimeToNextRequestTroopsAvailable()";
    EXPECT_EQ(run(base, troops.c_str()), "90");
    // Text without a number leaves no waiting time, and the remaining time is 0 rather than
    // negative.
    EXPECT_EQ(run(base, "corp:updateTimeToNextRequestTroopsFromString('soon') "
                        "return corp:getTimeToNextRequestTroopsAvailable()"),
              "0");

    // On a guest's base both setters are stopped by the canChange check, one assertion each,
    // before they touch the balance.
    StarBase* guest = loadMember(1, gameAPI::modeGuest);
    run(guest, "corp:setCorporationCrystals(5) corp:addCorporationCrystals(5)");
    EXPECT_EQ(guest->getCorporationInfo().getCorporationCrystals(), 0) << "only the own base changes";
    EXPECT_EQ(asserts.take(), (Strings{"mStarbase->canChange()", "mStarbase->canChange()"}));
}

// The reward is the group's base times the place's percent, cut to a whole number: 150 x 33 / 100
// = 49.5 gives 49, and 300 gives 99.
TEST_F(CorporationInfoTest, WarRewardTables) {
    struct Case {
        int32_t group;
        const char* place;
        int32_t reward;
        Strings asserted;
    };
    // The -1 percent of "last" gives 0 without an assertion. Group 2 is past the two base rewards,
    // so the range check fails first and then the check on the base reward, which is left at 0.
    const Case cases[] = {
        {0, "first", 49, {}},
        {1, "first", 99, {}},
        {0, "last", 0, {}},
        {0, "", 0, {"forPlace && *forPlace"}},
        {2, "first", 0, {"warGroupIndex >= 0 && warGroupIndex < rewardsAttr.getNumElems()", "baseReward > 0"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CorporationInfo::getInfo_warGroupReward(c.group, c.place), c.reward) << c.group << c.place;
        EXPECT_EQ(asserts.take(), c.asserted) << c.group << c.place;
    }
    EXPECT_STREQ(CorporationInfo::getInfo_warRewardType(), "crystals");
    EXPECT_EQ(CorporationInfo::getInfo_warGroupSize("first"), 3);
    // An unknown place has the size 0.
    EXPECT_EQ(CorporationInfo::getInfo_warGroupSize("nowhere"), 0);
}

// Buys through the shop from a script with 350 crystals, enough for one pack of 300 but not for
// two.
TEST_F(CorporationInfoTest, ScriptsBuyACrystalPackOnce) {
    // This test has no ScriptHandler, so it creates the script state itself and destroys it after
    // the last chunk.
    luaZev::create(nullptr);
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    answer.mutable_player_info()->set_crystals(350);
    StarBase* base = load(answer);
    takeActions();
    EXPECT_EQ(run(base, "return CorporationCrystalsShop:getPacksCount() .. CorporationCrystalsShop:getPackName(0) .. "
                        "CorporationCrystalsShop:getPackFreeAmount('big')"),
              "2big5");
    // An unknown pack is refused, and the action list below shows that nothing was sent for it.
    EXPECT_EQ(run(base, "return CorporationCrystalsShop:buyPack('huge')"), "false");
    EXPECT_EQ(run(base, "return CorporationCrystalsShop:buyPack('big')"), "true");
    EXPECT_EQ(run(base, "return CorporationCrystalsShop:canBuyPack('big')"), "false") << "50 crystals left";
    EXPECT_EQ(base->getCrystals(), 50);
    // The balance grows by the pack's corp_crystals, 50; the 5 of corp_crystals_free are not added
    // on top.
    EXPECT_EQ(base->getCorporationInfo().getCorporationCrystals(), 50);
    const auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"buy_corp_crystals"});
    EXPECT_EQ(actions[0].args[0].name(), "pack_name");
    EXPECT_EQ(actions[0].args[0].string_value(), "big");
    EXPECT_EQ(run(base, "return CorporationCrystalsShop:getPackCost('huge')"), "0");
    // The assertions are taken once, here, so this list stands for all the script calls of the
    // test.
    EXPECT_EQ(asserts.take(), (Strings{"attr.isValid()", "packParams.isValid()"}));
    luaZev::destroy();
}

}  // namespace
}  // namespace star_base_test
