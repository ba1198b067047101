// The scrolling list and the slider: positions, percentages, touches, inertia and their events.

#include <cstdint>
#include <vector>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/ui/elems/props/UIPButton.h"
#include "ZEVEngine/native/ui/elems/props/UIPScroller.h"
#include "ZEVEngine/native/ui/elems/props/UIPSlider.h"
#include "tests/ZEVEngine/native/ui/ui_rig.h"

namespace ui_test {
namespace {

// Drives a scroller and a slider through touch and wheel records and checks position, percentage,
// captured element and recorded events. Scrolling by some amount puts the content container at
// minus that amount; percentages run over content length minus list length, and for the slider
// over track length minus knob length. The start of a touch captures the element, moves change its
// position and the end lets it go. In the recorded events 1 is the start of a drag, 2 its end and
// 3 a change of position.
constexpr int32_t B = TouchEvent::kBegan, M = TouchEvent::kMoved, E = TouchEvent::kEnded;

class ScrollerTest : public UiRig {
protected:
    // A vertical list 100 high at (0, 0) whose content is 300 high (three rows of 100).
    void SetUp() override {
        UiRig::SetUp();
        list = child(screen, "list", {0, 0}, {120, 100});
        scroller = list->getOrAddProp<UIPScroller>();
        // Must precede add, which asserts that there is a container.
        scroller->setup(UIPScroller::stVert, 3);
        for (const char* name : {"a", "b", "c"}) {
            UIElement* row = UIElement::create(name, true);
            row->setSize({100, 100});
            scroller->add(row);
        }
        // Arranged once, after the last row. The listener joins after that, so the tests see only
        // the events they cause.
        scroller->flushAndArrange({0, 0}, false);
        list->addListener(&listener);
    }
    void TearDown() override {
        // Goes before the rig, and while the listener added to it still exists.
        UIElement::remove(list);
        graveyard::sweep();
        UiRig::TearDown();
    }
    UIElement* container() const { return scroller->getContainer(); }

    UIElement* list = nullptr;
    UIPScroller* scroller = nullptr;
    RecordingListener listener;
};

TEST_F(ScrollerTest, ArrangedContentScrollsByPercentAndClamps) {
    // The container takes the list's width, 120, and the rows' total height. A row 100 wide is
    // centred at (120 - 100) / 2 = 10.
    EXPECT_EQ(container()->getSize(), Vec2(120, 300));
    EXPECT_EQ(list->getChildByPath("_container.c")->getGlobalPositionLT(), Vec2(10, 200)) << "centred across";
    EXPECT_TRUE(list->isForceHandleInput());

    // There are 300 - 100 = 200 units to scroll, so 50 % is 100.
    scroller->setScrollPercent(50);
    EXPECT_EQ(container()->getPosition(), Vec2(0, -100));
    EXPECT_EQ(listener.events, (std::vector<Received>{{"screen.list", UIProp::tScroller, 3, 50}}));
    EXPECT_EQ(scroller->getScrollPercent(), 50);

    struct Case {
        Vec2 asked;
        float containerY;
        int32_t percent;
    };
    // Positions are held between 0 and 200: 900 becomes 200 and -40 becomes 0. In the last case a
    // vertical list ignores the 30 across, and 50 / 200 is 25 %.
    for (const Case& c : {Case{{0, 900}, -200, 100}, Case{{0, -40}, 0, 0}, Case{{30, 50}, -50, 25}}) {
        scroller->setScrollPosition(c.asked);
        EXPECT_EQ(container()->getPosition(), Vec2(0, c.containerY)) << c.asked.y;
        EXPECT_EQ(scroller->getScrollPercent(), c.percent) << c.asked.y;
    }

    scroller->removeAll(true);
    scroller->flush();
    EXPECT_EQ(scroller->getScrollPercent(), 0) << "content no larger than the list";
    scroller->setScrollPosition({0, 50});
    EXPECT_EQ(container()->getPosition(), Vec2(0, 0));
}

TEST_F(ScrollerTest, FlushEnclosesChildrenBeforeTheOriginToo) {
    UIElement* above = UIElement::create("above", true);
    above->setSize({100, 40});
    scroller->add(above);
    above->setPosition({0, -40}, true);
    scroller->flush();
    // The content runs from -40 to 300, so it is 340 high, and the furthest scroll below is 340 -
    // 100 = 240.
    EXPECT_EQ(container()->getSize(), Vec2(120, 340)) << "largest end minus smallest start";
    EXPECT_EQ(above->getPositionLT(), Vec2(0, 0)) << "moved in, so scrolling reaches it";
    scroller->setScrollPercent(100);
    EXPECT_EQ(container()->getPosition(), Vec2(0, -240));
}

TEST_F(ScrollerTest, DragMovesTheListAndAFlingDecaysUntilForceStop) {
    EXPECT_TRUE(UIElement::processTouch(screen, touchAt(B, 50, 90)));
    EXPECT_EQ(UIElement::getCapturedInputElem(), list);
    EXPECT_TRUE(UIElement::processTouch(screen, touchAt(M, 50, 85, 50, 90)));
    EXPECT_TRUE(UIElement::processTouch(screen, touchAt(M, 50, 80, 50, 85)));
    EXPECT_EQ(container()->getPosition(), Vec2(0, -10));
    EXPECT_TRUE(UIElement::processTouch(screen, touchAt(E, 50, 80, 50, 80)));
    EXPECT_EQ(UIElement::getCapturedInputElem(), nullptr);
    EXPECT_EQ(scroller->getVelocity(), Vec2(0, 5)) << "the last move's speed stays";

    // Inertia: one step per update, the speed times 0.95 until its square is below 1.
    float expectedY = -10;
    float speed = 5;
    int updates = 0;
    // 5 × 0.95^31 is about 1.02 and 5 × 0.95^32 about 0.97, so the motion stops after 32 steps.
    // They add up to about 80.6 and end near -90.6, short of the limit at -200, so no clamping
    // disturbs the sum.
    for (; updates < 200 && speed * speed >= 1.0f; ++updates) {
        UIElement::update(screen, 0.02f);
        expectedY -= speed;
        speed *= UIPScroller::kInertiaDecay;
    }
    EXPECT_EQ(updates, 32);
    EXPECT_NEAR(container()->getPosition().y, expectedY, 0.01f);
    EXPECT_LT(scroller->getVelocity().y, 1.0f);

    // A new touch pauses the inertia and its first move replaces the speed; forceStop clears it.
    scroller->setScrollPosition({0, 0});
    scroller->setTouched(false);
    EXPECT_TRUE(UIElement::processTouch(screen, touchAt(B, 50, 50)));
    EXPECT_TRUE(UIElement::processTouch(screen, touchAt(M, 50, 45, 50, 50)));
    const float held = container()->getPosition().y;
    UIElement::update(screen, 0.02f);
    EXPECT_EQ(container()->getPosition().y, held) << "no inertia while the finger is down";
    EXPECT_TRUE(UIElement::processTouch(screen, touchAt(E, 50, 45, 50, 45)));
    // Without this, the speed of 5 left by the last move would scroll the list on in the next
    // update.
    scroller->forceStop();
    UIElement::update(screen, 0.02f);
    EXPECT_EQ(container()->getPosition().y, held);
    std::vector<uint32_t> ends;
    for (const Received& r : listener.events)
        if (r.id != 3) ends.push_back(r.id);
    // One start and one end for each of the two drags.
    EXPECT_EQ(ends, (std::vector<uint32_t>{1, 2, 1, 2}));
}

TEST_F(ScrollerTest, WheelScrollsOnlyWhereItTurnsOverTheList) {
    // The record's changed points say nothing of a wheel: they lie off the list.
    TouchEvent wheel = touchAt(TouchEvent::kWheel, 150, 50);
    wheel.wheelPoint = {50, 50};
    wheel.wheelDelta = {0, 30};
    // The wheel's own point decides. Here it is over the list while the changed point at x 150 is
    // off its 120 width; below, the two are swapped and nobody takes the event.
    EXPECT_TRUE(UIElement::processTouch(screen, wheel));
    EXPECT_EQ(container()->getPosition(), Vec2(0, -30));
    wheel.wheelPoint = {150, 50};
    wheel.changedPoints[0] = {50, 50};
    EXPECT_FALSE(UIElement::processTouch(screen, wheel));
    EXPECT_EQ(container()->getPosition(), Vec2(0, -30));
}

TEST_F(ScrollerTest, ButtonsInTheListAreCutToTheVisiblePartAndClipFollowsVisibility) {
    UIElement* row = list->getChildByPath("_container.a");
    UIElement* ok = child(row, "ok", {0, 50}, {100, 100});  // its lower half lies below the list
    ok->getOrAddProp<UIPButton>();
    listener.events.clear();
    // The button spans y 50 to 150 but the list ends at 100. So 99 reaches it, while 120 is within
    // the button's own area and still reaches nothing.
    EXPECT_TRUE(UIElement::processTouch(screen, touchAt(B, 50, 99)));  // visible part: the button takes it
    UIElement::processTouch(screen, touchAt(E, 50, 99, 50, 99));
    EXPECT_FALSE(listener.events.empty());
    EXPECT_EQ(listener.events[0].type, UIProp::tButton);
    listener.events.clear();
    UIElement::processTouch(screen, touchAt(B, 50, 120));
    EXPECT_TRUE(listener.events.empty()) << "a touch below the list reaches nothing";

    // An id of -1 means no clip rectangle. Hiding the list gives its rectangle up and showing it
    // takes one again; turning clipping off gives it up while the list stays visible.
    EXPECT_GE(scroller->getClipId(), 0);
    list->setVisible(false);
    EXPECT_EQ(scroller->getClipId(), -1);
    list->setVisible(true);
    EXPECT_GE(scroller->getClipId(), 0);
    scroller->setNeedClipRect(false);
    EXPECT_EQ(scroller->getClipId(), -1);
}

TEST_F(ScrollerTest, BadCallsAssertAndChangeNothing) {
    UIElement* bare = child(screen, "bare", {0, 0}, {10, 10});
    UIPScroller* unset = bare->getOrAddProp<UIPScroller>();
    unset->setScrollPosition({0, 10});
    expectAssert("mContainer");
    scroller->add(nullptr);
    expectAssert("e && mContainer && e->getParent() != mContainer");
    scroller->remove(bare);
    expectAssert("e && mContainer && e->getParent() == mContainer");
    // A refused type leaves the earlier set-up in force, so the list stays vertical.
    scroller->setup(7, 3);
    expectAssert("scrollType < numScrollTypes");
    EXPECT_EQ(scroller->getScrollType(), UIPScroller::stVert);
    UIElement::remove(bare);
}

class SliderTest : public UiRig {
protected:
    // A 220-unit horizontal track at (10, 10) with a 20 × 20 knob.
    void SetUp() override {
        UiRig::SetUp();
        // The two knobs differ in size, 20 and 24, so a test can tell from the width which one is
        // shown.
        stripes("knob", 20, 20, {0xffffffff});
        stripes("knob_down", 24, 24, {0xff0000ff});
        stripes("fill", 10, 6, {0x00ff00ff, 0x0000ffff});
        track = child(screen, "track", {10, 10}, {220, 20});
        slider = track->getOrAddProp<UIPSlider>();
        slider->setup(UIPSlider::stHorizontal, "knob", "knob_down", "fill", "fill", true, 0.0f);
        track->addListener(&listener);
    }

    UIElement* track = nullptr;
    UIPSlider* slider = nullptr;
    RecordingListener listener;
};

TEST_F(SliderTest, PercentPlacesTheKnobAndTheFillsMeetIt) {
    // The knob's centre stays half a knob inside the track, from 10 to 210 of 220. So 50 % is 10 +
    // 0.5 × 200 = 110, and on the screen 10 + 110 = 120.
    slider->setSliderPercent(50);
    EXPECT_EQ(slider->getSliderPercent(), 50);
    EXPECT_EQ(slider->getSliderPosition(), 110);
    const Sprite* knob = slider->getKnobSprite();
    EXPECT_FLOAT_EQ(knob->getX() + knob->getWidth() * 0.5f, 10 + 110);
    EXPECT_FLOAT_EQ(slider->getBeforeSprite()->getWidth(), 110);
    EXPECT_FLOAT_EQ(slider->getAfterSprite()->getX(), 120);
    const Material* fill = Material::get("fill");
    // Each fill shows its share of the art, not the whole squeezed: the first ends at 110 / 220 of
    // the width and the second begins there.
    EXPECT_FLOAT_EQ(slider->getBeforeSprite()->getMaterial()->getUMax(), fill->getUMax() * 0.5f);
    EXPECT_FLOAT_EQ(slider->getAfterSprite()->getMaterial()->getUMin(), fill->getUMax() * 0.5f);
    EXPECT_GT(knob->getLayer(), slider->getBeforeSprite()->getLayer()) << "the knob lies above the fills";

    struct Case {
        int32_t position;
        int32_t percent;
    };
    // Positions outside 10 to 210 are held to that range, so 5 gives 0 and 215 gives 100. For 60
    // it is (60 - 10) / 200 = 25 %.
    for (const Case& c : {Case{0, 0}, Case{5, 0}, Case{215, 100}, Case{60, 25}}) {
        slider->setSliderPosition(c.position);
        EXPECT_EQ(slider->getSliderPercent(), c.percent) << c.position;
    }
}

TEST_F(SliderTest, DraggingTheKnobSendsBeganMovedAndEnded) {
    EXPECT_TRUE(UIElement::processTouch(screen, touchAt(B, 120, 20)));
    EXPECT_EQ(UIElement::getCapturedInputElem(), track);
    EXPECT_FLOAT_EQ(slider->getKnobSprite()->getWidth(), 24) << "the pressed knob";
    // Along the track this is 170 - 10 = 160, and (160 - 10) / 200 = 75 %, the value the event
    // carries; start and end carry 0.
    EXPECT_TRUE(UIElement::processTouch(screen, touchAt(M, 170, 20, 120, 20)));
    EXPECT_FALSE(UIElement::processTouch(screen, touchAt(E, 170, 20, 170, 20))) << "the end is not taken";
    EXPECT_EQ(UIElement::getCapturedInputElem(), nullptr);
    EXPECT_FLOAT_EQ(slider->getKnobSprite()->getWidth(), 20);
    EXPECT_EQ(listener.events, (std::vector<Received>{{"screen.track", UIProp::tSlider, 1, 0},
                                                      {"screen.track", UIProp::tSlider, 3, 75},
                                                      {"screen.track", UIProp::tSlider, 2, 0}}));

    EXPECT_TRUE(UIElement::processTouch(screen, touchAt(B, 30, 20)));
    // Disabled in mid-drag, the slider must send the end itself and let go of the capture, as no
    // touch end comes to do it.
    track->setDisabled(true, false);
    EXPECT_EQ(listener.ids().back(), 2u) << "disabling ends the drag";
    EXPECT_EQ(UIElement::getCapturedInputElem(), nullptr);
}

TEST_F(SliderTest, BadTypeAndStepAreRefused) {
    slider->setup(2, "knob", nullptr, nullptr, nullptr, false, 0.0f);
    expectAssert("sliderType < numSliderTypes");
    EXPECT_NE(slider->getKnobSprite(), nullptr) << "nothing changed";
    slider->setup(UIPSlider::stVertical, "knob", nullptr, nullptr, nullptr, false, -1.0f);
    expectAssert("step >= 0");
}

}  // namespace
}  // namespace ui_test
