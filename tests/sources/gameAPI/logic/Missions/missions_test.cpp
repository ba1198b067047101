// The daily missions: loading (four entries sorted by level), progress by kind, claims, skips and the seen flag,
// the base's own hooks, the refresh against the test game server with its retry delay and broken answers, and
// claims and progress once a call has ended the base.

#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/proto/missions.pb.h"
#include "tests/sources/gameAPI/logic/claim_ending_rig.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/sources/gameAPI/profile/session_rig.h"

namespace star_base_test {
namespace {

using gameAPI::Missions;
using game_logic::missions::MissionLevel;
using Strings = std::vector<std::string>;

using support::profile_builder::addMission;

// Adds an entry that has no mission yet, only the time at which the next one is due. It loads as
// inactive and counts down.
MissionLevel* addWaiting(google::protobuf::RepeatedPtrField<MissionLevel>* list, int32_t level, int64_t next) {
    MissionLevel* entry = list->Add();
    entry->set_level(static_cast<game_logic::missions::MissionLevelType>(level));
    entry->set_next_mission_time(static_cast<uint32_t>(next));
    return entry;
}

// The own base's answer with everything unlocked. Locked missions load nothing, so without the
// unlocks the tests would find no entries.
ProfileData ownAnswer() {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addAllUnlocks(answer.mutable_player_info());
    return answer;
}

class MissionsTest : public StarBaseTest {
protected:
    // The listener is attached after the load, so calls made during the load don't reach it. The
    // returned missions belong to the base and go with it.
    Missions& loadWith(ProfileData answer) {
        StarBase* base = load(std::move(answer));
        base->setListener(scripts.makeListener());
        return base->getMissions();
    }
    ScriptHandler scripts;
};

TEST_F(MissionsTest, LoadKeepsFourEntriesSortedByLevel) {
    // Six entries arrive with levels 3, 1, 2, 1, 2, 3. The first four are kept and sorted, while
    // the last two, both duel victories, are dropped.
    ProfileData answer = ownAnswer();
    auto* list = answer.mutable_missions();
    addMission(list, 3, Missions::dmCollectTitan, 10, 100, 30);
    addMission(list, 1, Missions::dmDuelParticipate, 0, 0, 5)->set_is_new(true);
    addWaiting(list, 2, kServerStart + 90);
    addMission(list, 1, Missions::dmCollectEnergy, 700, 500, 5)->mutable_mission()->set_old_counter(900);
    addMission(list, 2, Missions::dmDuelVictory, 0, 3, 10);
    addMission(list, 3, Missions::dmDuelVictory, 0, 3, 10);
    StarBase* base = load(answer);
    Missions& missions = base->getMissions();

    ASSERT_TRUE(missions.isValid());
    ASSERT_EQ(missions.missionsCount(), 4u);
    // Each text is level, state and counter/required, with state 0 inactive, 1 active and 2
    // complete. The duel with target 0 becomes 1/1 and complete, and energy at 700 of 500 is cut
    // to 500. Within level 1 the order of arrival stays.
    const Strings expected = {"1 2 1/1", "1 2 500/500", "2 0 0/0", "3 1 10/100"};
    for (uint32_t i = 0; i < 4; ++i) {
        const Missions::Entry& entry = *missions.getEntry(i);
        EXPECT_EQ(std::to_string(entry.level) + " " + std::to_string(entry.state) + " " +
                      std::to_string(entry.counter) + "/" + std::to_string(entry.required),
                  expected[i]);
    }
    EXPECT_EQ(missions.getEntry(1)->oldCounter, 500) << "the seen counter is kept within the target";
    // The entry was due 90 seconds after the server's start time, so 90 seconds remain.
    EXPECT_EQ(missions.getEntry(2)->updateCounter, 90);
    // Index 4 is one past the last entry and gives null.
    EXPECT_EQ(missions.getEntry(4), nullptr);

    // Locked missions, or a running tutorial, load nothing.
    gameAPI::profile::releaseStarBase();
    // The unlocks from ownAnswer() are removed first, so the locked missions entry is the only one
    // left.
    answer.mutable_player_info()->clear_unlocks();
    builder::addUnlock(answer.mutable_player_info(), Unlocks::MISSIONS, Unlocks::LOCKED);
    EXPECT_FALSE(load(answer)->getMissions().isValid());
}

// One mission with its starting counter, the action reported to it, and what must follow. The
// meaning of value depends on the kind: an amount collected, a place reached or a building type.
struct ProgressCase {
    const char* name;
    int32_t type;
    uint32_t counter, required, optionalTarget;
    int32_t kind, value;
    int32_t counterAfter, stateAfter;
    Strings heard;
};

TEST_F(MissionsTest, ProgressByKind) {
    // 900 + 500 would be 1,400 but stops at the target of 1,000. For places a lower number is
    // better, so 3 misses a target of 2, and reaching it adds 1, not the place. Walls and
    // helicopter platforms don't count as buildings, while a tower takes 2 of 3 to complete.
    // Completion is reported before the state change.
    const ProgressCase cases[] = {
        {"collecting 500 at 900 of 1,000", Missions::dmCollectTitan, 900, 1000, 0, Missions::dmCollectTitan, 500,
         1000, Missions::msComplete, {"onMissionComplete 2", "onMissionStateChanged 2"}},
        {"energy for a titan mission", Missions::dmCollectTitan, 900, 1000, 0, Missions::dmCollectEnergy, 500, 900,
         Missions::msActive, {}},
        {"place 3 against target 2", Missions::dmWarGamesPositionUpperOrEqual, 0, 2, 2,
         Missions::dmWarGamesPositionUpperOrEqual, 3, 0, Missions::msActive, {}},
        {"place 2 against target 2", Missions::dmWarGamesPositionUpperOrEqual, 0, 2, 2,
         Missions::dmWarGamesPositionUpperOrEqual, 2, 1, Missions::msActive, {"onMissionStateChanged 2"}},
        {"a wall", Missions::dmAnyBuildingBuildOrUpgrade, 0, 3, 0, Missions::dmAnyBuildingBuildOrUpgrade,
         Building::btWall, 0, Missions::msActive, {}},
        {"a helicopter platform", Missions::dmAnyBuildingBuildOrUpgrade, 0, 3, 0,
         Missions::dmAnyBuildingBuildOrUpgrade, Building::btHelicopterPlatform, 0, Missions::msActive, {}},
        {"a tower", Missions::dmAnyBuildingBuildOrUpgrade, 2, 3, 0, Missions::dmAnyBuildingBuildOrUpgrade,
         Building::btGattlingTower, 3, Missions::msComplete, {"onMissionComplete 2", "onMissionStateChanged 2"}},
        {"a duel taken part in", Missions::dmDuelParticipate, 0, 2, 0, Missions::dmDuelParticipate, 0, 1,
         Missions::msActive, {"onMissionStateChanged 2"}},
        {"steals are counted by the server", Missions::dmStealTitan, 0, 2, 0, Missions::dmStealTitan, 500, 0,
         Missions::msActive, {}},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        gameAPI::profile::releaseStarBase();
        ProfileData answer = ownAnswer();
        // The mission always has level 2, the number that the expected script calls carry.
        addMission(answer.mutable_missions(), 2, c.type, c.counter, c.required, 10)
            ->mutable_mission()
            ->set_optional_target(c.optionalTarget);
        Missions& missions = loadWith(answer);
        // Drops what was heard up to here, so the comparison below sees only the calls of this
        // action.
        scripts.take();
        missions.onAction(c.kind, c.value);
        EXPECT_EQ(missions.getEntry(0)->counter, c.counterAfter);
        EXPECT_EQ(missions.getEntry(0)->state, c.stateAfter);
        EXPECT_EQ(scripts.take(), c.heard);
        // The old counter keeps the value from before the action, for example 900 after the step
        // from 900 to 1,000, so a difference between the two marks unseen progress.
        if (c.counterAfter != static_cast<int32_t>(c.counter)) {
            EXPECT_EQ(missions.getEntry(0)->oldCounter, static_cast<int32_t>(c.counter));
        }
    }
    // An action that doesn't count is ignored quietly, without an assertion.
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(MissionsTest, ClaimSkipAndSeen) {
    ProfileData answer = ownAnswer();
    // Index 0 is complete with a reward of 25, index 1 is active at 10 of 100, and index 2 is
    // complete with a reward of 0.
    addMission(answer.mutable_missions(), 1, Missions::dmCollectTitan, 100, 100, 25);
    addMission(answer.mutable_missions(), 2, Missions::dmCollectEnergy, 10, 100, 0);
    addMission(answer.mutable_missions(), 3, Missions::dmCollectEnergy, 100, 100, 0);
    Missions& missions = loadWith(answer);
    StarBase* base = gameAPI::profile::getStarBase();
    const int32_t crystals = base->getCrystals();
    // Empties the actions and script calls left from loading, since both lists are compared in
    // full below.
    takeActions();
    scripts.take();

    // Refused claims: an active entry, a complete entry without reward; a bad index does nothing.
    missions.claimReward(1);
    missions.claimReward(2);
    missions.claimReward(9);
    // Indexes 1 and 2 raise one assertion each. Index 9 raises none, so an index out of range is
    // passed over without a sound.
    EXPECT_EQ(asserts.take(), (Texts{"false", "false"}));
    EXPECT_TRUE(takeActions().empty());
    EXPECT_EQ(base->getCrystals(), crystals);

    missions.claimReward(0);
    // The first claim has already made the entry inactive, so the second finds nothing complete to
    // pay for.
    missions.claimReward(0);
    EXPECT_EQ(asserts.take(), (Texts{"false"})) << "paid once";
    EXPECT_EQ(base->getCrystals(), crystals + 25);
    const Missions::Entry& claimed = *missions.getEntry(0);
    EXPECT_EQ(claimed.state, Missions::msInactive);
    EXPECT_EQ(claimed.updateCounter, 4 * 3600) << "the simple level's update time";
    // The claim clears counter, target and reward, so the waiting entry carries nothing over from
    // the old mission.
    EXPECT_EQ(claimed.counter + claimed.required + claimed.reward, 0);

    missions.abortMission(2);
    EXPECT_EQ(asserts.take(), (Texts{"false"})) << "only an active mission is given up";
    // Giving up an active mission starts the wait of its own level: 12 hours for level 2, against
    // 4 for level 1.
    missions.abortMission(1);
    EXPECT_EQ(missions.getEntry(1)->updateCounter, 12 * 3600);
    std::vector<SentAction> actions = takeActions();
    // Only the claim and the skip that went through are sent. Each carries one number, 1 for index
    // 0 and 2 for index 1, which are the levels of those entries.
    ASSERT_EQ(actionNames(actions), (Strings{"mission_claim_reward", "mission_skip"}));
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{1}));
    EXPECT_EQ(intArgs(actions[1]), (std::vector<int32_t>{2}));
    EXPECT_EQ(scripts.take(), (Strings{"onCrystalsChange 25 reward_for_mission", "onMissionStateChanged 1",
                                       "onMissionStateChanged 2"}));

    // Seen: one action after the counters changed, none when nothing is new.
    missions.setMissionsSeen();
    missions.setMissionsSeen();
    EXPECT_EQ(actionNames(takeActions()), (Strings{"mission_player_see"}));
    // The claim had set the counter to 0, and marking as seen brings the old counter to the same
    // value.
    EXPECT_EQ(missions.getEntry(0)->oldCounter, 0);
    gameAPI::profile::releaseStarBase();
    // Here the counters agree and only the new flag is set, which is enough for one action.
    // Clearing the flag keeps the second call from sending another.
    answer.mutable_missions(1)->set_is_new(true);
    Missions& again = loadWith(answer);
    takeActions();
    again.setMissionsSeen();
    again.setMissionsSeen();
    EXPECT_EQ(actionNames(takeActions()), (Strings{"mission_player_see"}));
    EXPECT_FALSE(again.getEntry(1)->isNew);
}

TEST_F(MissionsTest, TheBaseReportsCollectingAndUpgrades) {
    ProfileData answer = builder::sampleOwnBase();
    // The sample's own missions are removed, so indexes 0 and 1 are the two added here.
    answer.clear_missions();
    // A target of 100,000 leaves room for the whole collect. A lower one would cut the counter,
    // and it could no longer equal the collected amount.
    addMission(answer.mutable_missions(), 1, Missions::dmCollectTitan, 0, 100000, 5);
    addMission(answer.mutable_missions(), 2, Missions::dmAnyBuildingBuildOrUpgrade, 0, 5, 5);
    Missions& missions = loadWith(answer);
    StarBase* base = gameAPI::profile::getStarBase();

    auto* mine = static_cast<gameAPI::BaseMine*>(base->getBuildingByUID(30));
    const int32_t before = base->getResource(gameAPI::resources::rtTitan);
    ASSERT_TRUE(mine->collectResources());
    // The amount is taken from the base's own stock before and after, so the counter is held to
    // what was really credited.
    const int32_t collected = base->getResource(gameAPI::resources::rtTitan) - before;
    EXPECT_GT(collected, 0);
    EXPECT_EQ(missions.getEntry(0)->counter, collected);

    base->onBuildingLevelCompleted(Building::btWall, 4);
    base->onBuildingLevelCompleted(Building::btAcademy, 4);
    EXPECT_EQ(missions.getEntry(1)->counter, 1) << "walls do not count";
}

// What the collect's mission count lets a script see: the base holds the amount, the mine still holds it, and an
// action queued then goes out before the collect's own; a mine the script ends there collects nothing and counts
// nothing.
TEST_F(MissionsTest, ACollectIsCountedBeforeTheMineGivesItUp) {
    // A lua_CFunction can't carry captures, so the lambdas below reach the mine through this
    // static pointer. Each pass sets it again, because releasing the base ends the mine.
    static gameAPI::BaseMine* mine = nullptr;
    for (const bool endsMine : {false, true}) {
        SCOPED_TRACE(endsMine ? "the script ends the mine" : "the script looks and queues");
        ProfileData answer = builder::sampleOwnBase();
        answer.clear_missions();
        // A target of 1 makes any collect complete the mission, so onMissionComplete runs in the
        // middle of collectResources().
        addMission(answer.mutable_missions(), 1, Missions::dmCollectTitan, 0, 1, 5);
        loadWith(answer);
        StarBase* base = gameAPI::profile::getStarBase();
        mine = static_cast<gameAPI::BaseMine*>(base->getBuildingByUID(30));
        const int32_t holds = mine->getCollected();
        ASSERT_GT(holds, 0);
        const int32_t before = base->getResource(gameAPI::resources::rtTitan);
        lua_State* L = luaZev::getLuaState();
        lua_pushcfunction(L, [](lua_State* state) {
            lua_pushinteger(state, mine->getCollected());
            return 1;
        });
        lua_setglobal(L, "mineHolds");
        // Queues action 9 from inside the script call. It appears in the sent list as
        // "fill_generator", and its place there shows when the call was made.
        lua_pushcfunction(L, [](lua_State*) {
            const gameAPI::protocol::ActionParam uid = gameAPI::protocol::ActionParam::makeInt("objUID", 0);
            gameAPI::protocol::addStarBaseAction(9, &uid, 1);
            return 0;
        });
        lua_setglobal(L, "queueProbe");
        // Removes the mine while its own collectResources() is still running further up the stack.
        lua_pushcfunction(L, [](lua_State*) {
            mine->removeSelf();
            return 0;
        });
        lua_setglobal(L, "endMine");
        // The handler is replaced in both passes. The looking version writes to heard itself and
        // adds what the mine still holds at that moment.
        scripts.define("onMissionComplete",
                       endsMine ? "return function(self, level) endMine() end"
                                : "return function(self, level)\n"
                                  "  heard[#heard + 1] = 'onMissionComplete ' .. level .. ' mine holds ' .. mineHolds()\n"
                                  "  queueProbe()\n"
                                  "end");
        scripts.take();
        takeActions();
        if (endsMine) {
            // The collect must notice on return from the script that its mine is gone, then take
            // back the credited amount and the mission's progress.
            EXPECT_FALSE(mine->collectResources());
            EXPECT_EQ(base->getResource(gameAPI::resources::rtTitan), before) << "the collect is undone";
            const Missions::Entry& entry = *base->getMissions().getEntry(0);
            EXPECT_EQ(entry.counter, 0) << "and its count";
            EXPECT_EQ(entry.oldCounter, 0);
            EXPECT_EQ(entry.state, Missions::msActive);
            EXPECT_TRUE(takeActions().empty()) << "a removal sends nothing, and no collect is queued";
        } else {
            ASSERT_TRUE(mine->collectResources());
            // The order shows the steps: the base's stock changes first, then the mission
            // completes with the mine still full, and the mission's state change comes last.
            EXPECT_EQ(scripts.take(), (Strings{"onChangeResourcesCount", "onMissionComplete 1 mine holds " +
                                               std::to_string(holds), "onMissionStateChanged 1"}));
            // The probe stands before the collect, so the collect's action is queued only after
            // the mission call has returned.
            EXPECT_EQ(actionNames(takeActions()), (Strings{"fill_generator", "mine_collect_resources"}));
            EXPECT_EQ(base->getResource(gameAPI::resources::rtTitan), before + holds);
        }
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(MissionsTest, StepCountsWaitingEntriesDown) {
    ProfileData answer = ownAnswer();
    addWaiting(answer.mutable_missions(), 1, kServerStart + 3);
    addWaiting(answer.mutable_missions(), 2, kServerStart + 10);
    Missions& missions = loadWith(answer);
    // Each call takes one second off every waiting entry: 3 becomes 1 and 10 becomes 8 after two
    // calls.
    missions.update(1.0f);
    missions.update(1.0f);
    EXPECT_EQ(missions.getEntry(0)->updateCounter, 1);
    EXPECT_EQ(missions.getEntry(1)->updateCounter, 8);
}

}  // namespace
}  // namespace star_base_test

namespace missions_server_test {
namespace {

using gameAPI::Missions;
using support::GameServer;
namespace builder = support::profile_builder;

constexpr const char* kUpdateMissions = "proto_gs_api/star_base/owner/update_missions";

// Builds an answer with one simple mission, a duel to take part in with a reward of 7. The target
// is the caller's, so a test can recognise that the answer was loaded.
std::string missionsAnswer(uint32_t required) {
    game_logic::missions::Missions answer;
    auto* entry = answer.add_mission_levels();
    entry->set_level(game_logic::missions::mlSimple);
    entry->set_reward(7);
    entry->mutable_mission()->set_mission_type(game_logic::missions::dmDuelParticipate);
    entry->mutable_mission()->set_required_count(required);
    return answer.SerializeAsString();
}

// Enters the own base through the running session, so that a refresh goes to the test server and
// its answer comes back over pumped frames.
class MissionsServerTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        gameAPI::session::start();
        events.listen({EVENT_STAR_BASE_READY});
    }

    // The own base with one entry whose countdown ends at once.
    Missions& waitingBase() {
        builder::ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        builder::addAllUnlocks(answer.mutable_player_info());
        auto* entry = answer.add_missions();
        entry->set_level(game_logic::missions::mlSimple);
        // A due time of 1 lies far before the server's present time, so no wait is left and the
        // first update can ask for missions.
        entry->set_next_mission_time(1);
        gameAPI::StarBase* base = enterOwnBase(answer);
        // A fatal ASSERT needs a function that returns void, so this helper, which returns a
        // reference, uses EXPECT.
        EXPECT_NE(base, nullptr);
        return base->getMissions();
    }
    size_t asked() const { return requestsTo(kUpdateMissions).size(); }
};

TEST_F(MissionsServerTest, AnEndedCountdownAsksForNewMissions) {
    server.setAnswer(kUpdateMissions, GameServer::success(missionsAnswer(4)));
    Missions& missions = waitingBase();
    ASSERT_TRUE(missions.isValid());
    missions.update(1.0f);
    missions.update(1.0f);  // refused quietly while the first is pending
    // The waiting entry turns active only when the answer has been loaded, which makes its state
    // the sign to wait for.
    ASSERT_TRUE(pumpUntil([&] { return missions.getEntry(0)->state == Missions::msActive; }));
    EXPECT_EQ(asked(), 1u);
    // The target of 4 comes from the answer, so the entry was replaced and not merely restarted.
    EXPECT_EQ(missions.getEntry(0)->required, 4);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(MissionsServerTest, AFailedAnswerIsAskedAgainAfterTheDelay) {
    server.setAnswer(kUpdateMissions, GameServer::failure(500, "internal", "down"));
    // A short delay of 5 seconds lets the test step through all of it by hand.
    settings::set(settings::siMissionsRetrySeconds, "5");
    Missions& missions = waitingBase();
    logCapture.start();
    missions.update(1.0f);
    // The request being counted isn't enough: the delay starts only when the failed answer has
    // been handled, so both are awaited.
    ASSERT_TRUE(pumpUntil([&] { return asked() == 1 && missions.getRetryWait() == 5; }));
    EXPECT_NE(logCapture.take().find("response isn't completed, response is mMissionsRequestHandle"),
              std::string::npos);
    // Four seconds bring the wait from 5 to 1. The frames after them would carry out a request,
    // had one been made too early.
    for (int second = 0; second < 4; ++second) missions.update(1.0f);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(asked(), 1u) << "no request inside the delay";
    // The fifth second ends the delay, and the second request goes out.
    missions.update(1.0f);
    ASSERT_TRUE(pumpUntil([&] { return asked() == 2; }));
    EXPECT_EQ(missions.getEntry(0)->state, Missions::msInactive);
}

TEST_F(MissionsServerTest, ATruncatedAnswerKeepsTheMissions) {
    const std::string whole = missionsAnswer(4);
    // Cutting the last three bytes leaves the nested message shorter than its stated length, so
    // parsing fails although the request itself succeeded.
    server.setAnswer(kUpdateMissions, GameServer::success(whole.substr(0, whole.size() - 3)));
    Missions& missions = waitingBase();
    logCapture.start();
    missions.update(1.0f);
    // A broken answer starts the retry delay just as a failed request does.
    ASSERT_TRUE(pumpUntil([&] { return asked() == 1 && missions.getRetryWait() > 0; }));
    EXPECT_NE(logCapture.take().find("can't be parsed, the missions are kept"), std::string::npos);
    EXPECT_TRUE(missions.isValid());
    ASSERT_EQ(missions.missionsCount(), 1u);
    // The waiting entry is untouched: nothing from the part of the answer that did arrive has been
    // taken over.
    EXPECT_EQ(missions.getEntry(0)->state, Missions::msInactive);
    EXPECT_EQ(missions.getRetryWait(), 60) << "the default delay";
}

}  // namespace
}  // namespace missions_server_test

namespace claim_ending_test {
namespace {

using gameAPI::Building;
using gameAPI::Missions;

using MissionsEndingTest = ClaimEndingTest;

// A complete mission of 5 crystals, an active duel victory and an active building mission.
void missions(builder::ProfileData& answer) {
    // The entries are at indexes 0, 1 and 2 in this order. The claims below use index 0, and the
    // reported progress is aimed at the other two.
    builder::addMission(answer.mutable_missions(), 1, Missions::dmCollectTitan, 100, 100, 5);
    builder::addMission(answer.mutable_missions(), 2, Missions::dmDuelVictory, 0, 3, 5);
    builder::addMission(answer.mutable_missions(), 3, Missions::dmAnyBuildingBuildOrUpgrade, 0, 3, 5);
}

TEST_F(MissionsEndingTest, AClaimWhoseBaseEndsAtItsCrystalsSendsNothing) {
    // Each target is a different thing for the script to do during the crystals call. Some end the
    // base and some don't, and endsTheBase() tells which result to expect.
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        StarBase* base = enterEndingAt("onCrystalsChange", target, missions);
        ASSERT_NE(base, nullptr);
        base->getMissions().claimReward(0);
        const bool ended = endsTheBase(target);
        // The claim is sent, and the state change reported, exactly when the base has outlived the
        // crystals call. After that call the claim must therefore check its base before going on.
        EXPECT_EQ(has(sentAfterClaim(), "mission_claim_reward"), !ended);
        EXPECT_EQ(ending_script::count(heardLines, "onMissionStateChanged"), ended ? 0 : 1);
        EXPECT_TRUE(asserts.take().empty());
        // Leaves the bases of this pass, so the next target starts with a new one.
        leaveBases();
    }
}

TEST_F(MissionsEndingTest, AClaimTheScriptsRepeatFromItsCrystalsCallPaysOnce) {
    StarBase* base = enterFresh(missions);
    ASSERT_NE(base, nullptr);
    // The repeated claim runs inside the first one, while its crystals are being reported. To be
    // refused there, the entry must have stopped being complete before that call goes out.
    runOnceAt("onCrystalsChange", "MissionsHelper:getMissionsHelper():claimReward(0)");
    const int32_t crystals = base->getCrystals();
    base->getMissions().claimReward(0);
    // Measured over both claims together: 5 crystals and not 10.
    EXPECT_EQ(base->getCrystals(), crystals + 5);
    EXPECT_EQ(asserts.take(), (Texts{"false"})) << "the repeat is refused";
    const Strings sent = sentAfterClaim();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "mission_claim_reward"), 1);
}

TEST_F(MissionsEndingTest, ProgressReportedToAnEndedBaseCountsAndAsksNothing) {
    StarBase* base = enterFresh(missions);
    ASSERT_NE(base, nullptr);
    // The reference is taken before the release, because the missions of an ended base can't be
    // reached through the profile afterwards.
    Missions& ended = base->getMissions();
    gameAPI::profile::releaseStarBase();
    // A duel's reward reports its victory after its claim, whose grant's call may have ended the base; a
    // building's level after a quest's call.
    ended.onAction(Missions::dmDuelVictory, 0);
    // On a live base a tower would raise this mission from 0 to 1, so the unchanged counter below
    // shows that the ended base was noticed.
    ended.onAction(Missions::dmAnyBuildingBuildOrUpgrade, Building::btGattlingTower);
    EXPECT_EQ(ended.getEntry(2)->counter, 0) << "read before the sweep";
    EXPECT_FALSE(has(sentAfterClaim(), "/proto_gs_api/star_base/owner/update_missions"));
    // The scripts hear nothing either: no completion and no state change is reported for an ended
    // base.
    EXPECT_EQ(heardLines, Strings{});
}

}  // namespace
}  // namespace claim_ending_test
