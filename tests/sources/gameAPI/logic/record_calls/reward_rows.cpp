// The reward records' calls: daily rewards, missions, quests, player rewards and the mini boosts they grant, and
// the calls their claims' grants make before the claim is done.

#include <filesystem>
#include <string>

#include "ZEVEngine/native/common/content.h"
#include "sources/gameAPI/logic/DailyRewards/DailyRewards.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewards.h"
#include "sources/gameAPI/logic/Quests/Quest.h"
#include "sources/gameAPI/logic/Quests/QuestList.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/missions.pb.h"
#include "tests/sources/gameAPI/logic/PlayerRewards/reward_messages.h"
#include "tests/sources/gameAPI/logic/Quests/quest_archive.h"
#include "tests/sources/gameAPI/logic/Quests/quest_rules.h"
#include "tests/sources/gameAPI/logic/claim_ending_rig.h"
#include "tests/sources/gameAPI/logic/record_calls/record_calls_rig.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/support/profile_builder/meta_answers.h"
#include "tests/support/profile_builder/reward_answers.h"

namespace record_calls_test {
namespace {

using gameAPI::DailyRewards;
using gameAPI::MiniBoost;
using gameAPI::Missions;
using gameAPI::Quest;
using support::GameServer;

// Serves as the reset time of both the entered cycle and the one the server sends later, so
// neither runs out while a row runs its frames. It is below 2147483647 and also fits a signed
// 32-bit integer.
constexpr uint32_t kFarAway = 2000000000u;
// The test server finds an answer by its path, so this and the next path must match what the
// records request; otherwise the drive waits for a call that does not come.
constexpr const char* kUpdateDailyRewards = "proto_gs_api/star_base/owner/update_daily_rewards";
constexpr const char* kUpdateMissions = "proto_gs_api/star_base/owner/update_missions";


// Daily rewards: a day of the answer, and the cycle with the day at `current` current.
game_logic::daily_rewards::DailyReward* addDay(builder::ProfileData& answer, bool available, bool taken = false) {
    // The answer owns the day. The returned pointer stays good when further days are added,
    // because protobuf does not move the messages of a repeated field.
    auto* day = answer.add_daily_rewards();
    day->set_available(available);
    // The field is left unset, not written as false, for a day that is not taken.
    if (taken) day->set_taken(true);
    return day;
}

// The index counts from zero in the order of the addDay calls: 0 is the first day and 1 the
// second. The drives pass the same index to claimReward.
void cycle(builder::ProfileData& answer, uint32_t current) {
    answer.set_daily_reward_index(current);
    answer.set_reset_rewards_time(kFarAway);
}

// A first day to take with crystals, a resource share and a mini boost, before a second one.
void dayToTake(builder::ProfileData& answer) {
    // One day holds several kinds of reward, so a base that ends at the call of one grant may
    // still have others to give, and the release run shows whether any of them is told.
    auto* first = addDay(answer, true);
    first->set_crystals(10);
    auto* titan = first->add_resources_rewards();
    titan->set_resources_type(game_logic::resources::TITAN);
    titan->set_percent(10);
    first->set_mini_boost_type(5);
    // A day after it keeps the first one from being the last of the cycle, so claiming it does not
    // also ask the server for a new cycle.
    addDay(answer, false);
    cycle(answer, 0);
}

// The last day to take: the first one taken; taking it asks the server for a new cycle.
void lastDayToTake(builder::ProfileData& answer) {
    // Day 0 is already taken and day 1 is current and pays 40 crystals, so claimReward(1) closes
    // the cycle.
    addDay(answer, false, true);
    addDay(answer, true)->set_crystals(40);
    cycle(answer, 1);
}

// A first day that waits for a new titan mine.
void buildingDay(builder::ProfileData& answer) {
    // The building is the day's only reward, so the claim alone cannot finish the day: it first
    // tells the scripts to build, and the day is reached once a titan mine is reported.
    addDay(answer, true)->add_build_rewards()->set_build_type(
        game_logic::builds::BuildType(builder::wireType(Building::btTitanMine)));
    addDay(answer, false);
    cycle(answer, 0);
}

// Two rows share this drive. One claim leads to both the reached day and the loaded new cycle, and
// `call` says which of them to wait for, the same one at which the ending is planned.
void takeTheLastDay(RecordCallsTest& rig, StarBase* base, const char* call) {
    // Set before the claim, because the claim itself sends the request for the new cycle.
    rig.server.setAnswer(
        kUpdateDailyRewards,
        GameServer::success(support::meta_answers::dailyRewardsAnswer(kFarAway).SerializeAsString()));
    base->getDailyRewards().claimReward(1);
    EXPECT_TRUE(rig.pumpUntilHeard(call));
}

// Missions: a titan mission one step short, an active duel victory (which asks for fresh missions) and a
// complete one with its reward.
void missions(builder::ProfileData& answer) {
    // The counter of 90 out of 100 serves two rows: an action of 5 gives 95 and only changes the
    // state, while an action of 50 passes 100 and completes the mission.
    builder::addMission(answer.mutable_missions(), 1, Missions::dmCollectTitan, 90, 100, 5);
    builder::addMission(answer.mutable_missions(), 2, Missions::dmDuelVictory, 0, 3, 5);
    builder::addMission(answer.mutable_missions(), 3, Missions::dmCollectEnergy, 100, 100, 5);
}

// The index of the entry of a level.
uint32_t entryOfLevel(const Missions& list, int32_t level) {
    // Missions are claimed and aborted by index, while the rows know them by level. The search
    // spares the rows any assumption about the order in which the record keeps its entries.
    for (uint32_t i = 0; i < list.missionsCount(); ++i)
        if (list.getEntry(i)->level == level) return i;
    // ADD_FAILURE, since a fatal assertion cannot be used in a function that returns a value. The
    // test is marked failed and the drive goes on with entry 0.
    ADD_FAILURE() << "no entry of level " << level;
    return 0;
}

// The fresh missions a duel victory asks for: a complete one, then an active one.
void refreshMissions(RecordCallsTest& rig, StarBase* base, const char* call) {
    game_logic::missions::Missions answer;
    // Pairs of level and counter against a required count of 4: level 1 with 4 of 4 is complete
    // and makes onMissionComplete, while level 2 with 1 of 4 stays active.
    for (const auto& [level, counter] : {std::pair{1, 4u}, std::pair{2, 1u}}) {
        auto* entry = answer.add_mission_levels();
        entry->set_level(static_cast<game_logic::missions::MissionLevelType>(level));
        entry->set_reward(5);
        entry->mutable_mission()->set_mission_type(game_logic::missions::dmDuelParticipate);
        entry->mutable_mission()->set_counter(counter);
        entry->mutable_mission()->set_required_count(4);
    }
    rig.server.setAnswer(kUpdateMissions, GameServer::success(answer.SerializeAsString()));
    // The amount 0 adds nothing to the duel mission's 0 of 3. What matters is the kind of action,
    // which makes the record ask for the answer set above.
    base->getMissions().onAction(Missions::dmDuelVictory, 0);
    EXPECT_TRUE(rig.pumpUntilHeard(call));
}

// Quests: their rules, and the answer's quests of four groups. "gate" counts by hand to two; "prize" is done
// and pays titan, energy and crystals; "main" has two open quests to fail; "corp" two that one win completes and
// one for a titan mine, which the answer has; "film" has an archive to download.
void quests(builder::ProfileData& answer) {
    using quest_rules::entry;
    using quest_rules::key;
    const std::string two = key("amount", 2);
    // This shape also replaces the quest rules, which live outside the answer. enter() applies
    // shapes before it enters the base, so the rules are in place when the base takes in its
    // quests.
    star_base_test::setDocument(
        ctQuests, "<key>side</key><array>" + entry("gate", "client_manual", two) +
                      entry("film", "client_manual", two + "<key>downloadable</key><true/>") +
                      "</array><key>prize</key><array>" +
                      entry("prize", "client_manual",
                            key("amount", 1) + key("reward_titan", 100) + key("reward_energy", 50) +
                                key("reward_crystals", 7)) +
                      "</array><key>main</key><array>" + entry("a1", "client_manual", two) +
                      entry("a2", "client_manual", two) + "</array><key>corp</key><array>" +
                      entry("w1", "corp_win", key("amount", 1)) + entry("w2", "corp_win", key("amount", 1)) +
                      entry("mine", "build",
                            quest_rules::text("target", Building::getTypeName(Building::btTitanMine)) +
                                key("amount", 1)) +
                      "</array>");
    // The names and groups repeat those of the document above; a quest added to one must be added
    // to the other.
    for (const auto& [name, group] : {std::pair{"gate", "side"}, std::pair{"film", "side"},
                                      std::pair{"prize", "prize"}, std::pair{"a1", "main"}, std::pair{"a2", "main"},
                                      std::pair{"w1", "corp"}, std::pair{"w2", "corp"}, std::pair{"mine", "corp"}}) {
        auto* quest = answer.add_quests();
        quest->set_name(name);
        quest->set_group(group);
        // The comparison goes through std::string because `name` is a plain character pointer, and
        // == on two of those would compare addresses. With its action already completed, the quest
        // can be claimed without any progress first.
        if (std::string(name) == "prize") quest->set_action_completed(true);
    }
    // UID 30 and the place 70, 10 keep clear of the rig's towers, which have UIDs 60 and 61 and
    // stand at 60, 30 and 64, 30.
    builder::addBuild(answer, Building::btTitanMine, 30, 1, 70, 10);
}

// A titan mine's first level reaches the quests, then the missions, then a day waiting for a mine.
void mineForAll(builder::ProfileData& answer) {
    // The three shapes can be stacked because each fills its own part of the answer: quests and a
    // building, missions, and daily rewards.
    quests(answer);
    missions(answer);
    buildingDay(answer);
}

// The name must be one that quests() adds, as the pointer is not checked. The reference belongs to
// the base's list, so use it at once and do not hold it across a call that may end the base.
Quest& questOf(StarBase* base, const char* name) { return *base->getQuestList().getQuestByName(name); }

// The film's archive on a content server of the drive's own; the download completes within the drive.
void downloadFilm(RecordCallsTest& rig, StarBase* base) {
    const std::string archive = quest_archive::nameFor("film");
    // The row runs once for each target, and an archive stored by an earlier run would leave
    // nothing to download, so the awaited call would not come.
    if (content::hasContentFile(archive.c_str())) content::remove(archive.c_str());
    support::ContentServer contents;
    // A failed ASSERT leaves only this function, not the test. The table then goes on and also
    // reports that the call was not made.
    ASSERT_TRUE(contents.start());
    quest_archive::serve(contents, rig.server, rig.storage->pathOf(file::stLocal, "film.zip"), archive);
    // Asked once the content server is ready and before any frame runs, so the archive cannot have
    // arrived yet.
    EXPECT_FALSE(questOf(base, "film").isResourcesLoaded());
    EXPECT_TRUE(rig.pumpUntilHeard("onQuestContentDownloadingComplete"));
    // Stopped only after the completion is heard, since the transfer needs the server until then.
    contents.stop();
}

// A single answer brings both onRewardsLoaded and onAllRewardsLoaded; the row picks the one to
// wait for. These rows have no shape and use the rig's own answer unchanged.
void loadEventRewards(RecordCallsTest& rig, StarBase* base, const char* call) {
    rig.server.setAnswer(support::reward_answers::kPlayerRewardsPath,
                                        GameServer::success(support::reward_answers::sampleEventRewardsBody()));
    EXPECT_TRUE(base->getPlayerRewards().loadEventsRewardsList(3));
    EXPECT_TRUE(rig.pumpUntilHeard(call));
}

// A NEW promotion of the player's league paying crystals, antimatter and a mini boost.
void playerReward(builder::ProfileData& answer) {
    namespace rewards = game_logic::rewards;
    // The assignment yields a reference to the element inside the answer, not to the temporary, so
    // the items added below land in the answer. Crystals come first, which leaves two more items
    // to grant when the base ends at the crystals' call.
    rewards::PlayerReward& promotion = *answer.add_player_rewards() = reward_test::leagueReward(7, 1, 0);
    *promotion.add_items() = reward_test::item(rewards::CRYSTALS, 10);
    *promotion.add_items() = reward_test::item(rewards::ANTIMATTER, 10);
    rewards::RewardItem& boost = *promotion.add_items() = reward_test::item(rewards::MINI_BOOST, 1);
    boost.set_mini_boost(game_logic::mini_boosts::GRAB_TITAN);
}

}  // namespace

// Unlike the offer rows, these drives are not wrapped in a wait. Those whose call is made at once
// simply act, and those that need a server's answer run the frames themselves.
std::vector<RecordRow> rewardRows() {
    const auto twoDays = [](builder::ProfileData& answer) {
        answer.add_daily_rewards()->set_available(true);
        answer.add_daily_rewards()->set_available(true);
        answer.set_daily_reward_index(0);
        // The first row passes update() 2.0e9, the same figure as this reset time and one a float
        // holds exactly, which brings the time-is-up call.
        answer.set_reset_rewards_time(2000000000u);
    };
    // The site text only labels a failure; the ending is planned by the call's name. Where several
    // rows share a call, such as onQuestCompleted, the drive and the shape alone decide which path
    // makes it.
    return {
        {"DailyRewards.cpp update", "onDailyRewardsTimeIsUp",
         [](RecordCallsTest&, StarBase* base) { base->getDailyRewards().update(2.0e9f); }, twoDays},
        {"DailyRewards.cpp load, the new cycle's answer", "onDailyRewardsLoaded",
         [](RecordCallsTest& rig, StarBase* base) { takeTheLastDay(rig, base, "onDailyRewardsLoaded"); },
         lastDayToTake},
        {"DailyRewards.cpp load, the day taken before the new cycle reached", "onDailyRewardsDayReached",
         [](RecordCallsTest& rig, StarBase* base) { takeTheLastDay(rig, base, "onDailyRewardsDayReached"); },
         lastDayToTake},
        {"DailyRewards.cpp claimReward, a day waiting for its building", "onDailyRewardsBuildBuilding",
         [](RecordCallsTest&, StarBase* base) { base->getDailyRewards().claimReward(0); }, buildingDay},
        {"DailyRewards.cpp giveReward", "onDailyRewardsDayReached",
         [](RecordCallsTest&, StarBase* base) { base->getDailyRewards().claimReward(0); }, dayToTake},
        {"DailyRewards.cpp giveReward, the building built", "onDailyRewardsDayReached",
         [](RecordCallsTest&, StarBase* base) {
             // The claim has to come first: it sets the day waiting for its building, and only
             // then does the report of a titan mine reach the day.
             base->getDailyRewards().claimReward(0);
             base->getDailyRewards().onBuildBuilding(Building::btTitanMine);
         },
         buildingDay},

        {"Missions.cpp load, the fresh missions' answer", "onMissionsLoaded",
         [](RecordCallsTest& rig, StarBase* base) { refreshMissions(rig, base, "onMissionsLoaded"); }, missions},
        {"Missions.cpp notifyComplete, a complete mission of the fresh answer", "onMissionComplete",
         [](RecordCallsTest& rig, StarBase* base) { refreshMissions(rig, base, "onMissionComplete"); }, missions},
        {"Missions.cpp notifyComplete, progress reaching the target", "onMissionComplete",
         [](RecordCallsTest&, StarBase* base) { base->getMissions().onAction(Missions::dmCollectTitan, 50); },
         missions},
        {"Missions.cpp notifyChanged, progress", "onMissionStateChanged",
         [](RecordCallsTest&, StarBase* base) { base->getMissions().onAction(Missions::dmCollectTitan, 5); },
         missions},
        {"Missions.cpp notifyChanged, a claimed reward", "onMissionStateChanged",
         [](RecordCallsTest&, StarBase* base) {
             // Level 3 is the mission that starts at 100 of 100, so its reward can be claimed
             // without any action before it.
             base->getMissions().claimReward(entryOfLevel(base->getMissions(), 3));
         },
         missions},
        {"Missions.cpp notifyChanged, a mission given up", "onMissionStateChanged",
         [](RecordCallsTest&, StarBase* base) {
             // Level 1 is the titan mission at 90 of 100, still active and so one that can be
             // given up.
             base->getMissions().abortMission(entryOfLevel(base->getMissions(), 1));
         },
         missions},

        {"Quest.cpp notifyCompleted, manual progress reaching the target", "onQuestCompleted",
         [](RecordCallsTest&, StarBase* base) { questOf(base, "gate").setProgressForManual(2); }, quests},
        {"Quest.cpp notifyCompleted, completed by hand", "onQuestCompleted",
         [](RecordCallsTest&, StarBase* base) { questOf(base, "gate").setCompleteManual(); }, quests},
        {"Quest.cpp notifyCompleted, a group's open quests failed", "onQuestCompleted",
         [](RecordCallsTest&, StarBase* base) { base->getQuestList().failedAllIncompleteQuests("main"); }, quests},
        {"Quest.cpp notifyCompleted, a corporation win for two quests", "onQuestCompleted",
         [](RecordCallsTest&, StarBase* base) { base->getQuestList().onCorpWin(); }, quests},
        {"Quest.cpp claimReward", "onQuestRewardClaimed",
         [](RecordCallsTest&, StarBase* base) { base->getQuestList().claimRewardForQuest("prize", "prize"); },
         quests},
        {"Quest.cpp notifyCompleted, a titan mine's first level (then the missions and the day hear of it)",
         "onQuestCompleted",
         [](RecordCallsTest&, StarBase* base) {
             // Claimed first so that the day is waiting when the mine's level arrives. The quests
             // hear of the level before the missions and the day, so a base released at
             // onQuestCompleted must not tell the scripts of either.
             base->getDailyRewards().claimReward(0);
             base->onBuildingLevelCompleted(Building::btTitanMine, 1);
         },
         mineForAll},
        {"QuestContent.cpp onEvent, the archive downloaded", "onQuestContentDownloadingComplete", downloadFilm,
         quests},

        {"PlayerRewards.cpp onEvent, the event rewards' answer", "onRewardsLoaded",
         [](RecordCallsTest& rig, StarBase* base) { loadEventRewards(rig, base, "onRewardsLoaded"); }},
        {"PlayerRewards.cpp onEvent, all loaded", "onAllRewardsLoaded",
         [](RecordCallsTest& rig, StarBase* base) { loadEventRewards(rig, base, "onAllRewardsLoaded"); }},

        {"MiniBoosts.cpp buy, bought", "onChangeResourcesCount",
         [](RecordCallsTest&, StarBase* base) { base->getMiniBoosts().buy(MiniBoost::makeKey(MiniBoost::mbpCapacity, -1), true); }},
        {"MiniBoosts.cpp buy, a daily reward's boost", "onChangeResourcesCount",
         [](RecordCallsTest&, StarBase* base) { base->getDailyRewards().claimReward(0); },
         [](builder::ProfileData& answer) {
             // The boost alone: nothing else of the day tells the scripts about resources first.
             addDay(answer, true)->set_mini_boost_type(5);
             // Again a second day, so that the claim does not close the cycle and send a request
             // for a new one.
             addDay(answer, false);
             cycle(answer, 0);
         }},

        // The claims' grants tell the scripts before the claim is done.
        {"StarBaseEconomy.cpp addCrystals, a daily reward's crystals", "onCrystalsChange",
         [](RecordCallsTest&, StarBase* base) { base->getDailyRewards().claimReward(0); }, dayToTake},
        {"StarBaseEconomy.cpp addCrystals, a mission's reward", "onCrystalsChange",
         [](RecordCallsTest&, StarBase* base) {
             // The same claim as in the onMissionStateChanged row, but ended earlier, at the
             // crystals' grant, while the claim is still under way in the frames below.
             base->getMissions().claimReward(entryOfLevel(base->getMissions(), 3));
         },
         missions},
        {"StarBaseEconomy.cpp addResource, a quest's titan", "onChangeResourcesCount",
         [](RecordCallsTest&, StarBase* base) { base->getQuestList().claimRewardForQuest("prize", "prize"); },
         quests},
        {"StarBaseEconomy.cpp addCrystals, a player reward's first item", "onCrystalsChange",
         [](RecordCallsTest&, StarBase* base) {
             // Index 0 of the new rewards is the promotion that playerReward adds, and its first
             // item is the 10 crystals.
             base->getPlayerRewards().applyReward(gameAPI::PlayerRewards::ltNew, 0);
         },
         playerReward},
        {"StarBaseEconomy.cpp addCrystals, a mini boost paid", "onCrystalsChange",
         [](RecordCallsTest&, StarBase* base) {
             // The same purchase as in the onChangeResourcesCount row, ended at the payment
             // instead. No shape is needed, since the rig's base enters with 100000 crystals.
             base->getMiniBoosts().buy(MiniBoost::makeKey(MiniBoost::mbpCapacity, -1), true);
         }},
    };
}

}  // namespace record_calls_test
