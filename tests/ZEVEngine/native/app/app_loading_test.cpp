/*
 * Checks how the app layer turns engine events and shell callbacks into what the game sees:
 * start-up loading, activity flags and touch input. The loading and lifecycle tests fire events or
 * call the app directly, then compare the ordered log from AppRecord::take(), which hands over the
 * entries since the previous take. Work queued for the update runs only when the test calls
 * frame(), so the tests can look at the state between an event and its effect. The touch tests
 * instead read the copies of posted touch events gathered by a listener.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "tests/ZEVEngine/native/app/app_rig.h"
#include "tests/support/driven_clock.h"
#include "ZEVEngine/native/common/content.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"

namespace {

using Entries = std::vector<std::string>;

// The number travels in the pointer value itself, so the result must never be dereferenced.
void* progress(intptr_t value) { return reinterpret_cast<void*>(value); }

class InitialLoadingTest : public AppRig {};

TEST_F(InitialLoadingTest, AuthenticationProgressAndEndLeadToEventFiveOnTheNextUpdate) {
    content::testing::addRunningDownload("held");  // the content run stays open until the test ends it
    event::fire(EVENT_CONTENT_DOWNLOADING_PROGRESS, progress(100));  // not listened to before authentication
    event::fire(EVENT_ACCOUNT_AUTHENTICATED, nullptr);
    event::fire(EVENT_CONTENT_DOWNLOADING_PROGRESS, progress(2500));
    event::fire(EVENT_CONTENT_DOWNLOADING_PROGRESS, progress(10000));
    EXPECT_EQ(AppRecord::take(), (Entries{"onInitialLoadingProgress 2500", "onInitialLoadingProgress 10000"}));

    // The end of the download is logged at once, but the loading does not count as complete until
    // an update has run.
    event::fire(EVENT_CONTENT_DOWNLOADING_COMPLETE, progress(1));
    EXPECT_EQ(AppRecord::take(), Entries{"trackAnalyticsEvent start_game/engine_init/static_content_update_finish/"});
    EXPECT_FALSE(app::isInitialLoadingComplete());

    frame();
    // Event 5 first, then the hook, which still sees the loading incomplete; complete once the hook returned.
    EXPECT_EQ(AppRecord::take(), (Entries{"event 5", "onInitialLoadingComplete, complete=no"}));
    EXPECT_TRUE(app::isInitialLoadingComplete());

    // A further update must add nothing, which shows that the queued call runs once and is not
    // left in the queue.
    frame();
    event::fire(EVENT_CONTENT_DOWNLOADING_PROGRESS, progress(300));  // no longer listened to
    EXPECT_EQ(AppRecord::take(), Entries{});
}

TEST_F(InitialLoadingTest, RepeatedAuthenticationListensOnceAndStartsTheGameOnce) {
    content::testing::addRunningDownload("held");
    event::fire(EVENT_ACCOUNT_AUTHENTICATED, nullptr);
    event::fire(EVENT_ACCOUNT_AUTHENTICATED, nullptr);
    // One progress event gives one log entry although authentication was fired twice. A second
    // subscription would log it twice.
    event::fire(EVENT_CONTENT_DOWNLOADING_PROGRESS, progress(5000));
    EXPECT_EQ(AppRecord::take(), Entries{"onInitialLoadingProgress 5000"});

    event::fire(EVENT_CONTENT_DOWNLOADING_COMPLETE, progress(1));
    event::fire(EVENT_CONTENT_DOWNLOADING_COMPLETE, progress(1));  // unsubscribed by the first
    frame();
    // The second update would bring out another queued call, if the repeated end had added one.
    frame();
    EXPECT_EQ(AppRecord::take(), (Entries{"trackAnalyticsEvent start_game/engine_init/static_content_update_finish/",
                                          "event 5", "onInitialLoadingComplete, complete=no"}));

    // A later authentication downloads again; its end is reported but the game is not started a second time.
    event::fire(EVENT_ACCOUNT_AUTHENTICATED, nullptr);
    event::fire(EVENT_CONTENT_DOWNLOADING_PROGRESS, progress(700));
    event::fire(EVENT_CONTENT_DOWNLOADING_COMPLETE, progress(1));
    frame();
    EXPECT_EQ(AppRecord::take(), (Entries{"onInitialLoadingProgress 700",
                                          "trackAnalyticsEvent start_game/engine_init/static_content_update_finish/"}));
    EXPECT_TRUE(app::isInitialLoadingComplete());
}

TEST_F(InitialLoadingTest, SecondEndBeforeTheCallerRanQueuesNoSecondCaller) {
    event::fire(EVENT_ACCOUNT_AUTHENTICATED, nullptr);
    // The value is 0 here and 1 in the other tests; the game is started in either case.
    event::fire(EVENT_CONTENT_DOWNLOADING_COMPLETE, progress(0));
    // No update has run yet, so the call queued by the first end is still waiting when the second
    // end arrives.
    event::fire(EVENT_ACCOUNT_AUTHENTICATED, nullptr);
    event::fire(EVENT_CONTENT_DOWNLOADING_COMPLETE, progress(0));
    frame();
    frame();
    Entries entries = AppRecord::take();
    // Counts just this entry, because the progress and analytics entries of the two downloads are
    // not what is tested.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "event 5"), 1);
}

TEST_F(InitialLoadingTest, ShutdownWithTheCallerStillQueuedReleasesIt) {
    event::fire(EVENT_ACCOUNT_AUTHENTICATED, nullptr);
    event::fire(EVENT_CONTENT_DOWNLOADING_COMPLETE, progress(1));
    stop();  // the sanitizer's leak check sees a caller that was not deleted
    EXPECT_FALSE(app::isInitialLoadingComplete());
    // No "event 5" appears: the waiting call is released by the shutdown without being run.
    EXPECT_EQ(AppRecord::take(),
              (Entries{"trackAnalyticsEvent start_game/engine_init/static_content_update_finish/", "event 13"}));
}

class LifecycleTest : public AppRig {};

TEST_F(LifecycleTest, CallbacksSetTheFlagsAndPostTheirEvents) {
    EXPECT_TRUE(app::isActive());
    EXPECT_FALSE(app::isInBackground());

    app::onDeactivate();
    EXPECT_FALSE(app::isActive());
    app::onEnterBackground();
    EXPECT_TRUE(app::isInBackground());
    app::onResumeForeground();
    EXPECT_FALSE(app::isInBackground());
    app::onActivate();
    EXPECT_TRUE(app::isActive());
    app::onMemoryWarning();
    // The entries follow the order of the calls above: deactivate 2, background 11, resume 12,
    // activate 1, memory warning 6.
    EXPECT_EQ(AppRecord::take(), (Entries{"event 2", "event 11", "event 12", "event 1", "event 6"}));

    app::setBGRunTime(30);
    EXPECT_EQ(app::getBGRunTime(), 30);
    // A stop and start within one process must not carry the old run time over: 30 goes back to 0,
    // and the app counts as active again.
    stop();
    start();
    EXPECT_EQ(app::getBGRunTime(), 0);
    EXPECT_TRUE(app::isActive());
}

class TouchTest : public AppRig {
protected:
    // Doubling is exact in floating point, so the tests can compare coordinates with EXPECT_EQ and
    // need no tolerance.
    void customise(EngineInitParams& params) override { params.inputScale = 2.0f; }

    std::vector<TouchEvent> touches() const { return events.dataOf<TouchEvent>(EVENT_TOUCH); }
    static TouchEvent filled(int32_t numChanged, int32_t numAll) {
        TouchEvent touch{};
        touch.kind = TouchEvent::kMoved;
        // Fills every slot, also those beyond the counts, with values that differ by slot, so a
        // test can see whether an unused point was scaled. Slot 1 has v = 2: changed (2, -2),
        // previous (2.5, 2), all (20, 40), all previous (60, 80).
        for (int32_t i = 0; i < TouchEvent::kMaxPoints; ++i) {
            const float v = float(i + 1);
            touch.changedPoints[i] = {v, -v};
            touch.changedPrevPoints[i] = {v + 0.5f, v};
            touch.allPoints[i] = {10 * v, 20 * v};
            touch.allPrevPoints[i] = {30 * v, 40 * v};
        }
        // The counts are stored unchecked so that a test can pass ones out of range; the loop
        // above does not depend on them.
        touch.numChanged = numChanged;
        touch.numAll = numAll;
        return touch;
    }
    void SetUp() override {
        AppRig::SetUp();
        // Stores a copy of the event, since the pointer is only known to be good during the call.
        // The base SetUp has to come first.
        events.listen(EVENT_TOUCH, [](unsigned char, void* data) { return std::any(*static_cast<TouchEvent*>(data)); });
    }
};

TEST_F(TouchTest, ScalesOnlyTheUsedPointsOfACopy) {
    const TouchEvent original = filled(2, 3);
    app::onTouchEvent(original);
    ASSERT_EQ(touches().size(), 1u);
    const TouchEvent posted = touches()[0];
    EXPECT_EQ(posted.kind, TouchEvent::kMoved);
    for (int32_t i = 0; i < TouchEvent::kMaxPoints; ++i) {
        // The two lists have separate counts, 2 and 3. So slot 2 keeps its changed x of 3, while
        // its y in allPoints goes from 60 to 120.
        const float changed = i < 2 ? 2.0f : 1.0f;
        const float all = i < 3 ? 2.0f : 1.0f;
        EXPECT_EQ(posted.changedPoints[i].x, original.changedPoints[i].x * changed) << i;
        EXPECT_EQ(posted.changedPoints[i].y, original.changedPoints[i].y * changed) << i;
        EXPECT_EQ(posted.changedPrevPoints[i].x, original.changedPrevPoints[i].x * changed) << i;
        EXPECT_EQ(posted.allPoints[i].y, original.allPoints[i].y * all) << i;
        EXPECT_EQ(posted.allPrevPoints[i].x, original.allPrevPoints[i].x * all) << i;
    }
    EXPECT_EQ(original.changedPoints[0].x, 1.0f);  // the shell's record is untouched
}

TEST_F(TouchTest, EmptyAndOversizedCounts) {
    app::onTouchEvent(filled(0, 0));
    // Both counts are brought into range, 1000 down to kMaxPoints and -5 up to 0, before they are
    // used to walk the arrays.
    app::onTouchEvent(filled(1000, -5));
    ASSERT_EQ(touches().size(), 2u);
    EXPECT_EQ(touches()[0].changedPoints[0].x, 1.0f);  // posted unscaled
    EXPECT_EQ(touches()[0].allPoints[0].x, 10.0f);
    EXPECT_EQ(touches()[1].numChanged, TouchEvent::kMaxPoints);
    EXPECT_EQ(touches()[1].numAll, 0);
    // Slot 9 held 10 and was scaled to 20, so the clamped count still covers it. With numAll at 0,
    // the first entry of allPoints keeps its 10.
    EXPECT_EQ(touches()[1].changedPoints[9].x, 20.0f);
    EXPECT_EQ(touches()[1].allPoints[0].x, 10.0f);
}

// A touch sequence that a scene change cut off (dropTouchesInProgress while fingers are down) is not posted until
// every finger is up, touches that join it included; a touch that begins as the second tap of a double tap on the
// last one begun (within 0.5 s and 32 points) is dropped the same way, as is a third; wheel and keys always pass.
TEST_F(TouchTest, ATouchCutOffByADropIsNotPostedUntilEveryFingerIsUp) {
    // The test moves time itself, so waits can sit just on either side of the 500 ms limit without
    // sleeping.
    support::DrivenClock clock;
    struct Step {
        int32_t kind;  // a TouchEvent kind, kDrop or kWait
        int32_t numChanged;
        int32_t numAll;
        bool posted;
        float x = 1.0f;  // where a touch begins; kWait: the milliseconds waited
    };
    // These share the kind field with the touch kinds, so their values must differ from all of
    // those.
    constexpr int32_t kDrop = -1;
    constexpr int32_t kWait = -2;
    const Step tap{TouchEvent::kBegan, 1, 1, true};
    // A finger being lifted is still counted in numAll. An end with 1 of 1 is therefore the last
    // finger going up, while 1 of 2 leaves one down.
    const Step untap{TouchEvent::kEnded, 1, 1, true};
    const Step droppedTap{TouchEvent::kBegan, 1, 1, false};
    const Step droppedUntap{TouchEvent::kEnded, 1, 1, false};
    const Step drop{kDrop, 0, 0, false};
    // The milliseconds travel in x, the field that holds the position for touches.
    const auto wait = [](float ms) { return Step{kWait, 0, 0, false, ms}; };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The interval runs from the last touch begun, even a dropped one. With taps 400 ms apart, the
    // third comes 800 ms after the first and is still dropped, because the second was only 400 ms
    // earlier; 501 ms after the third a tap passes. The far tap begins at 80 points against 2, a
    // distance of 78, which is over the limit of 32.
    const Case cases[] = {
        {"a tap across the drop, then a tap after the double-tap interval",
         {tap, drop, {TouchEvent::kMoved, 1, 1, false}, droppedUntap, wait(501.0f), tap, untap}},
        {"a drop with no finger down, then a tap after the double-tap interval",
         {tap, untap, drop, wait(501.0f), tap, untap}},
        {"a second finger joins the dropped sequence",
         {tap, drop, {TouchEvent::kBegan, 1, 2, false}, {TouchEvent::kEnded, 1, 2, false},
          {TouchEvent::kMoved, 1, 1, false}, droppedUntap, wait(600.0f), tap, untap}},
        {"wheel and keys during a dropped sequence",
         {tap, drop, {TouchEvent::kWheel, 0, 0, true}, {TouchEvent::kKeyDown, 0, 0, true}, droppedUntap,
          wait(600.0f)}},
        {"the second and third taps of a double tap on the change, 400 ms apart",
         {tap, untap, drop, wait(400.0f), droppedTap, droppedUntap, wait(400.0f), droppedTap, droppedUntap,
          wait(501.0f), tap, untap}},
        {"a quick tap far from the one that made the change",
         {tap, untap, drop, wait(100.0f), {TouchEvent::kBegan, 1, 1, true, 40.0f}, untap}},
        {"quick taps with no change between them all pass",
         {tap, untap, wait(30.0f), tap, untap, wait(30.0f), tap, untap}},
    };
    // The cases share one running app, so the steps of a case must end with no finger down, or its
    // state would leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            if (step.kind == kDrop) {
                app::dropTouchesInProgress();
                continue;
            }
            if (step.kind == kWait) {
                clock.advanceMs(step.x);
                continue;
            }
            TouchEvent touch = filled(step.numChanged, step.numAll);
            touch.kind = step.kind;
            // Scaled by the input scale of 2: 1 is 2 points, 40 is 80 points.
            touch.changedPoints[0] = {step.x, 0.0f};
            // The listener's record grows through all the cases, so the check is on the difference
            // made by this one step.
            const size_t before = touches().size();
            app::onTouchEvent(touch);
            EXPECT_EQ(touches().size() - before, step.posted ? 1u : 0u) << "step " << i;
        }
        // Puts the next case's first tap outside the double-tap interval of this case's last one.
        clock.advanceMs(1000.0);
    }
}

}  // namespace
