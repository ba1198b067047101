// Quests: the groups built from the profile and the "quests" document, the choice of each group's active quest,
// progress from the base, manual quests, claims and skips, the script classes without a star base, and claims and
// failures whose calls end the base or claim again.

#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/Quests/Quest.h"
#include "sources/gameAPI/logic/Quests/QuestList.h"
#include "sources/gameAPI/logic/Quests/QuestsScriptExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/units/units.h"
#include "tests/sources/gameAPI/logic/Quests/quest_rules.h"
#include "tests/sources/gameAPI/logic/army_rig.h"
#include "tests/sources/gameAPI/logic/claim_ending_rig.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/script_run.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/support/export_reference.h"
#include "tests/support/model_scripts/model_interface.h"

namespace star_base_test {
namespace {

using gameAPI::Quest;
using gameAPI::QuestList;
using Strings = std::vector<std::string>;

using quest_rules::entry;
using quest_rules::key;
using quest_rules::text;

// The profile half of a quest; its rules come from the "quests" document. A claimed quest is
// marked completed too, since only a completed one can have been claimed, while failure is set on
// its own.
void addQuest(ProfileData& answer, const std::string& name, const std::string& group, bool claimed = false,
              bool failed = false) {
    auto* quest = answer.add_quests();
    quest->set_name(name);
    quest->set_group(group);
    quest->set_reward_claimed(claimed);
    if (claimed) quest->set_action_completed(true);
    quest->set_action_failed(failed);
}

// Sets up a document with more than the list accepts: five groups where four fit, and a "main"
// group whose second quest waits for a quest of "side". The tests rely on these names, amounts and
// rewards.
class QuestsTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        const std::string storage = Building::getTypeName(Building::btTitanStorage);
        // "second" depends on "gate" from another group, which lets a claim in "side" open a quest
        // in "main". "film" carries both download keys with opposite values to show which one
        // wins.
        setDocument(ctQuests,
                    "<key>main</key><array>" +
                        entry("first", "client_manual", key("amount", 1)) +
                        entry("second", "client_manual",
                              key("amount", 1) + "<key>start_condition</key><dict>" + text("quest_name", "gate") +
                                  "</dict>") +
                        entry("third", "client_manual", key("amount", 1)) + entry("titan_miner", "build", "") +
                        "</array><key>side</key><array>" +
                        entry("gate", "client_manual",
                              key("amount", 10) + key("reward_titan", 100) + key("reward_energy", 50) +
                                  key("reward_crystals", 7)) +
                        entry("storages", "upgrade", text("target", storage) + key("level", 5) + key("amount", 2)) +
                        entry("failed", "client_manual", key("amount", 3)) +
                        entry("film", "client_manual", key("amount", 3) + "<key>downloadable</key><false/>" +
                                                           "<key>downloadable_new</key><true/>") +
                        "</array><key>third</key><array>" + entry("t1", "corp_win", key("amount", 2)) +
                        "</array><key>fourth</key><array>" + entry("f1", "join_corp", key("amount", 1)) +
                        "</array><key>fifth</key><array>" + entry("x1", "client_manual", key("amount", 1)) +
                        "</array>");
    }

    // The profile names quests the list is expected to leave out: "unknown" has no entry in the
    // document, and "x1" belongs to the fifth group. That group raises an assert on each load,
    // which a test has to take before it checks asserts of its own.
    QuestList& loadQuests() {
        ProfileData answer = builder::sampleOwnBase();
        addQuest(answer, "titan_miner", "main");
        addQuest(answer, "first", "main", true);
        addQuest(answer, "second", "main");
        addQuest(answer, "third", "main");
        addQuest(answer, "failed", "side", false, true);
        addQuest(answer, "gate", "side");
        addQuest(answer, "storages", "side");
        addQuest(answer, "unknown", "side");
        addQuest(answer, "film", "side");
        addQuest(answer, "t1", "third");
        addQuest(answer, "f1", "fourth");
        addQuest(answer, "x1", "fifth");
        StarBase* base = load(answer);
        // The listener is attached after loading, so the handler records only calls made from here
        // on.
        base->setListener(scripts.makeListener());
        return base->getQuestList();
    }

    // Gives "-" for a group without an active quest, so getActiveQuest is called only where there
    // is one and the checks can compare plain names.
    static std::string active(QuestList& list, const char* group) {
        return list.hasActiveQuest(group) ? list.getActiveQuest(group)->getName() : "-";
    }

    ScriptHandler scripts;
};

// Covers what the list keeps of the profile and which quest of each group it makes active.
TEST_F(QuestsTest, GroupsAndTheirActiveQuests) {
    QuestList& list = loadQuests();
    EXPECT_EQ(asserts.take(), (Texts{"mQuestGroups.canAdd()"})) << "the fifth group";
    ASSERT_EQ(list.getGroupsCount(), 4u);
    EXPECT_EQ(list.getQuestByName("titan_miner"), nullptr);
    EXPECT_EQ(list.getQuestByName("unknown"), nullptr) << "no configuration entry";
    EXPECT_EQ(list.getQuestByName("x1"), nullptr);
    // Group 1 is "side". The profile gives it five quests and "unknown" is dropped, which leaves
    // "failed", "gate", "storages" and "film".
    EXPECT_EQ(list.getGroup(1).quests.size(), 4u);

    // "second" waits for "gate": its group has no active quest although "third" could start.
    EXPECT_EQ(active(list, "main"), "-");
    EXPECT_EQ(active(list, "side"), "gate") << "a failed quest is passed over";
    EXPECT_TRUE(list.hasActiveQuest(""));
    EXPECT_FALSE(list.getQuestByName("failed")->canClaimReward());
    // A failed quest counts as completed although it cannot be claimed, so isActionCompleted alone
    // does not tell that a reward is due.
    EXPECT_TRUE(list.getQuestByName("failed")->isActionCompleted());

    // Skipping the active quest that is also the first open one makes it active again.
    EXPECT_TRUE(list.skipActiveQuest("side"));
    EXPECT_EQ(active(list, "side"), "gate");
    // "main" has no active quest at this point, so the skip is refused with an assert and a false
    // result.
    EXPECT_FALSE(list.skipActiveQuest("main"));
    EXPECT_EQ(asserts.take(), (Texts{"has && mStarBase"}));
}

// Follows one quest from clamped progress through completion to a single payment, then looks at
// what the claim opens in both groups.
TEST_F(QuestsTest, ManualProgressAndClaims) {
    QuestList& list = loadQuests();
    // Empties all three recorders, so that the exact lists compared below hold nothing left over
    // from loading.
    asserts.take();
    takeActions();
    scripts.take();
    StarBase* base = gameAPI::profile::getStarBase();
    Quest& gate = *list.getQuestByName("gate");
    // Progress is held between 0 and the quest's amount of 10: -5 becomes 0 here and 99 becomes 10
    // further down.
    gate.setProgressForManual(-5);
    EXPECT_EQ(gate.getProgress(), 0);
    gate.setProgressForManual(0);
    // At progress 0 the quest is not complete, so the claim is refused with an assert and, as the
    // action list below shows, sends nothing.
    EXPECT_FALSE(list.claimRewardForQuest("side", "gate"));
    EXPECT_EQ(asserts.take(), (Texts{"canClaimReward"}));
    gate.setProgressForManual(99);
    EXPECT_EQ(gate.getProgress(), 10);
    EXPECT_TRUE(gate.isActionCompleted());
    // Once the quest is complete, further manual progress is refused: the call raises an assert
    // and sends no action.
    gate.setProgressForManual(3);
    EXPECT_EQ(asserts.take(), (Texts{"!mActionCompleted"}));

    // The balances are read before the first claim and compared after the second, so a double
    // payment would show as 200 titan instead of 100.
    const int32_t titan = base->getResource(gameAPI::resources::rtTitan);
    const int32_t energy = base->getResource(gameAPI::resources::rtEnergy);
    const int32_t crystals = base->getCrystals();
    EXPECT_TRUE(list.claimRewardForQuest("side", "gate"));
    EXPECT_FALSE(list.claimRewardForQuest("side", "gate"));
    EXPECT_EQ(asserts.take(), (Texts{"canClaimReward"})) << "paid once";
    EXPECT_EQ(base->getResource(gameAPI::resources::rtTitan), titan + 100);
    EXPECT_EQ(base->getResource(gameAPI::resources::rtEnergy), energy + 50);
    EXPECT_EQ(base->getCrystals(), crystals + 7);

    // The claimed gate opens "second" in the main group, and "storages" follows in its own group.
    EXPECT_EQ(active(list, "main"), "second");
    // "failed" is passed over again and "gate" is claimed, so "storages" is the next open quest of
    // "side".
    EXPECT_EQ(active(list, "side"), "storages");
    const std::vector<SentAction> actions = takeActions();
    // Four progress calls give only two actions: the two that leave progress at 0 send one between
    // them, 99 sends one, and the call after completion sends none. The refused claims add nothing
    // either.
    EXPECT_EQ(actionNames(actions), (Strings{"quest_set_progress", "quest_set_progress", "quest_claim_reward"}));
    EXPECT_EQ(intArgs(actions[0])[1], 0);
    // The clamped value is what goes to the server, 10 rather than the 99 passed in.
    EXPECT_EQ(intArgs(actions[1])[1], 10);
    EXPECT_EQ(actions[2].args[0].string_value(), "gate");
    const Strings heard = scripts.take();
    // This call came from the progress step that reached 10, before any claim was made.
    EXPECT_NE(std::find(heard.begin(), heard.end(), "onQuestCompleted gate"), heard.end());
    // The claim reports itself last, after the calls that its payments raise on the way.
    EXPECT_EQ(heard.back(), "onQuestRewardClaimed gate");

    // Failing a group's open quests: each reported, none claimable.
    EXPECT_TRUE(list.failedAllIncompleteQuests("main"));
    EXPECT_TRUE(list.getQuestByName("third")->isActionFailed());
    EXPECT_EQ(actionNames(takeActions()), (Strings{"quest_set_is_fail", "quest_set_is_fail"}));
}

// Drives quests through the base's own reports instead of setting their progress by hand.
TEST_F(QuestsTest, ProgressFromTheBase) {
    QuestList& list = loadQuests();
    asserts.take();
    StarBase* base = gameAPI::profile::getStarBase();
    Quest& storages = *list.getQuestByName("storages");
    // The sample's two titan storages stand at level 4; the quest wants two at level 5.
    Building* first = base->getBuildingOfType(Building::btTitanStorage, 0);
    Building* second = base->getBuildingOfType(Building::btTitanStorage, 1);
    // Changing the level is only half of the step. The quest is told by onBuildingLevelCompleted,
    // which needs the new level to be in place first.
    ASSERT_TRUE(first->setLevel(5));
    base->onBuildingLevelCompleted(Building::btTitanStorage, 5);
    // One storage of the two wanted now stands at level 5, so progress is 1 of 2; the second one
    // completes the quest.
    EXPECT_EQ(storages.getProgress(), 1);
    EXPECT_FALSE(storages.isActionCompleted());
    ASSERT_TRUE(second->setLevel(5));
    base->onBuildingLevelCompleted(Building::btTitanStorage, 5);
    EXPECT_EQ(storages.getProgress(), 2);
    EXPECT_TRUE(storages.isActionCompleted());

    // Corporation wins are counted by the scripts; joining comes from the corporation id.
    list.onCorpWin();
    EXPECT_FALSE(list.getQuestByName("t1")->isActionCompleted());
    list.onCorpWin();
    EXPECT_TRUE(list.getQuestByName("t1")->isActionCompleted());
    base->getCorporationInfo().setId("");
    EXPECT_FALSE(list.getQuestByName("f1")->isActionCompleted());
    // Setting the id is enough: "f1" completes without any further call to the quest list.
    base->getCorporationInfo().setId("CORP-1");
    EXPECT_TRUE(list.getQuestByName("f1")->isActionCompleted());
}

// A failed request must not leave the quest stuck in its downloading state, so the same question
// is put twice and has to go the same way both times.
TEST_F(QuestsTest, AnArchiveRequestThatFailsCanBeAskedAgain) {
    QuestList& list = loadQuests();
    Quest& film = *list.getQuestByName("film");
    ASSERT_TRUE(film.isDownloadable()) << "downloadable_new holds over downloadable";
    // No content service runs here: each request fails at once and leaves the archive to a later call.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Nothing is pumped between the call and the checks. Both log lines come from within
        // isResourcesLoaded(), so the error event reaches the quest before the call returns.
        const std::string log = support::logOf([&] { EXPECT_FALSE(film.isResourcesLoaded()); });
        EXPECT_NE(log.find("isResourcesLoaded() not loaded."), std::string::npos) << attempt;
        EXPECT_NE(log.find("onEvent() EVENT_CONTENT_REQUEST_COMPLETE error."), std::string::npos) << attempt;
        // Back in csNotLoaded, the quest starts a new request when asked again, which the second
        // round depends on.
        EXPECT_EQ(film.getContentState(), Quest::csNotLoaded) << attempt;
    }
    EXPECT_TRUE(list.getQuestByName("gate")->isResourcesLoaded()) << "nothing to download";
    // Takes the assert that loadQuests() left for the fifth group, which this test does not look
    // at.
    asserts.take();
}

// Quests of the army: research, training and star-port capacity, advanced only by the base's own actions.
class ArmyQuestsTest : public ArmyTest {
protected:
    void SetUp() override {
        ArmyTest::SetUp();
        // "marines" and "veterans" train the same unit and differ in level, so one production
        // shows that the level is matched. "drill" gives no amount and is complete at progress 1.
        setDocument(ctQuests, "<key>army</key><array>" +
                                  entry("drill", "research", text("target", "grenadier") + key("level", 2)) +
                                  "</array><key>drafts</key><array>" +
                                  entry("marines", "train", text("target", "space_marine") + key("level", 1) +
                                                                key("amount", 3)) +
                                  entry("veterans", "train", text("target", "space_marine") + key("level", 2) +
                                                                 key("amount", 1)) +
                                  "</array><key>docks</key><array>" +
                                  entry("ports", "extend_star_port_capacity",
                                        key("star_port_capacity", 20) + key("amount", 1)) +
                                  "</array>");
        // The research takes one hour, which the research test splits into 600 seconds, still
        // short of it, and another 3600 that carry it past the end.
        setLevelValue(ctUnits, "grenadier", 1, "research_cost", 1000);
        setLevelText(ctUnits, "grenadier", 1, "research_time", "1h");
        setLevelText(ctUnits, "grenadier", 1, "research_cost_resource", "energy");
        setLevelValue(ctUnits, "grenadier", 1, "researcher_level", 0);
        // The time is set for each level from 0 to the highest, so production takes four seconds a
        // marine whatever level the base has. Two marines need about eight seconds, well inside
        // the 60 steps of produceAll().
        for (int32_t level = 0; level <= units::getInfo_unitMaxLevel(units::utMarine); ++level)
            setLevelText(ctUnits, "space_marine", level, "prod_time", "4s");
    }

    // Unlocks everything, so that no lock stands in the way of the units and buildings the tests
    // use. The document from SetUp() has to be in place before this load.
    StarBase* loadArmy() {
        ProfileData answer = armyBase();
        builder::addAllUnlocks(answer.mutable_player_info());
        for (const char* name : {"drill"}) addQuest(answer, name, "army");
        for (const char* name : {"marines", "veterans"}) addQuest(answer, name, "drafts");
        addQuest(answer, "ports", "docks");
        StarBase* base = load(answer);
        base->setListener(scripts.makeListener());
        return base;
    }

    // One-second steps until the port's queue is done; bounded well past the queue's length.
    static void produceAll(StarBase* base, const gameAPI::StarPort* port) {
        // The bound turns a stuck queue into a failed check instead of an endless loop.
        for (int32_t second = 0; second < 60 && port->hasProduction(); ++second) base->step(1, 1);
        EXPECT_FALSE(port->hasProduction());
    }

    ScriptHandler scripts;
};

// Only the passing of time finishes the research here; the test does not report anything to the
// quest itself.
TEST_F(ArmyQuestsTest, FinishedResearchCompletesAResearchQuest) {
    StarBase* base = loadArmy();
    Quest& drill = *base->getQuestList().getQuestByName("drill");
    auto* academy = building<gameAPI::Academy>(base, kAcademyUID);
    ASSERT_TRUE(academy->startUnitUpgrade(units::utGrenadier));
    base->step(600, 1);
    EXPECT_FALSE(drill.isActionCompleted()) << "the research is still running";
    // The two steps add up to 4200 seconds against the 3600 that the research needs.
    base->step(3600, 1);
    // The level is asserted first, so that a failure below points at the quest and not at research
    // that never finished.
    ASSERT_EQ(academy->getUnitLevel(units::utGrenadier), 2);
    EXPECT_TRUE(drill.isActionCompleted());
    EXPECT_EQ(drill.getProgress(), 1);
    const std::vector<std::string> heard = scripts.take();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "onQuestCompleted drill"), heard.end());
}

// Units leave the queue in two ways, by time and by paying crystals, and each way has to advance
// the quest once for each unit.
TEST_F(ArmyQuestsTest, EachProducedUnitCountsOnceAlsoWhenFinishedForCrystals) {
    StarBase* base = loadArmy();
    QuestList& list = base->getQuestList();
    auto* port = building<gameAPI::StarPort>(base, kPortUID);
    ASSERT_TRUE(port->addUnitToProduction(units::utMarine, 2));
    produceAll(base, port);
    // Both marines came from one order, yet each counts: progress is 2 of the 3 wanted.
    EXPECT_EQ(list.getQuestByName("marines")->getProgress(), 2);
    EXPECT_FALSE(list.getQuestByName("marines")->isActionCompleted());

    ASSERT_TRUE(port->addUnitToProduction(units::utMarine, 1));
    // Gives enough crystals that the price of finishing at once cannot be the reason for a
    // failure.
    base->getPlayerInfo().setCrystals(100000);
    // No time passes between the order and this call, so the third marine can only have been
    // counted by the paid finish.
    ASSERT_TRUE(port->finishProduction());
    EXPECT_EQ(list.getQuestByName("marines")->getProgress(), 3);
    EXPECT_TRUE(list.getQuestByName("marines")->isActionCompleted());
    // The three marines were all made below level 2, so they advance "marines" and leave
    // "veterans" at 0.
    EXPECT_EQ(list.getQuestByName("veterans")->getProgress(), 0) << "marines below the quest's level";
}

// The quest asks for a capacity of 20 and an amount of 1, so a single ship that lifts the port to
// that capacity is enough.
TEST_F(ArmyQuestsTest, AFinishedShipCompletesACapacityQuest) {
    StarBase* base = loadArmy();
    Quest& ports = *base->getQuestList().getQuestByName("ports");
    auto* port = building<gameAPI::StarPort>(base, kPortUID);
    // Starting below 20 is what gives the test its meaning: the quest must be completed by the new
    // ship, not by the capacity the sample already has.
    ASSERT_LT(port->getTotalCapacity(), 20);
    ASSERT_TRUE(port->startShipUpgrade(-1));
    // After 600 seconds the ship is still being built, and merely starting it must not count.
    base->step(600, 1);
    EXPECT_FALSE(ports.isActionCompleted());
    base->step(3600, 1);
    ASSERT_GE(port->getTotalCapacity(), 20);
    EXPECT_EQ(ports.getProgress(), 1);
    EXPECT_TRUE(ports.isActionCompleted());
}

// A granted ship involves no building time: the quest has to be complete as soon as the call
// returns, without a single step of the base.
TEST_F(ArmyQuestsTest, AGrantedShipCompletesACapacityQuest) {
    StarBase* base = loadArmy();
    Quest& ports = *base->getQuestList().getQuestByName("ports");
    ASSERT_TRUE(building<gameAPI::StarPort>(base, kPortUID)->addGrantedShip());
    EXPECT_TRUE(ports.isActionCompleted());
}

// Uses no fixture, so no base is loaded. The helpers have to answer with nil or false here instead
// of reaching for a base.
TEST(QuestsScriptTest, HelpersWithoutAStarBaseAnswerNeutralValues) {
    support::registerModelInterface();
    ScriptHandler scripts;
    // Each call stands for one value of the joined result, in the same order: a missing quest is
    // nil and the three questions are false.
    EXPECT_EQ(script_run::run("return QuestsHelper:getQuestByName('gate'), QuestsHelper:hasActiveQuest(''), "
                              "QuestsHelper:claimRewardForQuest('side', 'gate'), QuestsHelper:skipActiveQuest('side')"),
              "nil,false,false,false");
    // onCorpWin() gives no value; it only has to return without an error so that the second call
    // still runs.
    EXPECT_EQ(script_run::run("QuestsHelper:onCorpWin() return QuestsHelper:failedAllIncompleteQuests('main')"),
              "false");
    // Compares the method names registered for the scripts with the reference lists, so adding,
    // renaming or dropping one on either side alone fails here.
    EXPECT_EQ(support::registeredMethods<QuestsHelper>(), support::referenceNames("QuestsHelper"));
    EXPECT_EQ(support::registeredMethods<gameAPI::Quest>(), support::referenceNames("Quest"));
}

}  // namespace
}  // namespace star_base_test

namespace claim_ending_test {
namespace {

using QuestsEndingTest = ClaimEndingTest;

// "prize" is done and pays titan, energy and 7 crystals; "main" has two open quests, "corp" two that a
// corporation win completes.
void quests(builder::ProfileData& answer) {
    using quest_rules::entry;
    using quest_rules::key;
    // Setting the document in the same function that fills the profile keeps the two halves
    // together wherever this function is handed to the rig.
    star_base_test::setDocument(
        ctQuests, "<key>prize</key><array>" +
                      entry("prize", "client_manual",
                            key("amount", 1) + key("reward_titan", 100) + key("reward_energy", 50) +
                                key("reward_crystals", 7)) +
                      "</array><key>main</key><array>" + entry("a1", "client_manual", key("amount", 2)) +
                      entry("a2", "client_manual", key("amount", 2)) + "</array><key>corp</key><array>" +
                      entry("w1", "corp_win", key("amount", 1)) + entry("w2", "corp_win", key("amount", 1)) +
                      "</array>");
    star_base_test::addQuest(answer, "prize", "prize");
    // Index 0 is "prize" only because it is the first quest added to the answer. Marked completed
    // but not claimed, it can be claimed as soon as the base is entered.
    answer.mutable_quests(0)->set_action_completed(true);
    for (const char* name : {"a1", "a2"}) star_base_test::addQuest(answer, name, "main");
    for (const char* name : {"w1", "w2"}) star_base_test::addQuest(answer, name, "corp");
}

// Titan is paid before crystals, and its payment calls the scripts. If they end the quest's base
// in that call, the crystals, the claim action and the claimed call must all stay out; if only
// another building ends, the claim runs to its end.
TEST_F(QuestsEndingTest, AClaimWhoseBaseEndsAtItsTitanGivesAndSendsNothingMore) {
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        StarBase* base = enterEndingAt("onChangeResourcesCount", target, quests);
        ASSERT_NE(base, nullptr);
        const int32_t crystals = base->getCrystals();
        // The result is true for every target, so the caller cannot tell from it whether the base
        // ended on the way.
        EXPECT_TRUE(base->getQuestList().claimRewardForQuest("prize", "prize"));
        const bool ended = endsTheBase(target);
        // The base can still be read although it has ended. With an ending target the crystals
        // stay as they were, otherwise they rise by the quest's 7.
        EXPECT_EQ(base->getCrystals(), crystals + (ended ? 0 : 7)) << "read before the sweep";
        EXPECT_EQ(has(sentAfterClaim(), "quest_claim_reward"), !ended);
        EXPECT_EQ(ending_script::count(heardLines, "onQuestRewardClaimed"), ended ? 0 : 1);
        EXPECT_TRUE(asserts.take().empty());
        leaveBases();
    }
}

// "a1" is failed first and its call may end the base. The loop over the group has to notice this
// before it goes on to "a2".
TEST_F(QuestsEndingTest, FailingAGroupWhoseBaseEndsAtTheFirstQuestsCallFailsNoOther) {
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        StarBase* base = enterEndingAt("onQuestCompleted", target, quests);
        ASSERT_NE(base, nullptr);
        EXPECT_TRUE(base->getQuestList().failedAllIncompleteQuests("main"));
        const bool ended = endsTheBase(target);
        EXPECT_EQ(base->getQuestList().getQuestByName("a2")->isActionFailed(), !ended) << "read before the sweep";
        const Strings sent = sentAfterClaim();
        // The action for "a1" is sent even when its call ends the base, so the count is 1 rather
        // than 0; a surviving base sends both.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "quest_set_is_fail"), ended ? 1 : 2);
        EXPECT_EQ(ending_script::count(heardLines, "onQuestCompleted"), ended ? 1 : 2);
        leaveBases();
    }
}

// One win completes "w1" and "w2" together, since each wants a single win, and each completion
// calls the scripts. A base ended in the first call must leave "w2" untouched.
TEST_F(QuestsEndingTest, AWinWhoseFirstQuestsCallEndsTheBaseCompletesNoOther) {
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        StarBase* base = enterEndingAt("onQuestCompleted", target, quests);
        ASSERT_NE(base, nullptr);
        base->getQuestList().onCorpWin();
        const bool ended = endsTheBase(target);
        EXPECT_EQ(base->getQuestList().getQuestByName("w2")->isActionCompleted(), !ended) << "read before the sweep";
        // The result is not needed, but the call is: as in the tests above, it comes after the
        // last look at the quests and before heardLines is read.
        sentAfterClaim();
        EXPECT_EQ(ending_script::count(heardLines, "onQuestCompleted"), ended ? 1 : 2);
        leaveBases();
    }
}

// The scripts claim the same quest again while the first claim is still paying. The refusal shows
// that the quest stops being claimable before the first payment goes out; marking it afterwards
// would let the repeat through.
TEST_F(QuestsEndingTest, AClaimTheScriptsRepeatFromItsTitanCallPaysOnce) {
    StarBase* base = enterFresh(quests);
    ASSERT_NE(base, nullptr);
    runOnceAt("onChangeResourcesCount", "QuestsHelper:claimRewardForQuest('prize', 'prize')");
    const int32_t crystals = base->getCrystals();
    EXPECT_TRUE(base->getQuestList().claimRewardForQuest("prize", "prize"));
    // Paid once, the rise is 7; a repeat that got through would make it 14.
    EXPECT_EQ(base->getCrystals(), crystals + 7);
    EXPECT_EQ(asserts.take(), (Texts{"canClaimReward"})) << "the repeat is refused";
    const Strings sent = sentAfterClaim();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "quest_claim_reward"), 1);
    EXPECT_EQ(ending_script::count(heardLines, "onQuestRewardClaimed"), 1);
}

}  // namespace
}  // namespace claim_ending_test
