// The grid of listed units: searches near a point find exactly the units a walk over the whole unit list finds,
// in the list's order, while units move across squares, leave the map, end and are replaced.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sources/gameplay/map/GamePosition.h"
#include "sources/gameplay/update_logic/unit_grid.h"
#include "tests/sources/gameplay/update_logic/battle_rig.h"

namespace {

using battle_test::BattleRig;
using Units = std::vector<const UnitUpdateLogic*>;

bool within(const UnitUpdateLogic* unit, const Vec2& centre, float range) {
    const Vec2 d = unit->getCenter() - centre;
    return !(d.x * d.x + d.y * d.y > range * range);
}

// The reference: the whole list in order.
Units byList(const Vec2& centre, float range) {
    Units found;
    for (const UnitUpdateLogic* unit : UnitUpdateLogic::units())
        if (within(unit, centre, range)) found.push_back(unit);
    return found;
}

Units byGrid(const Vec2& centre, float range) {
    Units found;
    unit_grid::forEachNear(centre, range, [&](const UnitUpdateLogic* unit) {
        if (within(unit, centre, range)) found.push_back(unit);
    });
    return found;
}

class UnitGridTest : public BattleRig {
protected:
    void TearDown() override {
        unit_grid::testing::setFullScan(false);
        BattleRig::TearDown();
    }

    // A place on the map, on a square's edge, just beside one, or off the map.
    Vec2 somewhere() {
        std::uniform_int_distribution<int> kind(0, 5);
        std::uniform_real_distribution<float> any(0.0f, 84.0f);
        std::uniform_int_distribution<int> edge(0, 21);
        switch (kind(mRandom)) {
            case 0: return {static_cast<float>(edge(mRandom) * 4), any(mRandom)};
            case 1: return {any(mRandom), std::nextafter(static_cast<float>(edge(mRandom) * 4), 0.0f)};
            case 2: return {any(mRandom) * 1.5f - 21.0f, any(mRandom) * 1.5f - 21.0f};
            default: return {any(mRandom), any(mRandom)};
        }
    }

    void expectListOrder() {
        ASSERT_EQ(unit_grid::size(), UnitUpdateLogic::getNumUnits());
        for (int32_t i = 0; i < unit_grid::size(); ++i)
            ASSERT_EQ(unit_grid::at(i), UnitUpdateLogic::units().at(i)) << "place " << i;
    }

    // Searches around random points and around units, at the exact distance of another unit.
    void expectSameSearches(int32_t searches) {
        std::uniform_real_distribution<float> range(0.0f, 12.0f);
        std::uniform_int_distribution<int> pick(0, UnitUpdateLogic::getNumUnits() - 1);
        for (int32_t i = 0; i < searches; ++i) {
            Vec2 centre = somewhere();
            float r = range(mRandom);
            if (i % 2 == 0) {
                const Vec2 a = UnitUpdateLogic::getUnit(pick(mRandom))->getCenter();
                const Vec2 b = UnitUpdateLogic::getUnit(pick(mRandom))->getCenter();
                if (std::isfinite(a.x) && std::isfinite(b.x)) {
                    centre = a;
                    r = std::sqrt((a - b).x * (a - b).x + (a - b).y * (a - b).y);
                }
            }
            ASSERT_EQ(byGrid(centre, r), byList(centre, r))
                << "search " << i << " at (" << centre.x << "," << centre.y << ") range " << r;
        }
    }

    std::mt19937 mRandom{20261217};
};

TEST_F(UnitGridTest, SearchesFindWhatTheWholeListFinds) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        names.push_back("u" + std::to_string(i));
        unit(names.back(), somewhere(), i % 3 != 0);
    }
    // Several units on one point, and one whose centre is no number.
    for (int i = 0; i < 4; ++i) unit("same" + std::to_string(i), {40.0f, 40.0f});
    UnitUpdateLogic* lost = unit("lost", {10.0f, 10.0f});
    lost->getPosition()->setPosFromCenter({std::numeric_limits<float>::quiet_NaN(), 10.0f});
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        expectListOrder();
        expectSameSearches(200);
        // Moves within and across squares, by centre and by corner, then ends among the first, last and middle.
        std::uniform_int_distribution<int> pick(0, UnitUpdateLogic::getNumUnits() - 1);
        for (int i = 0; i < 60; ++i) {
            GamePosition* position = UnitUpdateLogic::getUnit(pick(mRandom))->getPosition();
            if (i % 2) {
                position->setPosFromCenter(somewhere());
            } else {
                position->setSize(1 + i % 3);
                position->setPosition(position->getPosition() + Vec2(0.5f, -0.25f));
            }
        }
        for (int i = 0; i < 25; ++i) {
            const int index = i % 3 == 0 ? 0 : i % 3 == 1 ? UnitUpdateLogic::getNumUnits() - 1 : pick(mRandom) / 2;
            objectOf(UnitUpdateLogic::getUnit(index))->removeSelf();
        }
    }
    expectListOrder();
    // A search from a point or with a range that is no number takes every unit, as the list walk does.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(byGrid({nan, 3.0f}, 4.0f), byList({nan, 3.0f}, 4.0f));
    EXPECT_EQ(byGrid({30.0f, 30.0f}, nan), byList({30.0f, 30.0f}, nan));
    EXPECT_EQ(byGrid({30.0f, 30.0f}, std::numeric_limits<float>::infinity()).size(),
              static_cast<size_t>(UnitUpdateLogic::getNumUnits()));
}

TEST_F(UnitGridTest, AReplacedLogicLeavesItsSuccessorFiled) {
    UnitUpdateLogic* first = unit("u", {10.0f, 10.0f});
    GameLuaObject* object = objectOf(first);
    auto* path = new UnitPath({10.0f, 10.0f}, 1, pathFinder::kDefaulWalker, object, 1.0f);
    UnitUpdateLogic* second = update_logic_export::createUnitUpdateLogic(object, path);
    ASSERT_EQ(UnitUpdateLogic::getNumUnits(), 1);
    second->setIsEnemy(true);
    object->getGamePosition()->setPosFromCenter({60.0f, 60.0f});
    EXPECT_EQ(byGrid({60.0f, 60.0f}, 1.0f), Units{second});
    EXPECT_EQ(byGrid({10.0f, 10.0f}, 1.0f), Units{});
}

TEST_F(UnitGridTest, UnitsEndedDuringASearchAreSkipped) {
    for (const char* name : {"a", "b", "c", "d"}) unit(name, {20.0f, 20.0f});
    std::vector<int32_t> visited;
    unit_grid::forEachNear({20.0f, 20.0f}, 1.0f, [&](UnitUpdateLogic* unit) {
        visited.push_back(unit->getOwnerRef());
        if (visited.size() == 1) objectOf(UnitUpdateLogic::getUnit(2))->removeSelf();
    });
    EXPECT_EQ(visited.size(), 3u) << "the third unit ended before its turn";
    expectListOrder();
}

// Scripts called during a search may move units into or out of its range: the search visits what the walk over
// the list visits, each unit's distance taken when its turn comes.
TEST_F(UnitGridTest, UnitsMovedDuringASearchAreVisitedAsTheListWalkVisitsThem) {
    struct Case {
        const char* what;
        int32_t mover;  // the unit whose visit moves another
        int32_t moved;
        Vec2 to;
    };
    const Case cases[] = {
        {"a later unit comes into range", 0, 2, {20.0f, 20.5f}},
        {"a later unit leaves the range", 0, 3, {70.0f, 70.0f}},
        {"an earlier unit comes into range", 3, 1, {20.0f, 20.0f}},
        {"the visited unit moves itself away", 1, 1, {5.0f, 5.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<int32_t>> runs;
        for (const bool fullScan : {true, false}) {
            unit_grid::testing::setFullScan(fullScan);
            const Vec2 places[] = {{20.0f, 20.0f}, {50.0f, 50.0f}, {60.0f, 10.0f}, {20.5f, 20.0f}, {19.0f, 20.0f}};
            std::vector<UnitUpdateLogic*> units;
            for (int i = 0; i < 5; ++i) units.push_back(unit("m" + std::to_string(i), places[i]));
            std::vector<int32_t> visited;
            unit_grid::forEachNear({20.0f, 20.0f}, 1.5f, [&](UnitUpdateLogic* unit) {
                int32_t index = 0;
                while (units[static_cast<size_t>(index)] != unit) ++index;
                if (within(unit, {20.0f, 20.0f}, 1.5f)) visited.push_back(index);
                if (index == c.mover) units[static_cast<size_t>(c.moved)]->getPosition()->setPosFromCenter(c.to);
            });
            runs.push_back(visited);
            for (UnitUpdateLogic* unit : units) objectOf(unit)->removeSelf();
        }
        EXPECT_EQ(runs[1], runs[0]);
    }
}

}  // namespace
