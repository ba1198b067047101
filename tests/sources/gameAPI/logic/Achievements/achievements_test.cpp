// Achievements: which entries the rules keep, the percent against the next star, claims and what they pay and
// send, the configuration readers, the script rows, and claims whose grant's call ends the base or claims again.

#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameAPI/logic/Achievements/Achievements.h"
#include "tests/sources/gameAPI/logic/claim_ending_rig.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/support/model_scripts/model_interface.h"

namespace star_base_test {
namespace {

using gameAPI::Achievements;
using Strings = std::vector<std::string>;

// Three stars for "walls", two for "battles" and four for "hq" (a fourth star is never claimable).
constexpr const char* kRules =
    "<key>walls</key><array>"
    "<dict><key>target</key><integer>100</integer><key>crystals</key><integer>5</integer>"
    "<key>exp</key><integer>20</integer></dict>"
    "<dict><key>target</key><integer>120</integer><key>crystals</key><integer>7</integer>"
    "<key>exp</key><integer>30</integer></dict>"
    "<dict><key>target</key><integer>2000000000</integer><key>crystals</key><integer>9</integer>"
    "<key>exp</key><integer>40</integer></dict></array>"
    "<key>battles</key><array>"
    "<dict><key>target</key><integer>300</integer><key>crystals</key><integer>1</integer></dict>"
    "<dict><key>target</key><integer>0</integer><key>crystals</key><integer>1</integer>"
    "<key>exp</key><integer>1</integer></dict></array>"
    "<key>hq</key><array><dict><key>target</key><integer>1</integer></dict>"
    "<dict><key>target</key><integer>1</integer></dict><dict><key>target</key><integer>1</integer></dict>"
    "<dict><key>target</key><integer>1</integer><key>crystals</key><integer>1</integer>"
    "<key>exp</key><integer>1</integer></dict></array>";

// Each test starts with kRules in place as the achievements document. The helpers then build a
// profile answer by hand, so a test chooses which stars and progress meet the rules above.
class AchievementsTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        // The rules go in before a base is loaded, because loading compares the answer's entries
        // with them.
        setDocument(ctAchievements, kRules);
    }
    // Entries are appended, so the order of the calls sets the order of the indexes, counted over
    // the names the rules know.
    static void add(ProfileData& answer, const std::string& name, uint32_t stars, uint32_t progress) {
        auto* achievement = answer.add_achievements();
        achievement->set_name(name);
        achievement->set_stars(stars);
        achievement->set_progress(progress);
    }
    // Loads four entries, of which "unknown_key" has no rules and is dropped. The ones behind it
    // move up: "walls" is index 0, "battles" 1 and "hq" 2.
    StarBase* base(int32_t mode) {
        ProfileData answer = builder::answerForMode(mode);
        add(answer, "walls", 0, 150);
        add(answer, "unknown_key", 0, 150);
        add(answer, "battles", 0, 40);
        add(answer, "hq", 3, 10);
        return load(answer);
    }
};

// The percent is progress against the target of the star at index getNumStars, cut to a whole
// number and capped at 100. "walls" has 150 of 100 and shows 100; "battles" has 40 of 300, 13.3,
// and shows 13.
TEST_F(AchievementsTest, EntriesThatTheRulesKnowAreMeasuredAgainstTheNextStar) {
    Achievements& achievements = base(gameAPI::modeOwn)->getAchievements();
    ASSERT_EQ(achievements.getNum(), 3);
    EXPECT_STREQ(achievements.getName(1), "battles");
    struct Case {
        int32_t index;
        int32_t percent;
        bool claimable;
    };
    // The fourth star of "hq" is measured, yet three stars are the most a player claims.
    for (const Case& c : {Case{0, 100, true}, Case{1, 13, false}, Case{2, 100, false}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(achievements.getCompletePercent(c.index), c.percent);
        EXPECT_EQ(achievements.canClaimReward(c.index), c.claimable);
    }
    // Outside the list: the zero values and the list's assertion.
    EXPECT_STREQ(achievements.getName(3), "");
    // A negative index raises the same condition as one past the end, so that one check has to
    // reject both. Name and progress raise one assertion apiece.
    EXPECT_EQ(achievements.getProgress(-1), 0);
    EXPECT_EQ(asserts.take(), Strings({"index < mNumInfos", "index < mNumInfos"}));
}

// Claims two stars in a row from one progress value, then tries a third that is out of reach. It
// follows the crystals, the star count, the percent and the actions sent.
TEST_F(AchievementsTest, AClaimPaysTheStarAndTellsTheServer) {
    StarBase* own = base(gameAPI::modeOwn);
    Achievements& achievements = own->getAchievements();
    // Empties the recorded actions, so that the list read at the end holds the claims of this test
    // alone.
    takeActions();
    const int32_t crystals = own->getCrystals();
    ASSERT_TRUE(achievements.claimReward(0));
    EXPECT_EQ(own->getCrystals(), crystals + 5);
    EXPECT_EQ(achievements.getNumStars(0), 1);
    // A claim does not use up progress: the 150 stays and is measured again, now against the
    // second star's 120.
    EXPECT_EQ(achievements.getProgress(0), 150);
    // The same progress already passes the second star's target; the third is far away.
    EXPECT_EQ(achievements.getCompletePercent(0), 100);
    ASSERT_TRUE(achievements.claimReward(0));
    // The second star adds 7 to the first star's 5, which makes 12 over the starting balance.
    EXPECT_EQ(own->getCrystals(), crystals + 12);
    // With two stars the target is 2,000,000,000, and 150 of that is far below one percent, so the
    // result is cut to 0.
    EXPECT_EQ(achievements.getCompletePercent(0), 0);
    // A refused claim returns false and raises one assertion. The two good claims before it raised
    // none, or they would be in this list too.
    EXPECT_FALSE(achievements.claimReward(0));
    EXPECT_EQ(asserts.take(), Strings({"canClaim"}));
    const std::vector<SentAction> actions = takeActions();
    // Two names for three calls: the refused claim sent no action.
    ASSERT_EQ(actionNames(actions), Strings({"achievement_claim_reward", "achievement_claim_reward"}));
    EXPECT_EQ(actions[0].args[0].name(), "achievement_key");
    EXPECT_EQ(actions[0].args[0].string_value(), "walls");
}

// Guards the arithmetic for large values. 1,500,000,000 x 100 does not fit in 32 bits, so the
// product needs a wider type to give 75 against the target of 2,000,000,000.
TEST_F(AchievementsTest, APercentOfLargeNumbersIsExactAndAGuestCannotClaim) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    add(answer, "walls", 2, 1500000000);
    // This second entry has the same name and is kept as an entry of its own at index 1. Its
    // progress is above 2,147,483,647, so passing it through a signed 32-bit value would turn it
    // negative.
    add(answer, "walls", 2, 4000000000u);
    Achievements& achievements = load(answer)->getAchievements();
    EXPECT_EQ(achievements.getCompletePercent(0), 75);
    EXPECT_EQ(achievements.getCompletePercent(1), 100);
    EXPECT_EQ(achievements.getProgress(1), 4000000000);
    // The own base is released before the guest base is loaded; the reference taken from it above
    // must not be used from here on.
    gameAPI::profile::releaseStarBase();

    // A guest's base shows the same list and percents as the owner's, but a star at 100 percent
    // stays unclaimable there, and a claim is refused with the assertion.
    Achievements& guest = base(gameAPI::modeGuest)->getAchievements();
    EXPECT_EQ(guest.getNum(), 3);
    EXPECT_EQ(guest.getCompletePercent(0), 100);
    EXPECT_FALSE(guest.canClaimReward(0));
    EXPECT_FALSE(guest.claimReward(0));
    EXPECT_EQ(asserts.take(), Strings({"canClaim"}));
}

// The three readers look a value up by achievement name and star index without a loaded base. The
// raised texts show how far a lookup got.
TEST_F(AchievementsTest, TheRulesAreReadByKeyAndStar) {
    struct Case {
        const char* name;
        int32_t star;
        int32_t target, crystals, exp;
        Strings raised;
    };
    // A missing value reads as 0 and raises one assertion per reader, hence three for an unknown
    // star or name. An empty name or a negative star is stopped by the argument check, which has a
    // text of its own.
    const std::vector<Case> cases = {
        {"walls", 1, 120, 7, 30, {}},
        {"battles", 0, 300, 1, 0, {"attr.isValid()"}},  // no "exp" in that star
        {"walls", 3, 0, 0, 0, {"attr.isValid()", "attr.isValid()", "attr.isValid()"}},
        {"nothing", 0, 0, 0, 0, {"attr.isValid()", "attr.isValid()", "attr.isValid()"}},
        {"", 0, 0, 0, 0, Strings(3, "name && *name && forStar >= 0")},
        {"walls", -1, 0, 0, 0, Strings(3, "name && *name && forStar >= 0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.star));
        EXPECT_EQ(Achievements::getInfo_target(c.name, c.star), c.target);
        EXPECT_EQ(Achievements::getInfo_crystals(c.name, c.star), c.crystals);
        EXPECT_EQ(Achievements::getInfo_exp(c.name, c.star), c.exp);
        // Taking the list in each round keeps one case's assertions out of the next.
        EXPECT_EQ(asserts.take(), c.raised);
    }
}

// Runs the same reads and one claim from a script, to show that the helper's methods are
// registered and reach the loaded base.
TEST_F(AchievementsTest, ScriptsReadAndClaimThroughTheHelper) {
    // The classes are registered before the handler is made, the order the other script tests here
    // use as well.
    support::registerModelInterface();
    ScriptHandler handler;
    // The returned pointer is not needed: the scripts reach the base through AchievementsHelper,
    // which is given no base by the script.
    base(gameAPI::modeOwn);
    lua_State* L = luaZev::getLuaState();
    const char* code =
        "assert(AchievementsHelper:getNum() == 3)\n"
        "assert(AchievementsHelper:getName(0) == 'walls' and AchievementsHelper:getProgress(0) == 150)\n"
        "assert(AchievementsHelper:getCompletePercent(1) == 13)\n"
        "assert(AchievementsHelper:canClaimReward(0) and AchievementsHelper:claimReward(0))\n"
        "assert(AchievementsHelper:getNumStars(0) == 1)\n"
        "assert(AchievementsHelper:getInfo_target('walls', 2) == 2000000000)\n"
        "assert(AchievementsHelper:getInfo_exp('walls', 0) == 20 and AchievementsHelper:getInfo_crystals('hq', 3) == 1)\n";
    // A failed script assert makes luaL_dostring return non-zero and leaves its message on top of
    // the stack, where it is read for the report.
    ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    EXPECT_EQ(actionNames(takeActions()), Strings({"achievement_claim_reward"}));
}

}  // namespace
}  // namespace star_base_test

namespace claim_ending_test {
namespace {

using AchievementsEndingTest = ClaimEndingTest;

// "walls" past its first two stars' targets: 5 crystals and 20 experience, then 7 and 30.
void walls(builder::ProfileData& answer) {
    // This fixture is not AchievementsTest, whose SetUp installs the rules, so the function that
    // fills the answer installs them.
    star_base_test::setDocument(ctAchievements, star_base_test::kRules);
    auto* achievement = answer.add_achievements();
    achievement->set_name("walls");
    achievement->set_stars(0);
    achievement->set_progress(150);
}

// A claim gives crystals first, and the scripts' onCrystalsChange call runs inside it. If that
// call ends the base, the experience and the action must not follow. Targets that leave the base
// alive check the full claim.
TEST_F(AchievementsEndingTest, AClaimWhoseBaseEndsAtItsCrystalsGivesAndSendsNothingMore) {
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        StarBase* base = enterEndingAt("onCrystalsChange", target, walls);
        ASSERT_NE(base, nullptr);
        // Read before the claim, because the call that may end the base happens inside
        // claimReward.
        const int32_t exp = base->getExp();
        // The claim reports success in both cases, since the crystals were given before the base
        // ended.
        EXPECT_TRUE(base->getAchievements().claimReward(0));
        const bool ended = endsTheBase(target);
        EXPECT_EQ(base->getExp(), exp + (ended ? 0 : 20)) << "read before the sweep";
        EXPECT_EQ(has(sentAfterClaim(), "achievement_claim_reward"), !ended);
        EXPECT_TRUE(asserts.take().empty());
        // The next target needs a base of its own, so this round's bases are left first.
        leaveBases();
    }
}

// The script claims again while the first claim is still giving its crystals. The star count
// therefore has to rise before the crystals are given; otherwise the inner claim would pay the
// first star again, 5 + 5 instead of 5 + 7.
TEST_F(AchievementsEndingTest, AClaimTheScriptsRepeatFromItsCrystalsCallPaysEachStarOnce) {
    StarBase* base = enterFresh(walls);
    ASSERT_NE(base, nullptr);
    // The script runs at the first crystals call alone, so the inner claim's own crystals do not
    // start a third claim.
    runOnceAt("onCrystalsChange", "assert(AchievementsHelper:claimReward(0))");
    const int32_t crystals = base->getCrystals();
    EXPECT_TRUE(base->getAchievements().claimReward(0));
    EXPECT_EQ(base->getAchievements().getNumStars(0), 2);
    EXPECT_EQ(base->getCrystals(), crystals + 5 + 7) << "the first star, then the second";
    const Strings sent = sentAfterClaim();
    // The outer claim still sends its action after the inner one has finished, so both stars reach
    // the server.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "achievement_claim_reward"), 2);
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
}  // namespace claim_ending_test
