// The teleport: its zone on the map, capacity used by drops, the script's notices and its one forced end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameplay/input/input_manager.h"
#include "tests/sources/gameplay/techs_logic/tech_rig.h"

namespace {

using battle_test::TechRig;
using Lines = std::vector<std::string>;
using namespace techs_logic;

// Starts a teleport from Lua, spends its capacity and follows the effect in the zone found on the
// map, in the calls its script hears and in the recorded attack log. One test runs the capacity
// out and expects a single end, even when the script forces another. The other changes the
// selected spawn type between updates and expects a notice only when the fit changes. The
// selection is global input state, so TearDown clears it before the rig goes down.
class TeleportTest : public TechRig {
protected:
    void TearDown() override {
        input_manager::setSpawnType(-1);
        TechRig::TearDown();
    }
};

TEST_F(TeleportTest, UsedUpCapacityEndsTheTeleportOnce) {
    gameAPI::StarBase* base = techBase({});
    auto* tele = tech<TeleportUpdateLogic>("Teleport", "tele", {20, 20});
    // The script's own forceEnd ends the logic as well: it is still heard once.
    answer("tele", "forceEnd", "function(me) tele:forceEnd() end");
    run("tele:setUID(5) tele:start()");
    // The teleport starts with 10 places, so a request for 6 finds the zone and one for 11 finds
    // nothing.
    EXPECT_EQ(map::findTeleportZone({21, 20}, 6), tele);
    EXPECT_EQ(map::findTeleportZone({21, 20}, 11), nullptr);
    map::findTeleportZone({21, 20}, 6)->useZone(6);
    EXPECT_EQ(tele->getZoneCapacityLeft(), 4);
    // 10 - 6 - 5 gives -1, and the notice carries that figure unclamped. The second call comes
    // after the end and adds no line.
    tele->useCapacity(5);
    tele->useCapacity(5);
    EXPECT_EQ(heardOf("tele"), (Lines{"tele setCapacity 10 10", "tele setCapacity 4 10", "tele setCapacity -1 10",
                                      "tele forceEnd"}));
    EXPECT_TRUE(tele->hasExpired());
    EXPECT_EQ(map::findTeleportZone({21, 20}, 0), nullptr) << "the zone left the map";
    // The brackets are needed because end is a keyword in Lua.
    run("tele:forceEnd() tele['end'](tele)");
    objectOf(tele)->removeSelf();
    EXPECT_TRUE(heard().empty());

    gameAPI::protocol::stop();
    gameAPI::AttackLog& log = base->getAttackInfo().getAttackLog();
    ASSERT_TRUE(log.finishRecording());
    // A second AttackLog plays the written log back, so the single finish is proved in the
    // recorded data and not just in the live calls.
    gameAPI::AttackLog player;
    attack_test::EventLines listener(&player);
    play(player, listener, attack_test::written(log));
    Lines finishes;
    for (const std::string& line : listener.lines)
        if (line.rfind("techFinish", 0) == 0) finishes.push_back(line);
    EXPECT_EQ(finishes, (Lines{"techFinish 5"}));
}

TEST_F(TeleportTest, TheScriptHearsWhetherTheSelectionFits) {
    gameAPI::StarBase* base = techBase({});
    ASSERT_TRUE(base->getAttackInfo().addUnitGroup(units::atMerc, units::utMarine, 1, 4, -1));
    const int32_t mercPlaces = input_manager::getSpecialUnitsPlaces(units::atMerc);
    ASSERT_EQ(mercPlaces, 4 * units::getUnitPlacesCount(units::utMarine, 1));
    // The cases below leave mercPlaces - 1. With 2 to 10 places that is 1 to 9: one short of what
    // the group needs, yet above zero, so the teleport does not run out on the way.
    ASSERT_TRUE(mercPlaces >= 2 && mercPlaces <= 10);
    auto* tele = tech<TeleportUpdateLogic>("Teleport", "tele", {20, 20});
    run("tele:start()");
    heard();
    struct Case {
        int32_t spawnType;
        int32_t capacityLeft;
        Lines heard;
    };
    const Case cases[] = {
        {-1, 10, {}},
        {1000, 10, {}},
        {101, mercPlaces - 1, {"tele setActive false"}},
        {1002, mercPlaces - 1, {"tele setActive true"}},
        {101, mercPlaces - 1, {"tele setActive false"}},
        {101, mercPlaces - 1, {}},
    };
    int32_t left = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spawnType);
        input_manager::setSpawnType(c.spawnType);
        // useCapacity takes an amount and not a level, hence the difference from the previous
        // case.
        if (c.capacityLeft != left) tele->useCapacity(left - c.capacityLeft);
        left = c.capacityLeft;
        heard();
        tele->update(0.1f);
        EXPECT_EQ(heardOf("tele setActive"), c.heard);
    }
    EXPECT_EQ(input_manager::getSpecialUnitsPlaces(units::atOwn), -1);
    EXPECT_EQ(asserts.take(), (Lines{"!\"Logic error!!!\""}));
}

}  // namespace
