// The page manager: switches at the next update, popups stacked above the page, pauseBelow, and input for the top
// page only.

#include <string>
#include <vector>

#include "ZEVEngine/native/ui/PagePrerequisites.h"
#include "ZEVEngine/native/ui/page_manager.h"
#include "tests/ZEVEngine/native/ui/ui_rig.h"

namespace ui_test {
namespace {

// Pages are made by kind name, take their label from their parameters and append what happens to
// them to one shared log, so a test can compare the order of calls across pages. gotoPage only
// records a request that update carries out, whereas showPopup and closePopup act at once; touches
// and the back key arrive as fired events. takeLog empties the log, which is how the tests drop
// the lines of their own preparation.
std::vector<std::string> gLog;

// A page that writes what happens to it into the log as "<label> <what>"; its label is the parameter text.
class LoggingPage final : public Page, public PopupListener {
public:
    explicit LoggingPage(bool popup, bool input) : mPopup(popup), mInput(input) {}
    // The label is copied because later entries, the destroy one above all, still need it.
    void onCreate(const PageParams& params) override {
        mLabel = params.getString();
        gLog.push_back(mLabel + " create");
    }
    void onDestroy() override { gLog.push_back(mLabel + " destroy"); }
    bool isPopup() const override { return mPopup; }
    void update(float) override { gLog.push_back(mLabel + " update"); }
    void onTouch(const TouchEvent& touch) override { gLog.push_back(mLabel + " touch " + std::to_string(touch.kind)); }
    void onBack() override { gLog.push_back(mLabel + " back"); }
    bool acceptsInput() const override { return mInput; }
    void onPopupClosed(const char* name, const PageParams*) override {
        gLog.push_back(mLabel + " heard " + name + " closed");
    }

private:
    bool mPopup;
    bool mInput;
    std::string mLabel;
};

template <bool Popup, bool Input>
class LoggingCreator final : public PageCreator {
public:
    // Keeps the pointer, not a copy, so the name must outlive the creator; the string literals
    // below do.
    explicit LoggingCreator(const char* name) : mName(name) {}
    const char* getName() const override { return mName; }
    Page* create() override { return new LoggingPage(Popup, Input); }

private:
    const char* mName;
};

LoggingCreator<false, true> gScreenCreator("TestScreen");
LoggingCreator<true, true> gPopupCreator("TestPopup");
LoggingCreator<true, false> gDeafPopupCreator("TestDeafPopup");

PageParams labelled(const char* label) {
    PageParams params;
    params.setString(label);
    return params;
}

class PageManagerTest : public UiRig {
protected:
    void SetUp() override {
        UiRig::SetUp();
        // The creators are globals and stay registered from one test to the next, so each is added
        // only if its name is not yet there.
        for (PageCreator* c : std::initializer_list<PageCreator*>{&gScreenCreator, &gPopupCreator, &gDeafPopupCreator})
            if (!PagePrerequisites::get(c->getName())) PagePrerequisites::add(c);
        page_manager::init();
        gLog.clear();
    }
    void TearDown() override {
        // Shutting down may log the end of pages still in place, so the log is cleared afterwards.
        page_manager::shutdown();
        gLog.clear();
        UiRig::TearDown();
    }
    std::vector<std::string> takeLog() {
        std::vector<std::string> out;
        out.swap(gLog);
        return out;
    }
    // A page "A" in place.
    void startWithA() {
        page_manager::gotoPage("TestScreen", labelled("A"));
        page_manager::update(0.0f);
        takeLog();
    }
};

using Log = std::vector<std::string>;

TEST_F(PageManagerTest, TwoSwitchesInOneFrameMakeOnlyTheSecondPage) {
    startWithA();
    page_manager::gotoPage("TestScreen", labelled("B"));
    page_manager::gotoPage("TestScreen", labelled("C"));
    EXPECT_TRUE(page_manager::isSwitching());
    EXPECT_EQ(takeLog(), Log{}) << "nothing happens before the update";
    page_manager::update(0.0f);
    // The second request replaced B before it was created. In one update the old page ends, the
    // new one begins and is updated at once.
    EXPECT_EQ(takeLog(), (Log{"A destroy", "C create", "C update"}));
    EXPECT_STREQ(page_manager::getCurrentPageParams().getString(), "C");
    EXPECT_FALSE(page_manager::isSwitching());
}

TEST_F(PageManagerTest, ASwitchClosesThePopupsTopFirstThenReplacesThePage) {
    startWithA();
    auto* a = dynamic_cast<LoggingPage*>(page_manager::getCurrentPage());
    page_manager::showPopup("TestPopup", labelled("P1"), false, a);
    page_manager::showPopup("TestPopup", labelled("P2"), false, nullptr);
    page_manager::gotoPage("TestScreen", labelled("B"));
    takeLog();
    page_manager::update(0.0f);
    // P2 has no listener, so only P1's end is heard. A hears of it after P1's destroy and before
    // its own, while it still exists.
    EXPECT_EQ(takeLog(), (Log{"P2 destroy", "P1 destroy", "A heard TestPopup closed", "A destroy", "B create",
                              "B update"}));
    EXPECT_EQ(page_manager::getNumPopups(), 0);
}

TEST_F(PageManagerTest, AnUnknownKindKeepsTheCurrentPage) {
    startWithA();
    logCapture.start();
    page_manager::gotoPage("NoSuchPage", labelled("X"));
    page_manager::update(0.0f);
    const std::string log = logCapture.take();
    EXPECT_THAT(log, ::testing::StartsWith(">## page_manager.cpp > update() ["));
    EXPECT_THAT(log, ::testing::EndsWith("]:  Error: Couldn't create page by name NoSuchPage\n"));
    // The failed request is dropped, not kept for another try, and A is updated in the same call.
    EXPECT_EQ(takeLog(), Log{"A update"});
    logCapture.start();
    EXPECT_EQ(page_manager::createPage("NoSuchPage", labelled("Y")), nullptr);
    EXPECT_THAT(logCapture.take(), ::testing::StartsWith(">## page_manager.cpp > createPage() ["));
    EXPECT_FALSE(page_manager::isSwitching());
}

TEST_F(PageManagerTest, PauseBelowStopsTheUpdatesUnderThePopupAndInputGoesToTheTopOnly) {
    startWithA();
    page_manager::showPopup("TestPopup", labelled("P1"), false, nullptr);
    page_manager::showPopup("TestPopup", labelled("P2"), true, nullptr);
    page_manager::showPopup("TestPopup", labelled("P3"), false, nullptr);
    takeLog();
    page_manager::update(0.0f);
    // Updates go from the top down and stop after P2, which asked for the pause, so P1 and A get
    // none.
    EXPECT_EQ(takeLog(), (Log{"P3 update", "P2 update"}));
    TouchEvent touch = touchAt(TouchEvent::kBegan, 1, 1);
    event::fire(EVENT_TOUCH, &touch);
    event::fire(EVENT_BACK_KEY, nullptr);
    EXPECT_EQ(takeLog(), (Log{"P3 touch 0", "P3 back"}));
    TouchEvent wheel{};
    wheel.kind = ui_touch::kWheel;
    event::fire(EVENT_TOUCH, &wheel);
    // Zeroed, so it has no changed touches. The wheel record above has none either, and only its
    // kind lets it through.
    TouchEvent empty{};
    empty.kind = TouchEvent::kMoved;
    event::fire(EVENT_TOUCH, &empty);
    EXPECT_EQ(takeLog(), Log{"P3 touch 3"}) << "the wheel passes without changed touches, a move does not";
}

TEST_F(PageManagerTest, APopupThatTakesNoInputDropsTouches) {
    startWithA();
    page_manager::showPopup("TestDeafPopup", labelled("D"), false, nullptr);
    takeLog();
    TouchEvent touch = touchAt(TouchEvent::kBegan, 1, 1);
    event::fire(EVENT_TOUCH, &touch);
    // The touch is not passed down to A either, although A accepts input.
    EXPECT_EQ(takeLog(), Log{});
}

TEST_F(PageManagerTest, PopupStackIsWalkedFromTheBottomAndClosedAnywhere) {
    startWithA();
    for (const char* label : {"P1", "P2", "P3"}) page_manager::showPopup("TestPopup", labelled(label), false, nullptr);
    std::vector<Page*> walked;
    // Null starts the walk at the bottom popup, and null ends it after the top one.
    for (Page* p = page_manager::getNextPopup(nullptr); p; p = page_manager::getNextPopup(p)) walked.push_back(p);
    ASSERT_EQ(walked.size(), 3u);
    EXPECT_EQ(walked[0], page_manager::getPopup(0));
    EXPECT_EQ(page_manager::getTopPage(), walked[2]);
    takeLog();
    page_manager::closePopup(walked[1]);
    EXPECT_EQ(takeLog(), Log{"P2 destroy"});
    EXPECT_EQ(page_manager::getPopup(1), walked[2]);
    // The current page is no popup, so there is no next one: the manager asserts and answers null.
    EXPECT_EQ(page_manager::getNextPopup(page_manager::getCurrentPage()), nullptr);
    expectAssert("Fail to iterate popups");
    // Two popups are left after the close, so six more reach eight, the most the stack takes.
    for (int i = 0; i < 6; ++i) page_manager::showPopup("TestPopup", labelled("more"), false, nullptr);
    EXPECT_EQ(page_manager::getNumPopups(), 8);
    takeLog();
    page_manager::showPopup("TestPopup", labelled("ninth"), false, nullptr);
    expectAssert("canAdd()");
    EXPECT_EQ(takeLog(), Log{}) << "the ninth popup is not even created";
}

// P2 listens for P3's close and P1 for P2's: P1 ends first, so P2's close is told to nobody.
TEST_F(PageManagerTest, APageThatEndsIsToldOfNoPopupItListenedTo) {
    startWithA();
    page_manager::showPopup("TestPopup", labelled("P1"), false, nullptr);
    Page* p1 = page_manager::getTopPage();
    // A cast sideways, from one base of LoggingPage to the other, which needs dynamic_cast.
    page_manager::showPopup("TestPopup", labelled("P2"), false, dynamic_cast<PopupListener*>(p1));
    Page* p2 = page_manager::getTopPage();
    page_manager::showPopup("TestPopup", labelled("P3"), false, dynamic_cast<PopupListener*>(p2));
    takeLog();
    page_manager::closePopup(p1);
    // Closed from the top: P3 ends while its listener P2 is still there to hear it, then P2 ends.
    // P1 was P2's listener and is gone; a pointer to it kept until now would dangle.
    page_manager::closePopups(true);
    EXPECT_EQ(takeLog(), (Log{"P1 destroy", "P3 destroy", "P2 heard TestPopup closed", "P2 destroy"}));
}

}  // namespace
}  // namespace ui_test
