// Touches to the engine's touch event, and the text field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEVEngine/ios/app/ZEVView.h"
#include "ZEVEngine/ios/app/platform_hooks.h"
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "frameworks/UIKit/UIAlertView.h"
#include "tests/support/engine_rig.h"

namespace {

// One finished edit as the listener got it. The text is copied into a string, so it outlives the
// pointer passed to the callback.
struct Report {
    std::string text;
    bool returnPressed;
};

// Records the end of edits only, so a test can count them: a second entry means that one edit was
// reported twice. Changes during typing are ignored.
class RecordingListener final : public platform::TextFieldListener {
public:
    void onEditFinished(const char* text, bool returnPressed) override { reports.push_back({text, returnPressed}); }
    void onTextChanged(const char*) override {}
    std::vector<Report> reports;
};

// Runs the engine rig up to event::init and puts a 1024 by 768 view on top. Text field calls go in
// through the platform functions and reach the view through the installed hooks, while touches go
// to the view directly and come out as engine events that the rig records.
class InputTest : public support::EngineRig {
protected:
    InputTest() : EngineRig({.through = "event::init"}) {}
    void SetUp() override {
        EngineRig::SetUp();
        host::installViewHooks();
        // The event hands over an untyped pointer, so the listener copies the whole TouchEvent out
        // while the event is delivered. The tests read these copies later through dataOf.
        events.listen(EVENT_TOUCH, [](unsigned char, void* data) { return std::any(*static_cast<TouchEvent*>(data)); });
    }
    void TearDown() override {
        // The platform callbacks go first, so none of them is left installed while the engine is
        // taken down.
        platform::resetCallbacks();
        EngineRig::TearDown();
    }
    // The options word as the engine hands it over: the keyboard type in the low 32 bits, then a byte each for
    // alignment, constrained, capitalise and attached.
    bool openField(const std::string& text, int32_t maxLength, uint64_t options = 0, int32_t width = 400) {
        return platform::addTextField(10, 20, width, 40, text.c_str(), 24, maxLength, "name", "DejaVu Sans", 0x102030,
                                      &listener, options);
    }

    ZEVView view{host::HostFolders{}, 1024, 768};
    RecordingListener listener;
};

// Makes touches whose numbers all differ: touch 3 from x0 = 0 is at (3, 6) and came from (2, 5). A
// mixed-up index or a swap of current and previous points then shows in the comparison.
TouchSet touches(int count, float x0 = 0.0f) {
    TouchSet set;
    for (int i = 0; i < count; ++i) set.push_back(UITouch{x0 + i, 2.0f * i, x0 + i - 1, 2.0f * i - 1});
    return set;
}

// The callbacks map to kinds 0 for began, 1 for moved and 2 for ended, with cancelled sent as
// ended too. Changed touches and all touches are counted apart, so a pinch with one moving finger
// gives 1 and 2. Eleven touches are cut to the first ten in both lists.
TEST_F(InputTest, TouchesBecomeTheTouchEvent) {
    const UITouch still{100, 100, 100, 100};
    const UITouch moving{200, 150, 190, 140};
    struct Case {
        const char* name;
        void (ZEVView::*callback)(const TouchSet&, const TouchSet&);
        TouchSet changed;
        TouchSet all;
        int32_t kind;
        int32_t count;
        int32_t allCount;
    } cases[] = {
        {"pinch, one finger moves", &ZEVView::touchesMoved, {moving}, {still, moving}, 1, 1, 2},
        {"eleven at once", &ZEVView::touchesBegan, touches(11), touches(11), 0, 10, 10},
        {"ended", &ZEVView::touchesEnded, {still}, {still}, 2, 1, 1},
        {"cancelled is ended", &ZEVView::touchesCancelled, {moving}, {moving}, 2, 1, 1},
    };
    for (const Case& c : cases) {
        events.clear();
        (view.*c.callback)(c.changed, c.all);
        const std::vector<TouchEvent> posted = events.dataOf<TouchEvent>(EVENT_TOUCH);
        ASSERT_EQ(posted.size(), 1u) << c.name;
        const TouchEvent& e = posted[0];
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_EQ(e.numChanged, c.count) << c.name;
        EXPECT_EQ(e.numAll, c.allCount) << c.name;
        for (int32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(e.changedPoints[i].x, c.changed[i].x) << c.name;
            EXPECT_EQ(e.changedPrevPoints[i].y, c.changed[i].previousY) << c.name;
        }
        for (int32_t i = 0; i < c.allCount; ++i) EXPECT_EQ(e.allPoints[i].x, c.all[i].x) << c.name;
        // Slots past the count must be zero, so that no point of an earlier event stays visible to
        // a reader of the whole array.
        for (int32_t i = c.count; i < TouchEvent::kMaxPoints; ++i) EXPECT_EQ(e.changedPoints[i].x, 0.0f) << c.name;
    }
}

// A wheel step is posted as a touch event of its own kind, with the pointer position multiplied by
// the input scale. The vertical sign turns round on the way: a step of 1 up gives a negative y,
// while a step to the right stays positive.
TEST_F(InputTest, TheWheelTurnsAtThePointerAndEscapeIsTheBackKey) {
    events.listen(EVENT_BACK_KEY);
    const float scale = app::getInitParams()->inputScale;
    // One step up (towards a list's top) and one to the right.
    view.scrollWheel(300, 200, 0, 1);
    view.scrollWheel(40, 60, 1, 0);
    const std::vector<TouchEvent> posted = events.dataOf<TouchEvent>(EVENT_TOUCH);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].kind, TouchEvent::kWheel);
    EXPECT_EQ(posted[0].wheelPoint.x, 300 * scale);
    EXPECT_EQ(posted[0].wheelPoint.y, 200 * scale);
    EXPECT_EQ(posted[0].wheelDelta.x, 0.0f);
    EXPECT_LT(posted[0].wheelDelta.y, 0.0f);
    EXPECT_EQ(posted[1].wheelPoint.x, 40 * scale);
    EXPECT_GT(posted[1].wheelDelta.x, 0.0f);
    EXPECT_EQ(posted[1].wheelDelta.y, 0.0f);

    view.backKey();
    EXPECT_EQ(events.count(EVENT_BACK_KEY), 1u);
    // While a field is edited the key belongs to it.
    ASSERT_TRUE(openField("abc", 0));
    view.backKey();
    EXPECT_EQ(events.count(EVENT_BACK_KEY), 1u);
}

// The limit counts characters, not bytes: six two-byte letters with a limit of 4 leave four
// letters, which are eight bytes. A limit of 0 means none. The start text is fully selected, so
// the first key replaces it.
TEST_F(InputTest, StartingTextIsCutToTheMaximumLength) {
    struct Case {
        const char* text;
        int32_t maxLength;
        const char* shown;
    } cases[] = {
        {"abcdefgh", 5, "abcde"},
        {"abcde", 5, "abcde"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 4, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},  // characters
        {"a long starting text without a limit", 0, "a long starting text without a limit"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(openField(c.text, c.maxLength));
        ASSERT_NE(view.getTextField(), nullptr);
        EXPECT_EQ(view.getTextField()->getText(), c.shown) << c.text;
        EXPECT_TRUE(view.getTextField()->isAllSelected());
        EXPECT_TRUE(platform::removeTextField());
    }
    EXPECT_FALSE(platform::removeTextField()) << "no field left";
}

TEST_F(InputTest, TypingIsLimitedKeyByKey) {
    ASSERT_TRUE(openField("", 5));
    host::TextField& field = *view.getTextField();
    for (const char* key : {"a", "b", "c", "d", "e"}) EXPECT_TRUE(field.insertText(key));
    EXPECT_FALSE(field.insertText("f"));
    // This opens a new field before pasting, so the reference taken above must not be used from
    // here on. Seven characters against a limit of 5 are refused as a whole, not cut to the first
    // five.
    EXPECT_FALSE(openField("", 5) && view.getTextField()->insertText("toolong")) << "a paste past the limit is refused whole";
    EXPECT_EQ(view.getTextField()->getText(), "");

    // The set bit lies in the second byte above the low 32 bits, which is the constrained flag.
    // With no length limit, the width of 60 is what stops the typing, and the bound of 100 only
    // keeps the loop from running forever.
    ASSERT_TRUE(openField("", 0, 0x0000010000000000, 60));
    int typed = 0;
    while (typed < 100 && view.getTextField()->insertText("W")) ++typed;
    EXPECT_GT(typed, 0);
    EXPECT_LT(typed, 100) << "the field's width stops the typing";
}

// Every way of closing the field must give exactly one report with the typed text. They differ in
// the return flag, which is true for Done and Return and false for Cancel and for a touch outside.
TEST_F(InputTest, EndingTheEditReportsOnce) {
    struct Case {
        const char* name;
        void (*end)(ZEVView&);
        bool returnPressed;
    } cases[] = {
        {"Done", [](ZEVView& v) { v.textFieldDoneButton(); }, true},
        {"Return", [](ZEVView& v) { v.textFieldShouldReturn(); }, true},
        {"Cancel keeps the typed text", [](ZEVView& v) { v.textFieldCancelButton(); }, false},
        {"touch on the screen", [](ZEVView& v) { v.touchesBegan(touches(1), touches(1)); }, false},
    };
    for (const Case& c : cases) {
        listener.reports.clear();
        events.clear();
        ASSERT_TRUE(openField("start", 0));
        // One deletion removes the whole start text because it is all selected; without a
        // selection it would take a single character.
        view.getTextField()->deleteBackward();  // the selected start text goes
        view.getTextField()->insertText("typed");
        c.end(view);
        view.textFieldDidEndEditing();  // the platform's own end call after the resign finds nothing left
        ASSERT_EQ(listener.reports.size(), 1u) << c.name;
        EXPECT_EQ(listener.reports[0].text, "typed") << c.name;
        EXPECT_EQ(listener.reports[0].returnPressed, c.returnPressed) << c.name;
        EXPECT_EQ(view.getTextField(), nullptr) << c.name;
        EXPECT_TRUE(events.numbers().empty()) << c.name << ": the closing touch is not posted";
    }
}

TEST_F(InputTest, PasswordFieldHidesItsText) {
    // The options value 3 is the keyboard type in the low 32 bits, and this type makes the field a
    // password field. The display shows one bullet per character, six for the seven bytes typed,
    // while the report still carries the real text.
    ASSERT_TRUE(openField("", 0, 3));
    view.getTextField()->insertText("s\xc3\xa9" "cret");
    EXPECT_TRUE(view.getTextField()->isSecureEntry());
    EXPECT_FALSE(view.getTextField()->hasAutocorrection());
    EXPECT_EQ(view.getTextField()->getDisplayText(), "\u2022\u2022\u2022\u2022\u2022\u2022");
    view.textFieldDoneButton();
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(listener.reports[0].text, "s\xc3\xa9" "cret");
}

TEST_F(InputTest, ReportedTextIsCutToWholeCharactersWithin1023Bytes) {
    std::string text;
    for (int i = 0; i < 600; ++i) text += "\xc3\xa9";  // 1,200 bytes of 2-byte characters
    ASSERT_TRUE(openField(text, 0));
    view.textFieldDoneButton();
    ASSERT_EQ(listener.reports.size(), 1u);
    // 1023 bytes would end in the middle of a two-byte letter, so the cut falls back to 1022
    // bytes, which is 511 whole letters.
    EXPECT_EQ(listener.reports[0].text, text.substr(0, 1022));
}

TEST_F(InputTest, FieldAttachedToTheKeyboardTakesSixTenthsOfTheWidth) {
    // The two top bytes are set, attached and capitalise. Attached replaces the requested width of
    // 400 with 0.6 of the view's 1024, about 614, and capitalise also turns the accented letter
    // into its capital.
    ASSERT_TRUE(openField("", 0, 0x0101000000000000));
    EXPECT_FLOAT_EQ(view.getTextField()->getFrame().width, 0.6f * 1024.0f);
    view.getTextField()->insertText("abc\xc3\xa9");
    EXPECT_EQ(view.getTextField()->getText(), "ABC\xc3\x89");
}

}  // namespace

// The touches on an alert follow the one touch sequence: the finger lifted over OK closes the alert, and the second
// click of a double click that lands on what OK brought up is dropped; a click after the double-click interval is
// a click of its own and reaches the engine.
TEST_F(InputTest, TheSecondClickOfADoubleClickOnAnAlertsButtonGoesNowhere) {
    UIAlertView::reset();
    // With a driven clock, time moves only through advanceMs, so the double-click interval is
    // tested with exact times however slow the machine is.
    zev_time::testing::setDriven(true);
    int32_t pressed = -1;
    UIAlertView::Alert alert;
    alert.title = "Network error";
    alert.buttons = {"OK"};
    alert.onDismiss = [&pressed](int32_t button) { pressed = button; };
    // The layout has to be worked out before the alert is moved into show. It gives the centre of
    // the OK button, so the tap lands on it whatever size the alert has.
    const UIAlertView::Layout layout = UIAlertView::layoutOf(alert, 1024, 768);
    const float x = layout.buttons[0].x + layout.buttons[0].width / 2;
    const float y = layout.buttons[0].y + layout.buttons[0].height / 2;
    const UITouch tap{x, y, x, y};
    UIAlertView::show(std::move(alert));

    view.touchesOnAlert(TouchEvent::kBegan, false, {tap}, {tap});
    zev_time::testing::advanceMs(80);
    view.touchesOnAlert(TouchEvent::kEnded, true, {tap}, {tap});
    EXPECT_EQ(pressed, 0) << "OK closes the alert";
    EXPECT_TRUE(UIAlertView::shown().empty());
    EXPECT_TRUE(events.dataOf<TouchEvent>(EVENT_TOUCH).empty()) << "the alert's touches are not posted";

    struct Step {
        const char* name;
        double afterMs;
        bool posted;
    } steps[] = {
        {"second click 400 ms later", 320, false},
        {"a click after the interval", 600, true},
    };
    // Times run on from the first press at 0 and its lift at 80. The second press comes at 400 and
    // is dropped together with its lift. The third comes at 1080, 600 after the last lift, and
    // posts both its events.
    for (const Step& step : steps) {
        events.clear();
        zev_time::testing::advanceMs(step.afterMs);
        view.touchesBegan({tap}, {tap});
        zev_time::testing::advanceMs(80);
        view.touchesEnded({tap}, {tap});
        EXPECT_EQ(events.dataOf<TouchEvent>(EVENT_TOUCH).size(), step.posted ? 2u : 0u) << step.name;
    }
    UIAlertView::reset();
    zev_time::testing::setDriven(false);
}
