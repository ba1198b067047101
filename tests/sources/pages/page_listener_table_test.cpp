// Every call from the engine into a page, popup or listener script, found by searching the pages, the page manager
// and the element tree for their script calls, is a row. In each row the script ends its own page (or its root),
// the element the caller holds, or a sibling (the other popup, or the forced element outside the page's tree), while
// a lower popup listens to the top popup's button from outside its own tree. Afterwards: no assertion, ended pages
// listen to nothing and hear nothing more, the counts agree, the frames go on and the top page takes a tap.

#include <algorithm>

#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"
#include "tests/sources/pages/page_rig.h"
#include "tests/support/profile_builder/profile_builder.h"

namespace {

using page_test::GUIPageTest;
using page_test::Records;

struct Row {
    const char* call;  // the script call as the engine makes it
    const char* who;   // the script whose hook runs the act: Test, Popup, Other or Global
    const char* on;    // the hook
    bool popups;       // Other (below, listening to Popup's button) and Popup open over the page
    bool game;         // the game runs (the map and onPageDestroy need it)
    std::function<void()> trigger;
};

// What the act ends, by who runs it: its own page (a page's own end is its root), the element the caller holds
// (the button that was touched, or the page's root), a sibling.
struct Variant {
    const char* name;
    const char* popupCode;  // for a popup or a shared table called for one
    const char* pageCode;   // for the full page
};

const Variant kVariants[] = {
    {"own", "closeConcretePopup(popupRoots[ME])", "UIElement:remove(roots[#roots])"},
    {"held", "UIElement:remove(popupRoots.Popup:getChildByPath('panel.buy'))",
     "UIElement:remove(roots[#roots]:getChildByPath('panel.buy'))"},
    {"sibling", "closeConcretePopup(popupRoots[SIBLING])", "UIElement:remove(forced)"},
};

class PageListenerTableTest : public GUIPageTest {
protected:
    // A frame whose ended objects wait for the sweep, so that the row can look at them first.
    static void step() { vary::update(0.1f); }
    static void screenSizeChanged() { event::fire(EVENT_SCREEN_SIZE_CHANGED, nullptr); }
    static void back() { event::fire(EVENT_BACK_KEY, nullptr); }
    static void tapButton() { tap(20, 20); }
    static void tapMap() { tap(150, 80); }
    static void closeTop() { run("closePopupFromLUA(false)"); }
    static void closeAll() { run("closePopupFromLUA(true)"); }
    // A frame with a star base loaded, under which the pages tell the notifications. The rig's documents hold no
    // game rules: what the base's creation says of them is left out.
    void frameWithBase() {
        static support::profile_builder::ProfileData answer;
        answer = support::profile_builder::answerForMode(gameAPI::modeGuest);
        ASSERT_NE(gameAPI::profile::createStarBase(answer), nullptr);
        asserts.take();
        step();
        gameAPI::profile::releaseStarBase();
    }

    // The page with a forced button outside its tree; with popups, Other below and Popup on top, both unblocked,
    // and Other listening to Popup's button.
    void arrange(const Row& row) {
        startPage();
        run("forced = UIElement_create('forced', true) forced:setPosition(Vec2(170, 2), true) "
            "forced:setSize(Vec2(20, 10)) forced:button() pageSetForceElement(forced)");
        if (row.game && !game_state::isInited()) game::init(0);
        if (!row.popups) return;
        openPopup("scripts/ui/Other.lua");
        openPopup();
        run("popupRoots.Popup:getChildByPath('panel.buy'):addListener(BasePage_getPopupByRoot(popupRoots.Other))");
    }
};

TEST_F(PageListenerTableTest, EveryScriptCallMayEndItsPageTheHeldElementOrASibling) {
    const auto frame = [] { step(); };
    const auto baseFrame = [this] { frameWithBase(); };
    // The pending resize of a popup is taken in its update, after the animation ended.
    const auto pendingResize = [] {
        run("held = act act = nil animatingFlag = true");
        event::fire(EVENT_SCREEN_SIZE_CHANGED, nullptr);
        run("animatingFlag = false act = held");
        step();
    };
    const auto placeBuilding = [] {
        input_manager::setEditorPrebuilder(true, Vec2(4, 4));
        input_manager::selectScrollElem(0);
        tap(150, 80);
        input_manager::setEditorPrebuilder(false, Vec2(-1, -1));
        input_manager::selectScrollElem(-1);
    };
    const auto openPopupAct = [] { run("showPopupFromLUA('scripts/ui/Popup.lua', 20000, false)"); };
    const Row rows[] = {
        // sources/pages/BasePage.cpp
        {"BasePage onCreate", "Popup", "create", true, false, openPopupAct},
        {"IconsManager.unload", "Global", "iconsUnload", true, false, closeTop},
        {"onPageDestroy", "Global", "pageDestroy", true, true, closeTop},
        {"BasePage onDestroy", "Popup", "destroy", true, false, closeTop},
        {"BasePage onUpdate (popup)", "Popup", "update", true, false, frame},
        {"BasePage onUpdate (page)", "Test", "update", false, false, frame},
        {"BasePage onButtonClicked", "Popup", "button", true, false, tapButton},
        {"BasePage onCustomPropEvent", "Popup", "prop", true, false, tapButton},
        {"BasePage onChangeRootSize (page)", "Test", "rootSize", false, false, screenSizeChanged},
        {"Notification.onUpdate (popup)", "Global", "notification", true, false, baseFrame},
        {"NoInternetNotification.onUpdate (popup)", "Global", "noInternet", true, false, baseFrame},
        {"Notification.onUpdate (page)", "Global", "notification", false, false, baseFrame},
        {"NoInternetNotification.onUpdate (page)", "Global", "noInternet", false, false, baseFrame},
        {"BasePage onFadeInDone", "Test", "fadeIn", false, false, [] { run("pageFadeIn(0.1)"); step(); step(); }},
        // sources/pages/GUIPage.cpp
        {"GUIPage buildingBuilt", "Test", "built", false, true, placeBuilding},
        {"GUIPage onTouchMap", "Test", "touchMap", false, true, tapMap},
        {"UITools.exit", "Global", "exit", false, false, back},
        {"GUIPage onCloseTopPopup", "Test", "closeTop", true, false, closeAll},
        // sources/pages/PopupPage.cpp
        {"AssistPanel.removePanel", "Global", "assistRemove", true, false, closeTop},
        {"AssistPanel.updatePanel", "Global", "assistUpdate", true, false, frame},
        {"PopupAnimManager.isInProccesing (update)", "Popup", "animating", true, false, pendingResize},
        {"PopupAnimManager.onUpdate", "Popup", "animUpdate", true, false, frame},
        {"UITools.canClosePopup", "Popup", "canClose", true, false, back},
        {"PopupAnimManager.isInProccesing (screen size)", "Popup", "animating", true, false, screenSizeChanged},
        {"PopupPage onChangeRootSize", "Popup", "rootSize", true, false, screenSizeChanged},
        // ZEVEngine/native/ui/elems/UIElement.cpp: a listener outside the tree, told before the tree's own page
        {"listener onCustomPropEvent (lower popup on the top popup's button)", "Other", "prop", true, false, tapButton},
        {"listener onCustomPropEvent of the click (lower popup on the top popup's button)", "Other", "propClick", true,
         false, tapButton},
        {"listener onButtonClicked (lower popup on the top popup's button)", "Other", "button", true, false, tapButton},
    };
    for (const Row& row : rows) {
        for (const Variant& variant : kVariants) {
            SCOPED_TRACE(std::string(row.call) + ", " + variant.name);
            arrange(row);
            const bool forPopup = row.popups && std::string(row.who) != "Test";
            std::string code = forPopup ? variant.popupCode : variant.pageCode;
            const std::string me = std::string(row.who) == "Other" ? "'Other'" : "'Popup'";
            const std::string sibling = std::string(row.who) == "Other" ? "'Popup'" : "'Other'";
            for (const auto& [name, value] : {std::pair<std::string, std::string>{"ME", me}, {"SIBLING", sibling}})
                if (const size_t at = code.find(name); at != std::string::npos) code.replace(at, name.size(), value);
            std::vector<BasePage*> pages;
            for (int32_t i = 0; i < page_manager::getNumPopups(); ++i) pages.push_back(popup(i));
            take();
            run(std::string("act = {who = '") + row.who + "', on = '" + row.on + "', run = function() " + code +
                " end}");
            row.trigger();
            EXPECT_EQ(eval("act"), "nil") << "the act ran";
            // Ended pages left every element they listened to; the memory is still there until the sweep.
            for (BasePage* page : pages)
                EXPECT_EQ(page->isListening(), !page->hasEnded()) << page->getTableName();
            frames(1);
            EXPECT_EQ(page_manager::getNumPopups(), BasePage::getNumOpenPopups());
            // A closed popup hears nothing after its teardown.
            Records heard = take();
            for (size_t i = 0; i < heard.size(); ++i) {
                for (const char* name : {"Popup", "Other"}) {
                    if (heard[i] != std::string(name) + " destroy") continue;
                    for (size_t j = i + 1; j < heard.size(); ++j)
                        EXPECT_NE(heard[j].rfind(std::string(name) + " ", 0), 0u) << heard[j] << " after its teardown";
                }
            }
            // The interface still takes input: the top popup (unblocked), else the page's button when it is left.
            if (page_manager::getNumPopups() > 0) {
                BasePage* top = popup(page_manager::getNumPopups() - 1);
                top->setBlocked(false);
                tap(20, 20);
                if (top->getRoot() && top->getRoot()->getChildByPath("panel.buy")) {
                    const Records taps = take();
                    EXPECT_NE(std::find(taps.begin(), taps.end(), std::string(top->getTableName()) + " clicked panel.buy"),
                              taps.end());
                }
            } else if (page()->getRoot() && page()->getRoot()->getChildByPath("panel.buy")) {
                take();
                tap(20, 20);
                EXPECT_EQ(take(), (Records{"prop panel.buy 3 2 0", "prop panel.buy 3 6 0", "prop panel.buy 3 1 0",
                                           "clicked panel.buy"}));
            }
            frames(1);
            EXPECT_EQ(asserts.take(), Texts{});
            run("closePopupFromLUA(true)");
            BasePage::setForcedElement(nullptr);
            run("UIElement:remove(forced)");
            run("gotoPageFromLUA('scripts/ui/Test.lua', 10000)");
            frames(6);
            take();
        }
    }
}

// A popup made the listener of an element outside its tree leaves it when it closes, whoever closes it: the
// element is tapped afterwards and nothing reaches the closed popup.
TEST_F(PageListenerTableTest, AClosedPopupLeavesTheElementsOutsideItsTree) {
    startPage();
    openPopup("scripts/ui/Other.lua");
    openPopup();
    run("buy = popupRoots.Popup:getChildByPath('panel.buy') buy:addListener(BasePage_getPopupByRoot(popupRoots.Other))");
    BasePage* other = popup(0);
    take();
    tap(20, 20);
    EXPECT_EQ(take(), (Records{"Other clicked screen.PopupRoot.panel.buy", "Popup clicked panel.buy"}))
        << "the listener on the button first, then the popup's own page at its root";
    run("p0 = BasePage_getPopupByRoot(popupRoots.Other) closeConcretePopup(popupRoots.Other)");
    EXPECT_FALSE(other->isListening());
    frames(1);  // the closed popup is freed
    EXPECT_EQ(take(), Records{"Other destroy"});
    tap(20, 20);
    EXPECT_EQ(take(), (Records{"Popup clicked panel.buy"}));
    run("buy:addListener(p0)");
    tap(20, 20);
    EXPECT_EQ(take(), (Records{"Popup clicked panel.buy"})) << "the closed popup's handle adds nothing";
    // The top popup listens to the page's own button; closed, it is freed and the page's tap reaches the page only.
    run("p1 = BasePage_getPopupByRoot(popupRoots.Popup) roots[#roots]:getChildByPath('panel.buy'):addListener(p1)");
    run("closePopupFromLUA(true)");
    frames(1);
    take();
    tap(20, 20);
    EXPECT_EQ(take(), (Records{"prop panel.buy 3 2 0", "prop panel.buy 3 6 0", "prop panel.buy 3 1 0",
                               "clicked panel.buy"}));
    EXPECT_EQ(asserts.take(), Texts{});
}

}  // namespace
