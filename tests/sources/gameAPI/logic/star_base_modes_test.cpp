// The six modes built from profile answers: what each loads, the idle timer, the background run time,
// whose unlocks count, the order the buildings are made in, UIDs and health.

#include <cmath>

#include "ZEVEngine/native/app/app.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/Events/Events.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/Settings/Settings.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/guest/GuestInfo.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

// The callback is a plain function with no context of its own, so what it hears is kept in a
// global that the test presets before loading.
bool gIdleTimerEnabled = false;
void recordIdleTimer(bool enabled) { gIdleTimerEnabled = enabled; }

using AttackInfoStatus = gameAPI::AttackInfo::Status;

// What one mode must give after loading answerWithMarkers. The rows at the end fill these fields
// by position, so the order here and there must agree.
struct ModeCase {
    gameAPI::StarBaseMode mode;
    bool idleTimer;
    int32_t backgroundSeconds;
    int32_t mainUnlockState;  // own player 3, visited player 2, opponent 1
    int32_t healthPercent;    // of a building the answer gives 42.9 %
    AttackInfoStatus attackStatus;
};

class StarBaseModesTest : public StarBaseTest, public ::testing::WithParamInterface<ModeCase> {};

// Marks the answer so that the loaded base shows which record it used: the same unlock has state
// 3, 2 or 1 depending on the player record it is read from. The visitor and attacker records are
// marked just where the mode's answer has them, since the mutable_ calls would otherwise create
// them.
ProfileData answerWithMarkers(gameAPI::StarBaseMode mode) {
    ProfileData answer = builder::answerForMode(mode);
    builder::addUnlock(answer.mutable_player_info(), 1, 3);
    if (answer.has_guest_mode_data()) builder::addUnlock(answer.mutable_guest_mode_data()->mutable_visitor_info(), 1, 2);
    if (answer.has_attack_mode_data()) builder::addUnlock(answer.mutable_attack_mode_data()->mutable_attacker_info(), 1, 1);
    auto* base = answer.mutable_star_base();
    base->clear_builds();
    // Above the highest UID used below (9), so that a new UID continuing from here can be told
    // from one counted from the buildings.
    base->set_last_object_uid(100);
    // The buildings are added as 5, 9, 7, 3, which differs from the expected making order 3, 7, 9,
    // 5; an unsorted list would fail the check.
    builder::addBuild(answer, Building::btGattlingTower, 5, 3, 10, 10)->set_health_percent(42.9f);
    builder::addBuild(answer, Building::btHeadquarters, 9, 3, 30, 30);
    builder::addBuild(answer, Building::btDronPod, 7, 1, 50, 50);
    builder::addBuild(answer, Building::btDronPod, 3, 1, 54, 50);
    // The editor stands what its layout placed: here every build where it is.
    if (mode == gameAPI::modeEditor) {
        for (const auto& build : base->builds()) {
            auto* placed = answer.mutable_star_base_presets(0)->add_builds();
            placed->set_uid(build.uid());
            placed->set_type(build.type());
            *placed->mutable_position() = build.position();
        }
    }
    auto* event = answer.add_events();
    event->set_type("base_attacked");
    event->set_time(kServerStart - 60);
    return answer;
}

TEST_P(StarBaseModesTest, BuildsTheBaseOfItsMode) {
    const ModeCase& c = GetParam();
    platform::setSetIdleTimerEnabledCallback(&recordIdleTimer);
    // Starts at the opposite of the expected value, so the check passes only if loading really
    // calls the callback. The run time of -1 below serves the same end, as no row expects it.
    gIdleTimerEnabled = !c.idleTimer;
    app::setBGRunTime(-1);
    StarBase* base = load(answerWithMarkers(c.mode));

    EXPECT_EQ(base->getMode(), c.mode);
    EXPECT_STREQ(StarBase::getModeName(c.mode), StarBase::getModeName(base->getMode()));
    EXPECT_EQ(base->canChange(), c.mode == gameAPI::modeOwn);
    EXPECT_EQ(base->isDeveloper(), c.mode == gameAPI::modeDeveloper);
    EXPECT_EQ(gIdleTimerEnabled, c.idleTimer);
    EXPECT_EQ(app::getBGRunTime(), c.backgroundSeconds);
    // Unlock number 1 of the answer is read back as MAIN. A visit gives 2 and an attack or a
    // replay 1, although the answer's player_info holds 3 in those modes too.
    EXPECT_EQ(getCurrentUnlocks().getState(Unlocks::MAIN), c.mainUnlockState);
    EXPECT_EQ(base->getEvents().getNum(), 1);
    EXPECT_STREQ(base->getEvents().getType(0), "base_attacked");
    EXPECT_TRUE(base->getSettings().isLoaded());
    EXPECT_EQ(base->getAttackInfo().getStatus(), c.attackStatus);
    if (c.mode == gameAPI::modeGuest) EXPECT_STREQ(base->getGuestInfo().getPlayerInfo().getName(), "Host");
    if (c.mode == gameAPI::modeReplay) EXPECT_EQ(base->getReplayType(), 1);

    // Drone pods first in UID order, then the headquarters, then the rest.
    std::vector<uint32_t> order;
    // Read from the rig's copy of the answer, not from the base: load hands over mAnswer, and
    // creating the base reorders its builds in place.
    for (const auto& build : mAnswer.star_base().builds()) order.push_back(build.uid());
    EXPECT_EQ(order, (std::vector<uint32_t>{3, 7, 9, 5}));
    EXPECT_EQ(base->getDrones().getDronesCount(), 2);
    EXPECT_EQ(base->getHeadquartersLevel(), 3);
    // Only the own base keeps the damage, with 42.9 cut to 42; in the other modes the same
    // building stands at 100.
    EXPECT_EQ(base->getBuildingByUID(5)->getHealthPercent(), c.healthPercent);

    EXPECT_EQ(gameAPI::BaseObjectUID::generateUID(), 101) << "UIDs continue from the answer's last one";
    EXPECT_TRUE(asserts.take().empty());
}

// A health percent outside 0..100 is taken within the range; one that is no finite number counts as full health.
// An answer of a visit, an attack or a replay without its mode's record: reported, and the base is built from the
// record's defaults.
TEST_F(StarBaseTest, AModeWithoutItsRecordIsAssertedAndBuiltFromDefaults) {
    struct Case {
        gameAPI::StarBaseMode mode;
        const char* assertion;
    };
    // The texts are the asserted conditions word for word, so a condition reworded in the model
    // has to be changed here as well.
    const Case cases[] = {
        {gameAPI::modeGuest, "profileData->has_guest_mode_data()"},
        {gameAPI::modeAttack, "profileData->has_attack_mode_data()"},
        {gameAPI::modeReplay, "profileData->has_replay_mode_data()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assertion);
        ProfileData answer = builder::answerForMode(c.mode);
        answer.clear_guest_mode_data();
        // A replay keeps its attack record because its base reads that too: in the mode table it
        // takes the attacker's unlock state. What it lacks is the replay record alone.
        if (c.mode != gameAPI::modeReplay) answer.clear_attack_mode_data();
        answer.clear_replay_mode_data();
        StarBase* base = load(answer);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->getMode(), c.mode);
        const std::vector<std::string> raised = asserts.take();
        // Stops the test before front() is called on an empty list. Only the first assertion is
        // compared, which leaves room for others raised while building from defaults.
        ASSERT_FALSE(raised.empty());
        EXPECT_EQ(raised.front(), c.assertion);
        // Lets go of this mode's base before the next pass loads another; TearDown would do so
        // only after the last one.
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(StarBaseTest, BuildHealthBeyondItsRangeIsTakenWithinIt) {
    // Finite values are brought into 0..100 and lose their fraction: -5 gives 0, 250 gives 100,
    // 42.9 gives 42. The range has to be applied before the conversion to an integer, since 6.9e22
    // does not fit in an int32_t and converting it is undefined. Minus infinity gives 100, not 0,
    // because the check for a finite number comes ahead of the range.
    const struct {
        float sent;
        int32_t taken;
    } cases[] = {{6.9e22f, 100}, {-5.0f, 0}, {250.0f, 100}, {std::nanf(""), 100}, {-INFINITY, 100}, {42.9f, 42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        answer.mutable_star_base()->clear_builds();
        builder::addBuild(answer, Building::btHeadquarters, 9, 3, 30, 30);
        builder::addBuild(answer, Building::btGattlingTower, 5, 3, 10, 10)->set_health_percent(c.sent);
        StarBase* base = load(answer);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->getBuildingByUID(5)->getHealthPercent(), c.taken);
        // A value out of range is corrected silently, without an assertion.
        EXPECT_TRUE(asserts.take().empty());
    }
}

// An attack expects 30 + 180 + 120 = 330 seconds of background run time; a replay also turns the
// idle timer off but expects 0. The mode names become test names, so they must differ from one
// another and hold only letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    AllModes, StarBaseModesTest,
    ::testing::Values(ModeCase{gameAPI::modeOwn, true, 0, 3, 42, gameAPI::AttackInfo::sInvalid},
                      ModeCase{gameAPI::modeGuest, true, 0, 2, 100, gameAPI::AttackInfo::sInvalid},
                      ModeCase{gameAPI::modeAttack, false, 30 + 180 + 120, 1, 100, gameAPI::AttackInfo::sInited},
                      ModeCase{gameAPI::modeReplay, false, 0, 1, 100, gameAPI::AttackInfo::sInited},
                      ModeCase{gameAPI::modeDeveloper, true, 0, 3, 100, gameAPI::AttackInfo::sInvalid},
                      ModeCase{gameAPI::modeEditor, true, 0, 3, 100, gameAPI::AttackInfo::sInvalid}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(StarBase::getModeName(info.param.mode)); });

}  // namespace
}  // namespace star_base_test
