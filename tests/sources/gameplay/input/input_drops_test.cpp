// Drops in an attack: hold-to-repeat, refusals, the battle state, teleport zones, heroes and technology aiming.
#include <gtest/gtest.h>

#include <cstdio>

#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "tests/sources/gameplay/input/input_rig.h"

namespace input_test {
namespace {

using gameAPI::AttackInfo;

// "spawnUnit 0 (x,y) released" split into its cell and flag.
struct Drop {
    Vec2 cell;
    bool released;
};

// Each line has to yield all four fields, so a line of another shape fails here with its text. The
// width in %7s leaves the eighth byte of the flag for the terminator.
std::vector<Drop> drops(const std::vector<std::string>& lines) {
    std::vector<Drop> result;
    for (const std::string& line : lines) {
        float x = 0, y = 0;
        char flag[8] = {};
        int type = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "spawnUnit %d (%f,%f) %7s", &type, &x, &y, flag), 4) << line;
        result.push_back({Vec2(x, y), std::string(flag) == "true"});
    }
    return result;
}

class InputDrops : public InputRig {};

TEST_F(InputDrops, HoldRepeatsEveryTenthAfterThreeTenthsAndReleaseDropsOnTheWholeCell) {
    struct Case {
        int32_t frames;
        size_t repeats;
    };
    // At 60 frames a second, 15 frames are 0.25 s, short of the first repeat; 21 are 0.35 s, past
    // the one at 0.3 s; 33 are 0.55 s, past those at 0.3, 0.4 and 0.5 s. Each count ends midway
    // between two repeats, so rounding in the summed time can't change the result.
    const Case cases[] = {{15, 0}, {21, 1}, {33, 3}};
    attack(AttackInfo::sBattle);
    input_manager::setSpawnType(0);
    const Vec2 held(40.0f, 12.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        hold(held, c.frames);
        const std::vector<Drop> made = drops(calls("spawnUnit"));
        // One more than the repeats, for the drop made on lifting the finger. It has to stop the
        // test, because the indexing below relies on the size.
        ASSERT_EQ(made.size(), c.repeats + 1);
        for (size_t i = 0; i < c.repeats; ++i) {
            EXPECT_FALSE(made[i].released);
            // A repeat may land up to one cell off on either axis, with a hundredth for float
            // error; only the release has to hit the held cell exactly.
            EXPECT_LE(std::fabs(made[i].cell.x - held.x), 1.01f);
            EXPECT_LE(std::fabs(made[i].cell.y - held.y), 1.01f);
        }
        EXPECT_TRUE(made.back().released);
        EXPECT_EQ(made.back().cell, held);
    }
}

// A drag in the battle is the camera's: a finger that leaves its point drops nothing, neither on the way (slowly
// enough that the drops would repeat meanwhile) nor where it is lifted, and each move goes on to the camera.
TEST_F(InputDrops, ADragInTheBattleIsTheCamerasAndDropsNothing) {
    attack(AttackInfo::sBattle);
    input_manager::setSpawnType(0);
    const Vec2 start = screenOf(Vec2(40.0f, 12.0f));
    down(start);
    const Vec2 step(8.0f, 4.0f);
    // Twenty moves of three frames each make 60 frames, a full second, well past the 0.3 s after
    // which a still finger would repeat.
    for (int32_t i = 1; i <= 20; ++i) {
        EXPECT_TRUE(move(start + step * static_cast<float>(i))) << "move " << i << " kept from the camera";
        for (int32_t frame = 0; frame < 3; ++frame) input_manager::update(kFrame);
    }
    up(start + step * 20.0f);
    EXPECT_EQ(calls("spawnUnit"), std::vector<std::string>{});
}

TEST_F(InputDrops, ForbiddenCellIsRefusedOncePerHold) {
    attack(AttackInfo::sBattle);
    input_manager::setSpawnType(0);
    // The held cell (34,34) lies at least four cells inside this block, so a repeat scattered by
    // one cell is still on forbidden ground.
    for (int32_t c = 30; c < 40; ++c)
        for (int32_t r = 30; r < 40; ++r) starbase_border::setCellInside(c, r, true);
    // The 40 frames cover several repeats and the release, yet one refusal is heard. The second
    // pass shows that the next hold is refused aloud again.
    for (int32_t i = 0; i < 2; ++i) {
        hold(Vec2(34.0f, 34.0f), 40);
        EXPECT_EQ(heard(), (std::vector<std::string>{"spawnUnitWrongPlace"}));
    }
    expectBorderShown();
}

TEST_F(InputDrops, BattleStateDecidesWhatATouchDoes) {
    struct Case {
        AttackInfo::Status status;
        bool timerEnabled;
        std::vector<std::string> heardPerTouch;
        AttackInfo::Status after;
    };
    // A touch in the preview calls no script and only moves the status on; in the battle it drops
    // a unit; before the preview it is refused and the status stays.
    const Case cases[] = {
        {AttackInfo::sPreview, true, {}, AttackInfo::sGoingToBattle},
        {AttackInfo::sBattle, true, {"spawnUnit 0 (40,12) true"}, AttackInfo::sBattle},
        {AttackInfo::sInited, true, {"spawnUnitWrongState"}, AttackInfo::sInited},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        AttackInfo& info = attack(c.status);
        ASSERT_EQ(info.getTimerEnabled(), c.timerEnabled);
        input_manager::setSpawnType(0);
        tapAt(screenOf(Vec2(40.0f, 12.0f)));
        EXPECT_EQ(heard(), c.heardPerTouch);
        EXPECT_EQ(info.getStatus(), c.after);
    }
}

TEST_F(InputDrops, EmptyGroupsAreToldOncePerHold) {
    AttackInfo& info = attack(AttackInfo::sBattle, {{0, 1}});
    input_manager::setSpawnType(0);
    tapAt(screenOf(Vec2(40.0f, 12.0f)));
    EXPECT_EQ(calls("spawnUnit 0").size(), 1u);
    // The script's spawnUnit is a recorder here, so the tap above spent nothing. The army's single
    // unit is taken directly, which leaves the group empty for the hold.
    ASSERT_GE(info.unitSpawn(0, 0, Vec2(40.0f, 12.0f)), 0);
    hold(Vec2(40.0f, 12.0f), 40);
    EXPECT_EQ(heard(), (std::vector<std::string>{"spawnUnitEmptyUnitGroups"}));
}

TEST_F(InputDrops, TeleportCapacityIsUsedByUnitsOnly) {
    AttackInfo& info = attack(AttackInfo::sBattle);
    info.setHeroAvailable(0, true);
    // The block covers the whole zone, cells 36 to 44 on both axes, so it is the zone that lets a
    // drop through on otherwise forbidden cells.
    for (int32_t c = 30; c < 50; ++c)
        for (int32_t r = 30; r < 50; ++r) starbase_border::setCellInside(c, r, true);
    const int32_t places = units::getUnitPlacesCount(0, 1);
    ASSERT_GT(places, 0);
    // Room for three units: one drop must leave two units' worth, and enough remains that a hero
    // wrongly charged to the zone would show in the count.
    TestZone zone(Vec2(40.0f, 40.0f), 4.0f, 3 * places);
    map::addTeleportZone(&zone);
    input_manager::setSpawnType(0);
    tapAt(screenOf(Vec2(40.0f, 40.0f)));
    EXPECT_EQ(heard(), (std::vector<std::string>{"spawnUnit 0 (40,40) true"}));
    EXPECT_EQ(zone.getZoneCapacityLeft(), 2 * places);
    input_manager::setSpawnType(input_manager::kHeroBase);
    tapAt(screenOf(Vec2(41.0f, 40.0f)));
    const std::vector<std::string> hero = calls("spawnHero");
    ASSERT_EQ(hero.size(), 1u);
    EXPECT_EQ(zone.getZoneCapacityLeft(), 2 * places);
    // A zone short of capacity: the teleport's own notice.
    ASSERT_TRUE(run("TechnologyHelper.spawnUnitFromTeleportError = function() heard[#heard + 1] = 'teleportError' end"));
    // One place short of a single unit, the largest capacity that still has to be refused.
    TestZone small(Vec2(40.0f, 40.0f), 4.0f, places - 1);
    // The first zone still has room for two units and covers the same cells, so it has to go or it
    // could take the drop.
    map::clearTeleportZones();
    map::addTeleportZone(&small);
    input_manager::setSpawnType(0);
    tapAt(screenOf(Vec2(40.0f, 40.0f)));
    EXPECT_EQ(heard(), (std::vector<std::string>{"teleportError"}));
    expectBorderShown();
}

TEST_F(InputDrops, AimIsCancelledByASecondFingerOrAMoveBeyond20Points) {
    struct Case {
        const char* name;
        bool secondFinger;
        float moveBy;
        bool cancelled;
    };
    // The two moves lie on either side of the 20-point limit, five points away from it.
    const Case cases[] = {
        {"second finger", true, 0.0f, true},
        {"moved 25 points", false, 25.0f, true},
        {"moved 15 points", false, 15.0f, false},
    };
    AttackInfo& info = attack(AttackInfo::sBattle);
    ASSERT_TRUE(info.addTechGroup(0, techs::ttAirStrike, 1, 10));
    input_manager::setTechType(techs::ttAirStrike);
    const Vec2 start = screenOf(Vec2(40.0f, 12.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        down(start);
        EXPECT_EQ(calls("useTech").size(), 1u);
        // One changed point with two fingers on screen: the count on screen is what tells this
        // touch from a first one.
        if (c.secondFinger) input_manager::onTouch(touch(TouchEvent::kBegan, {start + Vec2(100.0f, 0.0f)}, 2));
        if (c.moveBy > 0.0f) move(start + Vec2(c.moveBy, 0.0f));
        up(start + Vec2(c.moveBy, 0.0f));
        const std::vector<std::string> untouched = calls("untouch");
        ASSERT_EQ(untouched.size(), 1u);
        // A cancelled aim is reported with the point (0,0) and the cell (-1,-1). Comparing with
        // the flag checks both ways: the 15-point case must report something else.
        EXPECT_EQ(untouched[0] == "untouch (0,0) (-1,-1)", c.cancelled) << untouched[0];
    }
}

TEST_F(InputDrops, RobominePreviewFollowsTheHeldCellAndDropsAtTheEnd) {
    attack(AttackInfo::sBattle, {{4, 5}});
    input_manager::setSpawnType(4);
    // Half a second is long enough for ordinary units to repeat, so the single drop counted below
    // shows that this type waits for the release.
    hold(Vec2(40.0f, 12.0f), 30);
    const std::vector<std::string> lines = heard();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "showAtCell (40,12)");
    // The order matters: the drop is made first and the preview is hidden after it.
    EXPECT_EQ(lines[lines.size() - 2], "spawnUnit 4 (40,12) true");
    EXPECT_EQ(lines.back(), "hide");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "spawnUnit 4 (40,12) true"), 1);
}

}  // namespace
}  // namespace input_test
