// The button: event sequences of presses, moves and releases, check mode, dragging, the scrolled-away press,
// disabling, blinking and the state looks.

#include <cstdint>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/ui/elems/props/UIPButton.h"
#include "tests/ZEVEngine/native/ui/ui_rig.h"
#include "tests/support/log_capture.h"

namespace ui_test {
namespace {

// One touch sent to the screen: its kind, the point (x, y) and the point before it (px, py). Drag
// moves are measured from the previous point.
struct Step {
    int32_t kind;
    float x, y;
    float px, py;
    // With a scroll of 25 the button covers y 35 to 55, so a touch at 21 has left it, and a
    // release back inside at 46 gives no click. With 20 it covers 30 to 50, a touch at 30 still
    // holds, and the release clicks.
    Vec2 moveElementBy{0, 0};  // the list around the button scrolls before this step
};

// A touch sequence with the event ids it must give, in order, and the state the button must end
// in. Empty params mean that drag values are not compared.
struct SequenceCase {
    const char* name;
    int32_t mode;
    bool drag;
    std::vector<Step> steps;
    std::vector<uint32_t> ids;
    std::vector<int64_t> params;  // of the drag moves, when given
    int32_t finalState;
};

class ButtonTest : public UiRig {
protected:
    // The button covers x 10 to 50 and y 10 to 30 on the screen; the touch points in the tests are
    // chosen around these edges.
    void SetUp() override {
        UiRig::SetUp();
        elem = child(screen, "buy", {10, 10}, {40, 20});
        button = elem->getOrAddProp<UIPButton>();
        elem->addListener(&listener);
    }
    void TearDown() override {
        UIElement::remove(elem);
        // A removed element's property lives on until the graveyard is swept, so it is swept here,
        // before the rig is taken down.
        graveyard::sweep();
        UiRig::TearDown();
    }
    void run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            // The scroll comes before the touch, so the touch is tested against the new rectangle.
            if (s.moveElementBy != Vec2(0, 0)) elem->setPosition(elem->getPosition() + s.moveElementBy, true);
            UIElement::processTouch(screen, touchAt(s.kind, s.x, s.y, s.px, s.py));
        }
    }

    UIElement* elem = nullptr;
    UIPButton* button = nullptr;
    RecordingListener listener;
};

// Short names keep each touch sequence in the table readable.
constexpr int32_t B = TouchEvent::kBegan, M = TouchEvent::kMoved, E = TouchEvent::kEnded;

TEST_F(ButtonTest, SequencesGiveTheirEvents) {
    // Ids as they appear here: 2 pressed, 6 released, 1 click, 7 checked, 8 unchecked, 3 drag
    // start, 4 drag move, 5 drag end. A drag move packs the step into 32 bits, x in the upper half
    // and y in the lower. From (30, 25) to (27, 23) is -3 and -2, so 0xFFFD and 0xFFFE. Leaving
    // the button sends 6 and coming back sends 2 again, but a release outside with no move before
    // it sends no 6.
    const SequenceCase cases[] = {
        {"out and back in", 0, false,
         {{B, 20, 20, 20, 20}, {M, 100, 20, 20, 20}, {M, 20, 20, 100, 20}, {E, 20, 20, 20, 20}},
         {2, 6, 2, 6, 1}, {}, 0},
        {"release outside", 0, false, {{B, 20, 20, 20, 20}, {M, 100, 20, 20, 20}, {E, 100, 20, 100, 20}}, {2, 6}, {}, 0},
        {"release outside without a move", 0, false, {{B, 20, 20, 20, 20}, {E, 100, 20, 20, 20}}, {2}, {}, 0},
        {"check on", 1, false, {{B, 20, 20, 20, 20}, {E, 20, 20, 20, 20}}, {2, 6, 7, 1}, {}, 3},
        {"check on and off", 1, false,
         {{B, 20, 20, 20, 20}, {E, 20, 20, 20, 20}, {B, 20, 20, 20, 20}, {E, 20, 20, 20, 20}},
         {2, 6, 7, 1, 2, 6, 8, 1}, {}, 0},
        {"list scrolled 25 units", 0, false,
         {{B, 20, 20, 20, 20}, {M, 20, 21, 20, 20, {0, 25}}, {E, 20, 46, 20, 21}}, {2, 6}, {}, 0},
        {"list scrolled 20 units", 0, false,
         {{B, 20, 20, 20, 20}, {M, 20, 30, 20, 20, {0, 20}}, {E, 20, 30, 20, 30}}, {2, 6, 1}, {}, 0},
        {"drag starts at the fifth move", 0, true,
         {{B, 20, 20, 20, 20},
          {M, 21, 20, 20, 20},
          {M, 22, 20, 21, 20},
          {M, 23, 20, 22, 20},
          {M, 24, 20, 23, 20},
          {M, 25, 20, 24, 20},
          {E, 25, 20, 25, 20}},
         {2, 4, 4, 4, 4, 3, 4, 6, 5}, {1 << 16, 1 << 16, 1 << 16, 1 << 16, 1 << 16}, 0},
        {"drag backwards and up packs both halves", 0, true,
         {{B, 30, 25, 30, 25}, {M, 27, 23, 30, 25}}, {2, 4}, {int64_t(int32_t(0xFFFDFFFEu))}, 1},
    };
    for (const SequenceCase& c : cases) {
        // One button serves all cases, so mode, check, drag and position are set back first. The
        // recorded events are cleared after that, so that only the touches of this case count.
        button->setMode(c.mode);
        button->setChecked(false);
        button->setDragEnabled(c.drag);
        elem->setPosition({10, 10}, true);
        listener.events.clear();
        listener.clicks.clear();
        run(c.steps);
        EXPECT_EQ(listener.ids(), c.ids) << c.name;
        std::vector<int64_t> dragParams;
        for (const Received& r : listener.events)
            if (r.id == UIPButton::evDragMoved) dragParams.push_back(r.param);
        if (!c.params.empty()) EXPECT_EQ(dragParams, c.params) << c.name;
        const size_t clicks = std::count(c.ids.begin(), c.ids.end(), UIPButton::evClick);
        EXPECT_EQ(listener.clicks.size(), clicks) << c.name;
        EXPECT_EQ(button->getState(), c.finalState) << c.name;
        // The last case ends while still pressed. A release far outside frees the button without a
        // click.
        if (button->isPressed()) UIElement::processTouch(screen, touchAt(E, 500, 500, 499, 499));
    }
}

TEST_F(ButtonTest, DisablingWhilePressedUnpressesAndEnablingShowsTheRestingLook) {
    UIElement::processTouch(screen, touchAt(B, 20, 20));
    elem->setDisabled(true, false);
    // Disabling releases the press, but no click follows.
    EXPECT_EQ(listener.ids(), (std::vector<uint32_t>{2, 6}));
    EXPECT_EQ(button->getState(), UIPButton::stDisabled);
    EXPECT_FALSE(UIElement::processTouch(screen, touchAt(B, 20, 20))) << "a disabled button ignores touches";
    // Mode and check are changed while the button is disabled; enabling has to pick the resting
    // look from them and not from what was shown before.
    button->setMode(UIPButton::mCheck);
    button->setChecked(true);
    elem->setDisabled(false, false);
    EXPECT_EQ(button->getState(), UIPButton::stChecked) << "a checked button comes back checked";
}

TEST_F(ButtonTest, AdditionalSpaceWidensAndAScrollerCutsTheTouchRectangle) {
    // x 55 is 5 units right of the button's edge at 50. It misses at first and hits once 6 units
    // are added.
    EXPECT_FALSE(UIElement::processTouch(screen, touchAt(B, 55, 20)));
    button->setAdditionalSpace({6, 6});
    EXPECT_TRUE(UIElement::processTouch(screen, touchAt(B, 55, 20)));
    UIElement::processTouch(screen, touchAt(E, 55, 20));

    // The item spans x 10 to 50 but the scroller ends at 30. A touch at 40 is inside the item and
    // outside the view, while 20 is inside both.
    UIElement* scroller = child(screen, "list", {0, 0}, {30, 100});
    UIElement* container = child(scroller, "_container", {0, 0}, {200, 100});
    UIElement* item = child(container, "item", {10, 10}, {40, 20});
    item->getOrAddProp<UIPButton>();
    RecordingListener list;
    scroller->addListener(&list);
    UIElement::processTouch(scroller, touchAt(B, 40, 20));
    EXPECT_TRUE(list.events.empty()) << "the part outside the scroller's view cannot be pressed";
    UIElement::processTouch(scroller, touchAt(B, 20, 20));
    EXPECT_EQ(list.ids(), std::vector<uint32_t>{2});
    UIElement::remove(scroller);
}

TEST_F(ButtonTest, BlinkFollowsItsCurveAndStopsAfterItsCycles) {
    Material* material = drawer->material(support::solidTexture(0xff0000ff));
    button->withAddImage(true);
    button->setStateInfo(UIPButton::stNormal, material->getName(), {0, 0}, {1, 1}, 0xFFFFFFFFu);
    ASSERT_NE(button->getAddSprite(), nullptr);
    button->setBlinkInterpolate(UIPButton::LINEAR);
    // A curve outside the four is refused with a line and the curve stays.
    for (const int32_t curve : {-1, 4, INT32_MAX})
        EXPECT_THAT(support::logOf([&] { button->setBlinkInterpolate(curve); }), ::testing::HasSubstr("no curve"));
    // Half a second up and half a second down, twice, so the blink lasts 2 s in total.
    button->startBlink(0.5f, 0.5f, 2);
    Sprite* add = button->getAddSprite();
    struct Sample {
        float step;
        float alpha;
    };
    // The steps add up to exactly 2 s. After 0.625 s, for example, the fade down is a quarter done
    // and alpha is 0.75. Quarters and eighths are exact in binary, so the sums do not drift past a
    // turning point.
    const Sample samples[] = {{0.25f, 0.5f}, {0.25f, 1.0f}, {0.125f, 0.75f}, {0.375f, 0.0f},
                              {0.25f, 0.5f}, {0.25f, 1.0f}, {0.25f, 0.5f},   {0.25f, 0.0f}};
    for (const Sample& s : samples) {
        UIElement::update(screen, s.step);
        EXPECT_NEAR(add->getAlpha(), s.alpha, 1e-4f);
    }
    EXPECT_FALSE(button->isBlinking());
    // An update after the end must not start another cycle.
    UIElement::update(screen, 0.25f);
    EXPECT_NEAR(add->getAlpha(), 0.0f, 1e-4f);
}

TEST_F(ButtonTest, BlinkCurves) {
    struct Curve {
        int32_t curve;
        float t;
        float value;
    };
    // At the halfway point the parabolic curve gives 0.5 * 0.5 = 0.25 and the inverse one mirrors
    // it with 0.75. The instant curve stays at 0 until t reaches 1.
    const Curve curves[] = {{UIPButton::LINEAR, 0.5f, 0.5f},   {UIPButton::PARABOLIC, 0.5f, 0.25f},
                            {UIPButton::INV_PARABOLIC, 0.5f, 0.75f}, {UIPButton::INSTANTLY, 0.99f, 0.0f},
                            {UIPButton::INSTANTLY, 1.0f, 1.0f}};
    for (const Curve& c : curves) EXPECT_FLOAT_EQ(UIPButton::blinkCurve(c.curve, c.t), c.value) << c.curve;
}

TEST_F(ButtonTest, StateLooksNudgeTheElementWhileTheyLast) {
    Material* material = drawer->material(support::solidTexture(0x00ff00ff));
    button->setStateInfo(UIPButton::stNormal, material->getName(), {0, 0}, {1, 1}, 0xFFFFFFFFu);
    button->setStateInfo(UIPButton::stPressed, material->getName(), {2, 3}, {1, 1}, 0xFF808080u);
    UIElement::processTouch(screen, touchAt(B, 20, 20));
    // The offset {2, 3} of the pressed look is added to (10, 10). On release it must be taken off
    // again, or the button would creep with each press.
    EXPECT_EQ(elem->getPosition(), Vec2(12, 13));
    EXPECT_EQ(button->getImageSprite()->getColorARGB(), 0xFF808080u);
    UIElement::processTouch(screen, touchAt(E, 22, 23));
    EXPECT_EQ(elem->getPosition(), Vec2(10, 10));
    EXPECT_EQ(listener.clicks.size(), 1u);
}

TEST_F(ButtonTest, MissingMaterialIsLoggedWithThePath) {
    logCapture.start();
    button->setStateInfo(UIPButton::stNormal, "nothing_here", {0, 0}, {1, 1}, 0xFFFFFFFFu);
    EXPECT_THAT(logCapture.take(),
                ::testing::HasSubstr("Fail to set button state info of UI element at path 'screen.buy', material "
                                     "with name 'nothing_here' not found!"));
    EXPECT_EQ(button->getImageSprite(), nullptr);
    // Only modes 0 and 1 exist. Mode 2 raises the assertion and the mode stays as it was.
    button->setMode(2);
    expectAssert("numModes");
    EXPECT_EQ(button->getMode(), UIPButton::mPush);
}

}  // namespace
}  // namespace ui_test
