// Taps, double taps, drags and the pre-builder on the map.
#include <gtest/gtest.h>

#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "tests/sources/gameplay/input/input_rig.h"

namespace input_test {
namespace {

using gameAPI::AttackInfo;

class InputTaps : public InputRig {
protected:
    // Two overlapping objects that take taps and may be selected.
    void twoObjects() {
        // Both objects will claim every tap, wherever it lands, so the hit test has to choose
        // between them by distance. A test that wants one target turns the other's getInside to
        // false.
        object("near", Vec2(20.0f, 20.0f), 3);
        object("far", Vec2(24.0f, 24.0f), 3);
        for (const char* name : {"near", "far"}) {
            answer(name, "getInside", "true");
            answer(name, "singleTapped", "true");
        }
        // Drops what the setup itself made the objects say, so that the first check sees only the
        // taps.
        heard();
    }
    // Reading takes every heard line, so calls that the filter leaves out, such as getInside, are
    // gone afterwards and can't be checked later.
    std::vector<std::string> selections() {
        std::vector<std::string> lines;
        for (const std::string& line : heard())
            if (line.find("setSelected") != std::string::npos || line.find("Tapped") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
};

TEST_F(InputTaps, NearestCentreIsSelectedAndEmptyGroundUnselects) {
    twoObjects();
    tapAt(screenOf(Vec2(21.0f, 21.0f)));
    EXPECT_EQ(selections(), (std::vector<std::string>{"near singleTapped", "near setSelected true"}));
    // From (23.5,23) the far object at (24,24) is about 1.1 cells away and the near one at (20,20)
    // about 4.6, so the choice passes to the far one.
    tapAt(screenOf(Vec2(23.5f, 23.0f)));
    // The new object is asked about the tap first; only once it accepts is the old one unselected
    // and the new one selected.
    EXPECT_EQ(selections(), (std::vector<std::string>{"far singleTapped", "near setSelected false",
                                                      "far setSelected true"}));
    // With neither object claiming the point, the tap counts as one on empty ground. The wait
    // after it is longer than the double-tap window.
    for (const char* name : {"near", "far"}) answer(name, "getInside", "false");
    mClock.advanceMs(500);
    tapAt(screenOf(Vec2(60.0f, 60.0f)));
    EXPECT_EQ(selections(), (std::vector<std::string>{"far setSelected false"}));
    EXPECT_EQ(input_manager::getSelectedObject(), nullptr);
}

TEST_F(InputTaps, DoubleTapWithin200Ms) {
    struct Case {
        double gapMs;
        const char* doubleAnswer;
        std::vector<std::string> second;
    };
    // The limit is inclusive: 200 ms is still a double tap, 250 ms is a new single one. A double
    // tap that the object declines falls back to a single tap, and a single tap on the selected
    // object unselects it.
    const Case cases[] = {
        {150.0, "true", {"near doubleTapped"}},
        {200.0, "true", {"near doubleTapped"}},
        {150.0, "false", {"near doubleTapped", "near singleTapped", "near setSelected false"}},
        {250.0, "true", {"near singleTapped", "near setSelected false"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gapMs) + " " + c.doubleAnswer);
        input_manager::init();
        map::shutdown();
        map::init();
        twoObjects();
        answer("near", "doubleTapped", c.doubleAnswer);
        answer("far", "getInside", "false");
        // Puts the first tap of this case well clear of the last tap of the previous one, so that
        // the two can't pair up as a double tap.
        mClock.advanceMs(1000);
        tapAt(screenOf(Vec2(20.0f, 20.0f)));
        EXPECT_EQ(selections(), (std::vector<std::string>{"near singleTapped", "near setSelected true"}));
        mClock.advanceMs(c.gapMs);
        tapAt(screenOf(Vec2(20.0f, 20.0f)));
        EXPECT_EQ(selections(), c.second);
    }
}

TEST_F(InputTaps, TapsInBattleNeverChangeTheSelection) {
    attack(AttackInfo::sBattle);
    twoObjects();
    answer("far", "getInside", "false");
    tapAt(screenOf(Vec2(20.0f, 20.0f)));
    // The object still hears the tap and accepts it, but no setSelected follows.
    EXPECT_EQ(selections(), (std::vector<std::string>{"near singleTapped"}));
    EXPECT_EQ(input_manager::getSelectedObject(), nullptr);
}

TEST_F(InputTaps, DragMovesOnlyPastTheThresholdOnEvenCellsAndKeepsTheCamera) {
    GameLuaObject* wall = object("wall", Vec2(30.0f, 30.0f), 2);
    answer("wall", "getInside", "true");
    answer("wall", "canDrag", "true");
    input_manager::selectObject(wall);
    const Vec2 start = screenOf(Vec2(30.0f, 30.0f));
    down(start);
    heard();
    // 39 points or less: no move, but the camera stays still.
    const Vec2 before = wall->getPosition();
    EXPECT_FALSE(move(start + Vec2(39.0f, 0.0f)));
    EXPECT_EQ(wall->getPosition(), before);
    // False means the move is kept from the camera. At 60 points the finger is well past the
    // threshold, so this time the wall has to move as well.
    EXPECT_FALSE(move(start + Vec2(60.0f, 0.0f)));
    const Vec2 cell = wall->getPosition();
    EXPECT_NE(cell, before);
    EXPECT_EQ(std::fmod(cell.x, 2.0f), 0.0f);
    EXPECT_EQ(std::fmod(cell.y, 2.0f), 0.0f);
    up(start + Vec2(60.0f, 0.0f));
}

TEST_F(InputTaps, ReleasedWhereItCannotStandGoesBackWhenUnselected) {
    GameLuaObject* wall = object("wall", Vec2(30.0f, 30.0f), 2);
    answer("wall", "getInside", "true");
    answer("wall", "canDrag", "true");
    answer("wall", "canEstablishHere", "false");
    input_manager::selectObject(wall);
    const Vec2 saved = wall->getPosition();
    const Vec2 start = screenOf(Vec2(30.0f, 30.0f));
    down(start);
    move(start + Vec2(200.0f, 0.0f));
    up(start + Vec2(200.0f, 0.0f));
    // Lifting the finger on a bad spot leaves the wall there, still selected; it is the
    // unselecting below that puts it back.
    EXPECT_NE(wall->getPosition(), saved);
    heard();
    input_manager::selectObject(nullptr);
    EXPECT_EQ(wall->getPosition(), saved);
    EXPECT_EQ(heardOf("wall setSelected"), (std::vector<std::string>{"wall setSelected false"}));
    expectBorderShown();
}

TEST_F(InputTaps, PrebuilderLandsOnEvenCellsFrom6To74) {
    struct Case {
        Vec2 cell;
        Vec2 expected;
    };
    // The cell is rounded to a whole one, then taken down to an even one, and kept within 6 to 74:
    // 41.4 gives 41 and then 40, 6.6 gives 7 and then 6, while 11.7 gives 12 and stays. So 41.4
    // doesn't go to 42, though that is the nearer even cell.
    const Case cases[] = {
        {{10.2f, 11.7f}, {10.0f, 12.0f}}, {{1.0f, 3.0f}, {6.0f, 6.0f}},   {{80.0f, 83.0f}, {74.0f, 74.0f}},
        {{41.4f, 40.6f}, {40.0f, 40.0f}}, {{73.9f, 6.6f}, {74.0f, 6.0f}},
    };
    for (const Case& c : cases) {
        // Lifting the finger ends the mode, so each case has to set it again.
        input_manager::setPrebuilderMode();
        EXPECT_TRUE(input_manager::isPrebuilderMode());
        down(screenOf(c.cell));
        EXPECT_FALSE(move(screenOf(c.cell)));
        EXPECT_EQ(input_manager::getBuilderCell(), c.expected) << c.cell.x << "," << c.cell.y;
        up(screenOf(c.cell));
        EXPECT_FALSE(input_manager::isPrebuilderMode());
        // The cell (-1,-1) stands for no cell chosen.
        EXPECT_EQ(input_manager::getBuilderCell(), Vec2(-1.0f, -1.0f));
    }
}

TEST_F(InputTaps, ScriptFunctionsReachTheState) {
    GameLuaObject* wall = object("wall", Vec2(30.0f, 30.0f), 2);
    lua_State* L = this->L();
    // Leaves the object on the Lua stack, from where the next call takes it and gives it a global
    // name for the script lines below.
    toLua(L, wall);
    lua_setglobal(L, "wallObject");
    ASSERT_TRUE(run("input_selectObject(wallObject)"));
    EXPECT_EQ(input_manager::getSelectedObject(), wall);
    EXPECT_EQ(eval("input_getSelectedObject() ~= nil"), "true");
    ASSERT_TRUE(run("input_unselectObject(); input_setSpawnType(101); input_setTechType(3)"));
    EXPECT_EQ(eval("input_getSelectedObject()"), "nil");
    EXPECT_EQ(input_manager::getSpawnType(), 101);
    ASSERT_TRUE(run("input_editorSetPrebuilderMode()"));
    EXPECT_EQ(eval("input_editorIsPrebuilderMode()"), "true");
    EXPECT_EQ(eval("input_editorIsBuilderMode()"), "false");
    ASSERT_TRUE(run("input_selectScrollElem(4)"));
    // The pre-builder mode alone left this false; choosing an element of the scroll turns it on.
    EXPECT_EQ(eval("input_editorIsBuilderMode()"), "true");
}

// A handler that removes its own object: the input manager keeps neither the tapped nor the selected object and
// calls nothing more on it.
TEST_F(InputTaps, AHandlerThatRemovesItsObjectLeavesNothingBehind) {
    struct Case {
        const char* name;
        const char* removingAnswer;  // the object removed and the call it removes itself in
        const char* method;
        std::vector<std::string> second;  // the tap on "far" after "near" was selected
    };
    // In the first case the handler returns true, yet no setSelected follows, as the object is
    // gone. In the second the old selection goes while it is being let go: it gets no setSelected
    // false, and the far object is selected all the same.
    const Case cases[] = {
        {"in singleTapped", "near", "singleTapped", {"near singleTapped"}},
        {"in canDrag of the old selection", "near", "canDrag", {"far singleTapped", "near canDrag", "far setSelected true"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input_manager::init();
        map::shutdown();
        map::init();
        twoObjects();
        answer("near", "canDrag", "true");
        answer("far", "getInside", "false");
        const bool onFirstTap = std::string(c.method) == "singleTapped";
        // The tap handler has to be in place before the first tap. The canDrag one is set only
        // after near is selected, so that the removal happens during the change of selection.
        if (onFirstTap) answer(c.removingAnswer, c.method, "function(me) me.object:removeSelf() return true end");
        mClock.advanceMs(1000);
        tapAt(screenOf(Vec2(20.0f, 20.0f)));
        if (!onFirstTap) {
            EXPECT_EQ(selections(), (std::vector<std::string>{"near singleTapped", "near setSelected true"}));
            answer(c.removingAnswer, c.method, "function(me) me.object:removeSelf() return true end");
            // The two swap roles, so the tap at (24,24) can only reach the far object.
            answer("near", "getInside", "false");
            answer("far", "getInside", "true");
            mClock.advanceMs(1000);
            tapAt(screenOf(Vec2(24.0f, 24.0f)));
        }
        std::vector<std::string> lines;
        for (const std::string& line : heard())
            if (line.find("Tapped") != std::string::npos || line.find("setSelected") != std::string::npos ||
                line.find("canDrag") != std::string::npos || line.find("establishHere") != std::string::npos)
                lines.push_back(line);
        EXPECT_EQ(lines, c.second);
        // Only the second case ends with a selection, the far object.
        EXPECT_EQ(input_manager::getSelectedObject() != nullptr, !onFirstTap);
        // A quick second tap where the removed object stood reaches nothing that is gone.
        mClock.advanceMs(50);
        tapAt(screenOf(Vec2(20.0f, 20.0f)));
        heard();
    }
}

// Every script call of the hit test and the taps may remove its own object or another one: nothing gone is called
// or read afterwards, and the next tap still selects the object that stands there.
TEST_F(InputTaps, EveryObjectCallbackMayRemoveItsObjectOrAnother) {
    struct Case {
        const char* method;
        const char* caller;
        const char* removed;
    };
    // Both objects are asked getInside, so either may remove the other in the middle of the hit
    // test; the taps and the selection go to the nearest one, so near is the caller there.
    const Case cases[] = {
        {"getInside", "near", "near"},       {"getInside", "near", "far"},       {"getInside", "far", "near"},
        {"singleTapped", "near", "near"},    {"singleTapped", "near", "far"},    {"doubleTapped", "near", "near"},
        {"doubleTapped", "near", "far"},     {"setSelected", "near", "near"},    {"setSelected", "near", "far"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caller) + " " + c.method + " removes " + c.removed);
        input_manager::init();
        map::shutdown();
        map::init();
        twoObjects();
        ASSERT_TRUE(run("removed = false"));
        // The flag lets the handler remove its target just once, as later calls come while that
        // object may already be gone. It still returns true, so the tap goes on as if accepted.
        answer(c.caller, c.method,
               std::string("function(me) if not removed then removed = true objects['") + c.removed +
                   "'].object:removeSelf() end return true end");
        mClock.advanceMs(1000);
        tapAt(screenOf(Vec2(20.0f, 20.0f)));
        mClock.advanceMs(100);
        // The second tap comes 100 ms after the first, inside the double-tap window, which is what
        // brings doubleTapped into play.
        tapAt(screenOf(Vec2(20.0f, 20.0f)));
        // Shows that the handler did run; without this a case whose callback is never reached
        // would pass unnoticed.
        EXPECT_EQ(eval("removed"), "true");
        GameLuaObject* next = object("next", Vec2(50.0f, 50.0f), 3);
        answer("next", "getInside", "true");
        answer("next", "singleTapped", "true");
        // An object that survived would still claim every tap, so both names are turned off to
        // leave the new one as the only target.
        for (const char* name : {"near", "far"}) answer(name, "getInside", "false");
        mClock.advanceMs(1000);
        tapAt(screenOf(Vec2(50.0f, 50.0f)));
        EXPECT_EQ(input_manager::getSelectedObject(), next);
        heard();
    }
}

}  // namespace
}  // namespace input_test
