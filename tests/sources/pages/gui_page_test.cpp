// The main road of a player's action on a real script page: the page fades in, a tap on its button reaches the
// script, an empty spot reaches the map, and a switch from the script fades out and starts the next page on a new
// script state. Also the page functions and the element exports seen from a script.

#include "tests/sources/pages/page_rig.h"

namespace {

using page_test::GUIPageTest;
using page_test::Records;
using page_test::testPage;
using ui_test::touchAt;

// Runs one page from request to click. The page is looked up after a frame has run, while its fade
// is still active; the same tap is made during and after the fade, and the script's records show
// that the first left no trace.
TEST_F(GUIPageTest, ATapOnTheButtonReachesTheScriptAfterTheFade) {
    page_manager::gotoPage("GUIPage", testPage(2, "first"));
    frames(1);
    ASSERT_NE(page(), nullptr);
    EXPECT_STREQ(page()->getTableName(), "Test");
    EXPECT_TRUE(page()->getFader()->isActive());
    tap(20, 20);
    // The create record is the whole list: the tap during the fade added nothing behind it. take()
    // also empties the records, so the next check sees what the second tap caused.
    EXPECT_EQ(take(), Records{"create 200 100 2 first 0  false nil"}) << "touches wait for the fade";
    frames(3);
    EXPECT_FALSE(page()->getFader()->isActive());
    UIElement* root = page()->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), UIElement::getScreen());
    EXPECT_EQ(root->getLayer(), 10000);
    tap(20, 20);
    // One tap yields three property events and then the click, and the comparison fixes that
    // order.
    EXPECT_EQ(take(), (Records{"prop panel.buy 3 2 0", "prop panel.buy 3 6 0", "prop panel.buy 3 1 0",
                               "clicked panel.buy"}));
    // The button kept the touch, so the map was not told about it.
    EXPECT_EQ(events.count(EVENT_TOUCH_MAP), 0u);
}

TEST_F(GUIPageTest, AnEmptySpotReachesTheMapOnceTheGameRuns) {
    startPage();
    take();
    tap(150, 80);
    EXPECT_EQ(take(), Records{}) << "nothing reaches the map before the game runs";
    game::init(0);
    ASSERT_TRUE(game_state::isInited());
    tap(150, 80);
    // One record for the press and one for the release, which is why the event count below is 2
    // after a single tap.
    EXPECT_EQ(take(), (Records{"map", "map"}));
    EXPECT_EQ(events.count(EVENT_TOUCH_MAP), 2u);
}

// The records interleave: for each touch the button's events come first and the map's record
// follows, so the press gives one property event and a map record, and the release gives two
// property events, the click and a map record.
TEST_F(GUIPageTest, InTheEditorsPlacingModeEveryTouchAlsoReachesTheMap) {
    startPage();
    take();
    game::init(0);
    input_manager::setEditorPrebuilder(true, Vec2(4, 4));
    tap(20, 20);  // the button takes it, and so does the map
    EXPECT_EQ(take(), (Records{"prop panel.buy 3 2 0", "map", "prop panel.buy 3 6 0", "prop panel.buy 3 1 0",
                               "clicked panel.buy", "map"}));
    input_manager::selectScrollElem(0);  // a building chosen for placing: a release builds it
    tap(150, 80);
    EXPECT_EQ(take(), (Records{"map", "built", "map"}));
    // The count runs through the whole test: two touches on the button plus two on the empty spot.
    // It must still be 4 after the last tap, made with the mode off.
    EXPECT_EQ(events.count(EVENT_TOUCH_MAP), 4u);
    // The mode and the chosen element belong to input_manager and not to the page, so both are put
    // back before the last tap.
    input_manager::setEditorPrebuilder(false, Vec2(-1, -1));
    input_manager::selectScrollElem(-1);
    tap(20, 20);
    EXPECT_EQ(take().back(), "clicked panel.buy") << "outside the mode the button keeps it";
    EXPECT_EQ(events.count(EVENT_TOUCH_MAP), 4u);
}

TEST_F(GUIPageTest, MapTouchesReachTheInputOnlyOnceTheScriptsOpenIt) {
    startPage();
    game::init(0);
    // Fires the map events directly, without going through the elements. The last two arguments of
    // touchAt are the previous point, so the move goes from x 150 to x 50, a drag of 100. The
    // state is read between the move and the release, while the finger is still down.
    const auto drag = [] {
        TouchEvent began = touchAt(TouchEvent::kBegan, 150, 80);
        event::fire(EVENT_TOUCH_MAP, &began);
        TouchEvent moved = touchAt(TouchEvent::kMoved, 50, 80, 150, 80);
        event::fire(EVENT_TOUCH_MAP, &moved);
        const bool dragging = camerahlx::isDragging();
        TouchEvent ended = touchAt(TouchEvent::kEnded, 50, 80, 50, 80);
        event::fire(EVENT_TOUCH_MAP, &ended);
        return dragging;
    };
    EXPECT_FALSE(drag());
    // The call is made twice on purpose: a script may repeat it, and the drag must work afterwards
    // all the same.
    ASSERT_TRUE(run("gameStartListenInput() gameStartListenInput()"));
    EXPECT_TRUE(drag());
    // Takes the game's handler off the event again, so that it does not stay subscribed after this
    // test.
    event::unsubscribeHandler(EVENT_TOUCH_MAP, &game::onEvent);
}

TEST_F(GUIPageTest, RemovingTheScreenInsideTheClickHandlerIsSafe) {
    startPage();
    take();
    // The flag is a script global set after the page has started; the click handler is what acts
    // on it, in the middle of the engine's dispatch of the tap.
    run("removeOnClick = true");
    tap(20, 20);
    EXPECT_EQ(take().back(), "clicked panel.buy");
    EXPECT_EQ(page()->getRoot(), nullptr);
    // The page itself is still current and has to get through frames and a tap with a null root;
    // the empty record list shows that no part of the removed tree still hears touches.
    frames(2);
    tap(20, 20);
    EXPECT_EQ(take(), Records{});
}

// Follows one switch over four frames. After two the old page is still current; then a second
// request replaces the target. The third frame ends the fade and the fourth destroys the old page
// and creates the new one. Had the second request restarted the fade, the third frame would not
// have reported its end.
TEST_F(GUIPageTest, ASwitchFromTheScriptFadesToBlackAndStartsOnANewState) {
    startPage();
    take();
    run("gotoPageFromLUA('scripts/ui/Test.lua', 5)");
    // Valid only until the switch takes place, so it is compared during the fade and not used
    // after the last frame.
    BasePage* old = page();
    EXPECT_TRUE(old->getFader()->isActive());
    frames(2);
    EXPECT_EQ(page(), old) << "the old page stays while the screen darkens";
    run("gotoPageFromLUA('scripts/ui/Test.lua', 7)");
    frames(1);
    EXPECT_EQ(take(), Records{"faded in"}) << "the fade kept its progress";
    frames(1);
    EXPECT_EQ(take(), (Records{"destroy", "create 200 100 -1  -1  false nil"}))
        << "the second request replaced the first and the new state knows nothing of the old";
    ASSERT_NE(page(), nullptr);
    // Layer 7 comes from the second request; the first asked for 5.
    EXPECT_EQ(page()->getRoot()->getLayer(), 7);
}

TEST_F(GUIPageTest, ScriptsSeeConstantsListenersAndStaleHandles) {
    startPage();
    EXPECT_EQ(eval("UIPButton.LINEAR"), "0");
    run("x = UIElement_create('x', true)");
    EXPECT_EQ(eval("x:button().INSTANTLY"), "3");
    run("UIElement:remove(x)");
    EXPECT_EQ(eval("InitPageType.tStarBaseForWarReplay"), "14");
    EXPECT_EQ(eval("getTopPageName()"), "TestRoot");
    EXPECT_EQ(eval("web_getPublisherName()"), "");
    // Two accessor calls on one element, to show below that a mode set through one handle is read
    // back through the other.
    run("e = UIElement_create('e', true); b1 = e:button(); b2 = e:button()");
    run("b1:setMode(1)");
    EXPECT_EQ(eval("b2:getMode()"), "1") << "a second accessor call answers the same property";
    logCapture.start();
    run("e:addListener(e)");
    // An element is not a listener. The wrong type is reported in the log, whereas nil, passed
    // next, raises no assertion.
    EXPECT_THAT(logCapture.take(), ::testing::HasSubstr("where [luaL_UIListener] is expected"));
    run("e:addListener(nil)");
    EXPECT_EQ(asserts.take(), Texts{});
    run("UIElement:remove(e)");
    // Both the element's handle and the handle of its button outlive the removal in the script. A
    // call on either has to answer nil instead of reaching freed memory or raising a script error.
    EXPECT_EQ(eval("e:getCharName()"), "nil");
    EXPECT_EQ(eval("b1:getMode()"), "nil");
}

TEST_F(GUIPageTest, ScriptsDriveEveryPropertyThroughItsAccessor) {
    startPage();
    run("e = UIElement_create('e', true); e:setSize(Vec2(200, 100)); t1 = e:text(); t2 = e:text()");
    run("t1:setFontColor(0xff112233)");
    EXPECT_EQ(eval("string.format('%x', t2:getFontColor())"), "ff112233") << "text twice is one property";
    EXPECT_EQ(eval("t1.cmDockCenter"), "3");
    EXPECT_EQ(eval("t1:setup('', 'Bender', 14, 0xffffffff, Vec2(0, 0), UIPText.cmDockLeftTop, false, false)"), "true");
    EXPECT_EQ(eval("t1:getTextSprite()"), "nil");

    run("bar = e:bar(); bar:setProgress(150)");
    // The progress is clamped to its upper bound: 150 is stored as 100.
    EXPECT_EQ(eval("bar:getProgress()"), "100");
    EXPECT_EQ(eval("bar:getRealSize().x"), "0") << "before set-up";
    run("s = e:scroller(); s:setup(1, 2); row = UIElement_create('row', true); row:setSize(Vec2(50, 300)); s:add(row)");
    run("s:flushAndArrange(Vec2(0, 0), false); s:setScrollPercent(50)");
    // The row is 300 high in an element 100 high, which leaves 200 to scroll. Half of that moves
    // the container up by 100, hence the negative y.
    EXPECT_EQ(eval("s:getContainer():getPosition().y"), "-100");
    EXPECT_EQ(eval("s:getFirstChild():getCharName()"), "row");
    run("sl = e:slider(); sl:setSliderPercent(30)");
    EXPECT_EQ(eval("sl:getSliderPercent()"), "30");
    run("edit = e:textEdit(); e:setVisible(false)");
    // The element was hidden just before, and editing cannot start on a hidden element.
    EXPECT_EQ(eval("edit:startEdit()"), "false");
    asserts.take();
    // Smoke calls for the remaining accessors: no result is compared here, and the background's
    // material does not exist.
    run("e:clipRect():setup(3); e:scaledBg():setup('absent_%s', false); e:touchWall():setDisabled(true)");

    run("UIElement:remove(e)");
    EXPECT_EQ(eval("t1:getFontSize()"), "nil") << "handles of a removed element's properties";
    EXPECT_EQ(eval("s:getScrollPercent()"), "nil");
}

// Each row leaves out trailing arguments of a script call. The call must go on with a converted
// value, false for a boolean and 0 for an int, and log one warning per missing argument, naming
// the type it wanted.
TEST_F(GUIPageTest, LeftOutArgumentsWarnAndConvertAsWrongOnes) {
    startPage();
    // Two small trees that hang under no page: p holds c, and q holds d as well as the scroller s
    // with its row r. The rows of the table work on these by name.
    run("p = UIElement_create('p', true); c = UIElement_create('c', true); p:addChild(c)");
    run("q = UIElement_create('q', true); d = UIElement_create('d', true); q:addChild(d)");
    run("s = q:scroller(); s:setup(1, 2); r = UIElement_create('r', true); s:add(r)");
    // The rows run in order on the same script state, so later ones build on earlier ones. A check
    // of '1' proves no effect; such a row tests the warning and that the script still evaluates
    // afterwards.
    struct Case {
        const char* call;
        std::vector<std::string> kinds;  // the warnings, in order
        const char* check;               // what the converted argument did
        // What the script must answer to check, as text. For example removeChildren without its
        // flag gives 'nilc': p has no child left, yet c still answers its name, so it was detached
        // and not destroyed. Likewise closePopupFromLUA without its flag closes the top popup
        // alone: three roots have been made by then, and the one before the last still has its
        // popup.
        const char* expected;
    } cases[] = {
        {"p:setPosition(Vec2(10, 0))", {"boolean"}, "c:getGlobalPositionLT().x", "0"},
        {"p:setGlobalPosition(Vec2(30, 0))", {"boolean"}, "c:getGlobalPositionLT().x", "0"},
        {"s:removeAll()", {"boolean"}, "r:getCharName()", "r"},
        {"p:removeChildren()", {"boolean"}, "tostring(p:getFirstChild()) .. c:getCharName()", "nilc"},
        {"x = UIElement_create('x')", {"boolean"}, "x:inScreenSpace()", "false"},
        {"y = UIElement:create('y')", {"boolean"}, "y:inScreenSpace()", "false"},
        {"p:setScaledSize(Vec2(20, 20))", {"boolean"}, "1", "1"},
        {"p:setAlpha(0.5)", {"boolean"}, "p:getAlpha()", "0.5"},
        {"p:setAlphaRate(1)", {"boolean"}, "1", "1"},
        {"p:setDisabled(true)", {"boolean"}, "p:isDisabled()", "true"},
        {"p:adjustColor(0, 1, 1)", {"boolean"}, "1", "1"},
        {"p:setHue(0)", {"boolean"}, "1", "1"},
        {"p:setSaturation(1)", {"boolean"}, "1", "1"},
        {"p:setBrightness(1)", {"boolean"}, "1", "1"},
        {"p:image():setMaterial('absent')", {"boolean"}, "p:image():getMaterial()", "nil"},
        {"p:scaledBg():setup('absent_%s')", {"boolean"}, "1", "1"},
        {"s:flushAndArrange(Vec2(0, 0))", {"boolean"}, "1", "1"},
        {"p:slider():setup(0, 'k', 'kp', 'b', 'a', 1)", {"boolean"}, "1", "1"},
        {"pageFadeOut()", {"float"}, "1", "1"},
        {"pageFadeIn()", {"float"}, "1", "1"},
        {"big_request_loader_query('absent', nil, nil)", {"boolean"}, "1", "1"},
        {"showPopupFromLUA('scripts/ui/Test.lua')", {"int", "boolean"}, "roots[#roots]:getLayer()", "0"},
        {"showPopupFromLUA('scripts/ui/Test.lua', 20000, false); closePopupFromLUA()", {"boolean"},
         "#roots .. ' ' .. tostring(BasePage_getPopupByRoot(roots[#roots - 1]) ~= nil)", "3 true"},
        {"gotoPageFromLUA('scripts/ui/Test.lua')", {"int"}, "1", "1"},
    };
    for (const Case& c : cases) {
        logCapture.start();
        run(c.call);
        const std::string log = logCapture.take();
        size_t at = 0;
        for (const std::string& kind : c.kinds) {
            // The search resumes behind the previous match, so a second warning must come later in
            // the log. For the popup without layer and flag that means int first and then boolean.
            at = log.find("function must return a " + kind + ", actual return type is [no value]\n", at);
            // Fatal, because the lines below go on searching from this position.
            ASSERT_NE(at, std::string::npos) << c.call << " lacks the " << kind << " warning in order:\n" << log;
            EXPECT_NE(log.find("stack traceback:", at), std::string::npos) << c.call;
            // Steps past the start of this match; otherwise a second warning of the same kind
            // would be satisfied by the first one.
            ++at;
        }
        EXPECT_EQ(eval(c.check), c.expected) << c.call;
    }
    asserts.take();
    // The last row has requested a page switch, and the new page gets a new script state without
    // these names, so the elements are removed while the script can still reach them. c and r are
    // listed themselves because earlier rows detached them from their parents.
    run("for _, e in ipairs({p, c, q, r, x, y}) do UIElement:remove(e) end");
    // Gives the switch requested by the last row enough frames to fade out and start the new page.
    frames(10);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getRoot()->getLayer(), 0) << "the switch's left-out layer is 0";
}

// Goes through the life of a popup stack: two popups with the same requested layer, blocking,
// listeners, closing one by its root and closing the rest. Index 0 is the bottom of the stack.
TEST_F(GUIPageTest, PopupsStackTheirLayersTakeTheTouchesAndCloseByRoot) {
    startPage();
    run("showPopupFromLUA('scripts/ui/Test.lua', 20000, false)");
    run("showPopupFromLUA('scripts/ui/Test.lua', 20000, false)");
    ASSERT_EQ(page_manager::getNumPopups(), 2);
    auto* first = dynamic_cast<BasePage*>(page_manager::getPopup(0));
    auto* second = dynamic_cast<BasePage*>(page_manager::getPopup(1));
    EXPECT_EQ(first->getRoot()->getLayer(), 20000);
    // Both scripts asked for 20000; the second popup is placed 2000 above the first so that it
    // covers it.
    EXPECT_EQ(second->getRoot()->getLayer(), 22000);
    take();
    tap(20, 20);
    EXPECT_EQ(take(), Records{}) << "a new popup is blocked until its script unblocks it";
    // roots holds the root elements in the order they were created, so its last entry belongs to
    // the top popup. It is looked up by root because the script has no other handle to the popup
    // here.
    run("BasePage_getPopupByRoot(roots[#roots]):setBlocked(false)");
    tap(20, 20);
    EXPECT_EQ(take().back(), "clicked panel.buy") << "only the top popup sees the tap";
    run("p1 = BasePage_getPopupByRoot(roots[#roots])");
    run("p0 = BasePage_getPopupByRoot(roots[#roots - 1])");
    EXPECT_EQ(eval("p0 ~= nil and p1 ~= nil"), "true");
    run("e = UIElement_create('e', true); e:addListener(p0); e:addListener(p1)");
    EXPECT_EQ(asserts.take(), Texts{}) << "pages are listeners";
    run("e:addListener(p1)");
    // Exactly one assertion: p1 was accepted the first time, and only the repeat is refused.
    EXPECT_EQ(asserts.take().size(), 1u) << "a listener added twice is refused";
    run("UIElement:remove(e)");
    run("closeConcretePopup(roots[#roots])");
    EXPECT_EQ(page_manager::getNumPopups(), 1);
    EXPECT_EQ(page_manager::getPopup(0), first);
    run("showPopupFromLUA('scripts/ui/Test.lua', 20000, false)");
    // The layer freed by the closed popup is used again: one popup is left below, so the new one
    // gets 22000 and not 24000.
    EXPECT_EQ(dynamic_cast<BasePage*>(page_manager::getPopup(1))->getRoot()->getLayer(), 22000);
    // With true every open popup goes, not just the top one.
    run("closePopupFromLUA(true)");
    EXPECT_EQ(page_manager::getNumPopups(), 0);
    EXPECT_EQ(eval("getTopPageName()"), "TestRoot");
}

TEST_F(GUIPageTest, TheForcedElementTakesTouchesFirstAndForgetsPagesAndItsRemoval) {
    startPage();
    // The forced button covers x 10 to 50 and y 10 to 30, so the tap at (20, 20) hits it as well
    // as the page's own button. It is not added to the page's root, which lets it outlive the
    // page.
    run("forced = UIElement_create('forced', true); forced:setSize(Vec2(40, 20)); "
        "forced:setPosition(Vec2(10, 10), true); forced:button(); pageSetForceElement(forced)");
    take();
    tap(20, 20);
    EXPECT_EQ(take(), (Records{"prop forced 3 2 0", "prop forced 3 6 0", "prop forced 3 1 0", "clicked forced"}))
        << "the forced button takes the touch before the page's own button";
    run("gotoPageFromLUA('scripts/ui/Test.lua', 5)");
    // Enough frames for the fade-out, the start of the new page and its fade-in. Without them the
    // silence checked below could come from a fade that still holds touches back.
    frames(6);
    ASSERT_NE(page(), nullptr);
    take();
    tap(20, 20);
    EXPECT_EQ(take(), Records{}) << "the old page is no listener any more; the forced button still takes the touch";
    UIElement::remove(BasePage::getForcedElement());
    EXPECT_EQ(BasePage::getForcedElement(), nullptr) << "removing the forced element clears it";
    // The same spot again: with the forced button gone, the tap gets through to the new page's
    // button.
    tap(20, 20);
    EXPECT_EQ(take().back(), "clicked panel.buy");
}

// A request for a page name that is not registered is dropped: after a frame the very same page
// object is still current.
TEST_F(GUIPageTest, AnUnknownPageKeepsTheCurrentOne) {
    startPage();
    BasePage* current = page();
    page_manager::gotoPage("NoSuchPage", testPage());
    frames(1);
    EXPECT_EQ(page(), current);
}

// A page script that cannot be run is reported by the script host alone; the page stands without a root.
TEST_F(GUIPageTest, AMissingScriptIsReportedByTheScriptHost) {
    BasePage::PageInitParams init;
    // Copies into the record's own character array, so the path and its terminator have to fit in
    // it.
    std::strcpy(init.scriptPath, "scripts/ui/Missing.lua");
    PageParams params;
    params.setRecord(0, init);
    // Capture starts before the request, since the script is loaded somewhere between the request
    // and the end of the next frame.
    logCapture.start();
    page_manager::gotoPage("GUIPage", params);
    frames(1);
    const std::string log = logCapture.take();
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getRoot(), nullptr);
    // The one error is the script host's; the page's calls then fail with their own warnings.
    std::istringstream lines(log);
    std::vector<std::string> errors;
    for (std::string line; std::getline(lines, line);)
        if (line.find("[!!!ERROR!!!]") != std::string::npos) errors.push_back(line);
    // Fatal, because errors[0] is read next. The failed onCreate call is in the log too, but as a
    // warning without the error mark, so it does not count here.
    ASSERT_EQ(errors.size(), 1u) << log;
    EXPECT_THAT(errors[0], ::testing::EndsWith(":  file not found [scripts/ui/Missing.lua]"));
    EXPECT_THAT(log, ::testing::HasSubstr("onCreate attempt to call a nil value"));
}

// A popup that closes itself from one of its own callbacks is off the stack and torn down at once; the object is
// deleted only after the callback has returned, and calls no script of its own meanwhile.
TEST_F(GUIPageTest, APopupClosingItselfFromItsOwnCallbackIsTornDownAtOnce) {
    startPage();
    // closeFrom names the callback in which the script closes its own popup, and act makes the
    // engine call that callback.
    struct Case {
        const char* closeFrom;
        void (*act)();
    };
    const Case cases[] = {
        {"update", [] { frames(1); }},
        {"click", [] { tap(20, 20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeFrom);
        run("closeFrom = nil; showPopupFromLUA('scripts/ui/Test.lua', 20000, false)");
        run("BasePage_getPopupByRoot(roots[#roots]):setBlocked(false)");
        ASSERT_EQ(page_manager::getNumPopups(), 1);
        // Drops the records of opening the popup before the script is told to close it, so that
        // heard holds what the act caused.
        take();
        run(std::string("closeFrom = '") + c.closeFrom + "'");
        c.act();
        run("closeFrom = nil");
        EXPECT_EQ(page_manager::getNumPopups(), 0);
        const Records heard = take();
        EXPECT_FALSE(heard.empty());
        // The expectation above does not stop the test, and back() on an empty vector is
        // undefined, hence the second check.
        if (!heard.empty()) EXPECT_EQ(heard.back(), "destroy") << "the popup's teardown comes last";
        EXPECT_EQ(eval("getTopPageName()"), "TestRoot");
    }
}

// Every callback from the engine into a page or popup script may close or remove its own page, another popup or
// the page itself, or remove elements and create others in their slots: nothing is touched after it is gone, the
// script side of a closed popup is done before the callback goes on, and the interface takes input afterwards.
TEST_F(GUIPageTest, EveryScriptCallbackMayCloseOrRemoveItsOwnPageAndOthers) {
    const auto screenSizeChanged = [] { event::fire(EVENT_SCREEN_SIZE_CHANGED, nullptr); };
    const auto back = [] { event::fire(EVENT_BACK_KEY, nullptr); };
    const auto tapButton = [] { tap(20, 20); };
    const auto frame = [] { frames(1); };
    // A short fade started by the script, run over two frames so that its end reaches the page's
    // callback inside the trigger.
    const auto fadeIn = [] { run("pageFadeIn(0.1)"); frames(2); };
    // A vertical list under the page's root, 300 units of content in 50 shown, clear of the button and the map's spot.
    const auto buildList = [] {
        // The list covers x 60 to 120 and y 40 to 90, so the finger at x 90 in the helpers below
        // starts inside it. It is added to the newest root, the page's own in the rows that use
        // it.
        run("list = UIElement_create('list', true) roots[#roots]:addChild(list) list:setPosition(Vec2(60, 40), true) "
            "list:setSize(Vec2(60, 50)) list:scroller():setup(1, 0) "
            "for i = 1, 3 do local item = UIElement_create('item', true) item:setSize(Vec2(60, 100)) "
            "list:scroller():add(item) end list:scroller():flushAndArrange(Vec2(0, 0), false)");
    };
    // A finger drags the list up by 20 twice; three frames of inertia follow.
    const auto scrollList = [=] {
        buildList();
        // Each move gives its new point first and the point before it last: y goes 80, 60, 40,
        // which lets the handler run on a move with another one still to come.
        touches({touchAt(TouchEvent::kBegan, 90, 80), touchAt(TouchEvent::kMoved, 90, 60, 90, 80),
                 touchAt(TouchEvent::kMoved, 90, 40, 90, 60), touchAt(TouchEvent::kEnded, 90, 40)});
        frames(3);
    };
    // The act waits for the scroll event of the list's flush back to the start.
    const auto flushList = [=] {
        buildList();
        // The list is first scrolled away from the start so that the flush has something to scroll
        // back. act is parked in a local meanwhile, or the event of that first scroll would use it
        // up.
        run("local held = act act = nil list:scroller():setScrollPosition(Vec2(0, 50)) act = held "
            "list:scroller():flush()");
        frames(3);
    };
    // The act waits for the first frame of inertia after a flick.
    const auto flingList = [=] {
        buildList();
        // held is a global here, unlike in the flush helper: the two halves are separate script
        // chunks, and a local would be gone before the second one puts act back.
        run("held = act act = nil");
        touches({touchAt(TouchEvent::kBegan, 90, 80), touchAt(TouchEvent::kMoved, 90, 60, 90, 80),
                 touchAt(TouchEvent::kEnded, 90, 60)});
        run("act = held");
        frames(3);
    };
    struct Case {
        const char* name;
        int32_t popups;     // popups open before the act (Popup.lua; with two, Other.lua lies below)
        const char* act;    // act = {who = ..., on = ..., run = function(root) ... end}
        // A std::function and not a plain pointer, because the list helpers capture buildList.
        std::function<void()> trigger;
        int32_t popupsAfter;
        // Empty means the page is left without a root; the script then answers nil for the name.
        const char* topRootAfter;  // the top page's root name afterwards
    };
    // The code put in place of the word CLOSE in the table. Its parameter r is the root of the
    // page whose callback runs the act.
    const char* closeOwn = "function(r) closeConcretePopup(r) end";
    // The rows cover each callback twice over where it matters: once closing or removing the page
    // itself, and, for scrolling and button events, also building new elements right afterwards.
    // With two popups open, a row that ends with none shows that the act reached the lower one
    // too.
    const Case cases[] = {
        {"a popup's update closes it", 1, "{who = 'Popup', on = 'update', run = CLOSE}", frame, 0, "TestRoot"},
        {"a popup's button closes it", 1, "{who = 'Popup', on = 'button', run = CLOSE}", tapButton, 0, "TestRoot"},
        {"a popup's prop event closes it", 1, "{who = 'Popup', on = 'prop', run = CLOSE}", tapButton, 0, "TestRoot"},
        {"a popup's root-size change closes it", 1, "{who = 'Popup', on = 'rootSize', run = CLOSE}",
         screenSizeChanged, 0, "TestRoot"},
        {"the animation check of a root-size change closes the popup", 1,
         "{who = 'Popup', on = 'animating', run = function() closePopupFromLUA(false) end}", screenSizeChanged, 0,
         "TestRoot"},
        {"the back key's check closes the popup", 1, "{who = 'Popup', on = 'canClose', run = CLOSE}", back, 0,
         "TestRoot"},
        {"a popup's button reopens it with its own script", 1,
         "{who = 'Popup', on = 'button', run = function(r) closeConcretePopup(r) "
         "showPopupFromLUA('scripts/ui/Popup.lua', 20000, false) end}",
         tapButton, 1, "PopupRoot"},
        {"a popup's button replaces it with another script's", 1,
         "{who = 'Popup', on = 'button', run = function(r) closeConcretePopup(r) "
         "showPopupFromLUA('scripts/ui/Other.lua', 20000, false) end}",
         tapButton, 1, "OtherRoot"},
        {"a popup's button closes the popup below it and itself", 2,
         "{who = 'Popup', on = 'button', run = function(r) closePopupFromLUA(true) end}", tapButton, 0, "TestRoot"},
        {"a popup's destroy closes the popup below it", 2,
         "{who = 'Popup', on = 'destroy', run = function() closePopupFromLUA(false) end}",
         [] { run("closePopupFromLUA(false)"); }, 0, "TestRoot"},
        {"a popup's button switches the page", 1,
         "{who = 'Popup', on = 'button', run = function() gotoPageFromLUA('scripts/ui/Test.lua', 10000) end}",
         [] { tap(20, 20); frames(6); }, 0, "TestRoot"},
        {"the page's update removes its root", 0, "{who = 'Test', on = 'update', run = REMOVE}", frame, 0, ""},
        {"the page's prop event removes its root", 0, "{who = 'Test', on = 'prop', run = REMOVE}", tapButton, 0, ""},
        {"the page's root-size change removes its root", 0, "{who = 'Test', on = 'rootSize', run = REMOVE}",
         screenSizeChanged, 0, ""},
        {"the page's fade end removes its root", 0, "{who = 'Test', on = 'fadeIn', run = REMOVE}", fadeIn, 0, ""},
        {"the page's destroy closes a popup", 1,
         "{who = 'Test', on = 'destroy', run = function() closePopupFromLUA(true) end}",
         [] { run("gotoPageFromLUA('scripts/ui/Test.lua', 10000)"); frames(6); }, 0, "TestRoot"},
        // The freed slots go to the elements created next: the walks do not go on into them.
        {"the page's button removes its tree and builds under the forced element", 0,
         "{who = 'Test', on = 'button', run = function(r) UIElement:remove(r) "
         "local n = UIElement_create('n', true) forced:addChild(n) end}",
         tapButton, 0, ""},
        {"the page's prop event removes its tree and builds a button taking every touch", 0,
         "{who = 'Test', on = 'prop', run = function(r) UIElement:remove(r) "
         "local n = UIElement_create('n', true) forced:addChild(n) n:setSize(Vec2(200, 100)) n:setForceHandleInput(true) "
         "n:button() end}",
         tapButton, 0, ""},
        // A list keeps its container by handle: an element built in the container's slot is not scrolled.
        {"a list's scroll handler removes the page's tree and builds in the freed slots", 0,
         "{who = 'Test', on = 'scroll', run = REBUILD}", scrollList, 0, ""},
        {"a list's scroll handler removes its container and builds in its slot", 0,
         "{who = 'Test', on = 'scroll', run = REFILL}", scrollList, 0, "TestRoot"},
        {"the scroll handler of a list's flush removes the page's tree and builds in the freed slots", 0,
         "{who = 'Test', on = 'scroll', run = REBUILD}", flushList, 0, ""},
        {"the scroll handler of a list's flush removes its container and builds in its slot", 0,
         "{who = 'Test', on = 'scroll', run = REFILL}", flushList, 0, "TestRoot"},
        {"an inertia frame's scroll handler removes the list's container and builds in its slot", 0,
         "{who = 'Test', on = 'scroll', run = REFILL}", flingList, 0, "TestRoot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPage();
        // The forced element belongs to no page's tree, so elements built under it survive when an
        // act removes the root.
        run("forced = UIElement_create('forced', true); pageSetForceElement(forced)");
        // Elements built by an act, each 7 × 7 at (3, 3); moved() counts those that were moved or resized since.
        run("built = {} function build(parent) local n = UIElement_create('n', true) parent:addChild(n) "
            "n:setPosition(Vec2(3, 3), true) n:setSize(Vec2(7, 7)) built[#built + 1] = n end "
            "function moved() local count = 0 for _, n in ipairs(built) do local p, s = n:getPosition(), n:getSize() "
            "if p.x ~= 3 or p.y ~= 3 or s.x ~= 7 or s.y ~= 7 then count = count + 1 end end return count end");
        // Kept as a pool handle because the acts run between here and the cleanup; the handle is
        // resolved again only when the element is to be removed.
        const PoolHandle forced = UIElement::pool().handleOf(BasePage::getForcedElement());
        // Other.lua is opened first so that it lies below Popup.lua, whose callbacks carry the
        // acts.
        if (c.popups == 2) openPopup("scripts/ui/Other.lua");
        if (c.popups >= 1) openPopup();
        std::string act = c.act;
        // Replaces the placeholder words with their code. The search is case-sensitive and the
        // inserted code has none of the words in capitals, so one replacement cannot trigger
        // another; rows with code of their own pass through unchanged.
        for (const auto& [name, code] : {std::pair<std::string, std::string>{"CLOSE", closeOwn},
                                         {"REMOVE", "function(r) UIElement:remove(r) end"},
                                         {"REBUILD", "function(r) UIElement:remove(r) "
                                                     "for i = 1, 8 do build(forced) end end"},
                                         {"REFILL", "function(r) local l = r:getChild('list') l:removeChildren(true) "
                                                    "build(l) end"}})
            if (const size_t at = act.find(name); at != std::string::npos) act.replace(at, name.size(), code);
        take();
        // Armed last, after the popups are open and the old records are dropped, so that callbacks
        // during opening cannot run the act early.
        run("act = " + act);
        c.trigger();
        EXPECT_EQ(eval("act"), "nil") << "the act ran";
        // A page switch starts a new script state, without the helpers.
        EXPECT_EQ(eval("moved and moved() or 0"), "0")
            << "an element built in a freed slot was taken for the one before";
        EXPECT_EQ(page_manager::getNumPopups(), c.popupsAfter);
        // The manager's stack and the page class's own counter are kept separately and have to
        // agree after any close.
        EXPECT_EQ(BasePage::getNumOpenPopups(), c.popupsAfter);
        for (const std::string& heard : take()) {
            // Searched for and not compared whole, because a popup's records carry its table name
            // in front.
            if (heard.find("clicked") != std::string::npos)
                EXPECT_NE(heard.find("clicked panel.buy"), std::string::npos) << heard << ": a click went past its tree";
            // rfind from position 0 returns 0 just when the text begins with 'prop n', and n is
            // the name given to every element an act builds.
            EXPECT_NE(heard.rfind("prop n", 0), 0u) << heard << ": a touch reached an element built in a freed slot";
        }
        EXPECT_EQ(eval("getTopPageName()"), *c.topRootAfter ? c.topRootAfter : "nil");
        // The interface still takes input: a popup now on top (unblocked), else the page.
        if (page_manager::getNumPopups() > 0) {
            BasePage* top = popup(page_manager::getNumPopups() - 1);
            ASSERT_NE(top->getRoot(), nullptr);
            EXPECT_EQ(top->getRoot()->getParent(), UIElement::getScreen());
            // A popup reopened from its own button is created while the old one is being closed.
            // If the old one still counted, the layer would be 22000.
            EXPECT_EQ(top->getRoot()->getLayer(), 20000) << "the closed popup no longer counts";
            top->setBlocked(false);
            tap(20, 20);
            EXPECT_EQ(take().back(), std::string(top->getTableName()) + " clicked panel.buy");
        } else if (page()->getRoot()) {
            tap(20, 20);
            EXPECT_EQ(take().back(), "clicked panel.buy");
        }
        run("closePopupFromLUA(true)");
        // The forced element is cleared before it is removed, so BasePage never refers to an
        // element on its way out.
        BasePage::setForcedElement(nullptr);
        UIElement::remove(UIElement::pool().resolve(forced));
        EXPECT_EQ(page_manager::getNumPopups(), 0);
        // No row may raise an assertion, the cleanup included.
        EXPECT_EQ(asserts.take(), Texts{});
        // The next case starts on a new page.
        run("gotoPageFromLUA('scripts/ui/Test.lua', 10000)");
        frames(6);
    }
}

// A page that forced an element earlier is no listener of it any more, so the element outlives the page safely.
TEST_F(GUIPageTest, AnElementForcedEarlierKeepsNoPageAsListener) {
    startPage();
    // e1 is made by the script but not attached to the page's root, so the switch below does not
    // remove it and the pointer taken from getForcedElement stays usable until the end.
    run("e1 = UIElement_create('e1', true); e1:setSize(Vec2(40, 20)); e1:setPosition(Vec2(10, 10)); e1:button()");
    run("pageSetForceElement(e1)");
    UIElement* e1 = BasePage::getForcedElement();
    ASSERT_NE(e1, nullptr);
    // Clearing the forced element must also take the page off e1's listeners, since the page is
    // deleted by the switch and e1 is not.
    run("pageSetForceElement(nil)");
    run("gotoPageFromLUA('scripts/ui/Test.lua', 5)");
    frames(6);
    take();
    // The element lives on after the page that made it; the next page forces it.
    BasePage::setForcedElement(e1);
    tap(20, 20);
    // One set of records means one listener. A page left over from before would be a deleted
    // object called on this tap.
    EXPECT_EQ(take(), (Records{"prop e1 3 2 0", "prop e1 3 6 0", "prop e1 3 1 0", "clicked e1"}))
        << "only the page now current hears the forced element";
    BasePage::setForcedElement(nullptr);
    UIElement::remove(e1);
}

// A page script cannot hold the client: a heap that only grows fails and the failure of every frame is logged once;
// a frame that never ends is stopped, and after a few such frames in a row the page's update is called no more. The
// page keeps its touches.
TEST_F(GUIPageTest, HostileFramesAreStoppedLoggedOnceAndThePageGoesOn) {
    // Both limits are set before the page starts, so that its script state is created and run
    // under them.
    settings::set(settings::siScriptInstructionLimit, "5000000");
    // Small enough that the hoard reaches it before its work reaches the instruction limit.
    settings::set(settings::siScriptMemoryLimit, "16777216");
    startPage();
    take();
    // flag is a script global that turns on one kind of failure in the page's update; logged is
    // the text by which its error is found.
    struct Case {
        const char* flag;
        const char* logged;
    } cases[] = {
        {"hoard", "not enough memory"},
        {"broken", "attempt to call global 'notDefined'"},
    };
    for (const Case& c : cases) {
        logCapture.start();
        run(std::string(c.flag) + " = true");
        // The first failing frame logs the error whole and the other 10 are counted, which gives
        // the '10 more times' below.
        frames(11);
        // Turning the flag off is not enough for the hoard: what it allocated is released and
        // collected, or the next case would start at the memory limit.
        run(std::string(c.flag) + " = false hoarded = nil collectgarbage()");
        // One frame without an error ends the run of repeats and brings out the line with their
        // count.
        frames(1);
        const std::string log = logCapture.take();
        // Logged once whole, and named again in the count of its repeats.
        const size_t first = log.find(c.logged);
        const size_t count = log.find("The script error above was repeated 10 more times: ");
        ASSERT_NE(first, std::string::npos) << c.flag << "\n" << log;
        ASSERT_NE(count, std::string::npos) << c.flag << "\n" << log;
        EXPECT_LT(first, count);
        // The first match after the initial one must also be the last in the log, so the text
        // occurs exactly twice: once as the error and once, as checked next, within the repeat
        // line. With no second occurrence find gives npos and the check fails as well.
        EXPECT_EQ(log.find(c.logged, first + 1), log.rfind(c.logged)) << c.flag << " is logged once";
        EXPECT_GT(log.rfind(c.logged), count);
    }
    logCapture.start();
    run("spin = true");
    // Each of the first three frames is cut off at the instruction limit; the remaining eight show
    // that the update is no longer called.
    frames(11);
    const std::string log = logCapture.take();
    const std::string stopped = "stopped in function 'Test.onUpdate': ran past its limit of 5000000 instructions";
    ASSERT_NE(log.find(stopped), std::string::npos) << log;
    // The same first and last position means a single occurrence, although three frames were
    // stopped.
    EXPECT_EQ(log.find(stopped), log.rfind(stopped)) << "logged once:\n" << log;
    const std::string ended =
        "Script function 'Test.onUpdate' was stopped 3 times in a row at its instruction or time limit; "
        "it is no longer called";
    ASSERT_NE(log.find(ended), std::string::npos) << log;
    EXPECT_EQ(log.find(ended), log.rfind(ended)) << log;
    run("spin = false");
    // Just the update is shut off for good. The click handler of the same script still runs, even
    // though spin was cleared only after the update had been dropped.
    tap(20, 20);
    EXPECT_EQ(take().back(), "clicked panel.buy");
    // Takes back the two limits set above, so that they do not carry over into later tests.
    settings::set(settings::siScriptInstructionLimit, nullptr);
    settings::set(settings::siScriptMemoryLimit, nullptr);
}

}  // namespace
