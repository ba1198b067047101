/*
 * Tests the helpers that engine tests build on: LogCapture, which redirects the process's standard
 * output and can be nested, and EngineRig, which starts and stops the engine along its ordered
 * list of start-up steps and records events. The fixture starts through "plist::init". A test that
 * stops steps must start the ones it needs again before using them.
 */
#include "tests/support/engine_rig.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

// The recorder tells events apart by number alone, so these two must differ from each other and
// from EVENT_APP_SHUTDOWN. Handlers receive the number as an unsigned char, so 255 is the limit.
constexpr unsigned char kNumber = 200;
constexpr unsigned char kOther = 201;

TEST(LogCaptureTest, NestedCaptureHandsItsTextToTheOuterOne) {
    support::LogCapture outer;
    outer.start();
    // There is no newline or flush here, so the text may still sit in the stdio buffer when the
    // inner capture starts. It must end up in the outer text, not in the inner one.
    std::printf("first ");
    const std::string inner = support::logOf([] {
        ZEV_LOG_INFO("inner\n");
        // Written on another thread: the capture takes the process's standard output.
        std::thread([] { std::printf("worker\n"); std::fflush(stdout); }).join();
    });
    std::printf("last\n");
    const std::string all = outer.take();
    EXPECT_NE(inner.find("inner\n"), std::string::npos);
    EXPECT_NE(inner.find("worker\n"), std::string::npos);
    EXPECT_EQ(inner.find("first"), std::string::npos);
    // The inner text must appear exactly once and in its place between the outer pieces.
    EXPECT_EQ(all, "first " + inner + "last\n");
    // The first take() ended the capture and handed over its text, so a second one is empty.
    EXPECT_EQ(outer.take(), "");
}

TEST(LogCaptureTest, ACaptureLeftRunningEndsWithItsOwner) {
    {
        support::LogCapture forgotten;
        forgotten.start();
        std::printf("lost\n");
        EXPECT_TRUE(forgotten.isRunning());
    }
    // If the forgotten capture had not ended with its block, "lost" could turn up in this one or
    // its output could miss "kept".
    support::LogCapture next;
    next.start();
    std::printf("kept\n");
    EXPECT_EQ(next.take(), "kept\n");
    EXPECT_FALSE(next.isRunning());
}

class EngineRigTest : public support::EngineRig {
protected:
    EngineRigTest() : EngineRig({.through = "plist::init"}) {}
};

TEST_F(EngineRigTest, StartsAndStopsAlongTheStartUpList) {
    EXPECT_EQ(app::testing::startedInitSteps(), app::testing::initStepsThrough("plist::init"));
    // An unknown step name is refused with false.
    EXPECT_FALSE(startThrough("no such step"));

    // The named step is the last one left running; the later ones are stopped.
    stopAfter("vary::createQueue");
    EXPECT_EQ(app::testing::startedInitSteps(), app::testing::initStepsThrough("vary::createQueue"));
    ASSERT_TRUE(startThrough("plist::init"));
    EXPECT_EQ(app::testing::startedInitSteps(), app::testing::initStepsThrough("plist::init"));
    // Queue 0 as start-up makes it: the recorder hears an event posted from a frame.
    struct Poster final : Vary {
        int frames = 0;
        // Frames 1 and 2 return true. Frame 3 fires the event and returns false, so the count is 3
        // when the event has been seen.
        bool update(float) override {
            if (++frames == 3) event::fire(kNumber, nullptr);
            return frames < 3;
        }
        void onRemovedFromQueue() override {}
    } poster;
    events.listen(kNumber);
    ASSERT_TRUE(vary::addToQueue(&poster, app::kAppQueue));
    EXPECT_TRUE(pumpUntilSeen(kNumber));
    EXPECT_EQ(poster.frames, 3);
}

TEST_F(EngineRigTest, RecorderCopiesTheDataDuringTheDelivery) {
    // The function turns the event's pointer into a value during delivery. For kOther it returns
    // an empty any, so that event is counted but gives dataOf<int>() nothing.
    events.listen({kNumber, kOther}, [](unsigned char number, void* data) {
        return number == kNumber ? std::any(*static_cast<int*>(data)) : std::any();
    });
    int value = 1;
    event::fire(kNumber, &value);
    value = 2;
    event::fire(kOther, &value);
    event::fire(kNumber, &value);
    // The value changes after each kNumber event. A recorder that kept the pointer would now read
    // 3 twice instead of 1 and 2.
    value = 3;
    EXPECT_EQ(events.numbers(), (std::vector<int>{kNumber, kOther, kNumber}));
    EXPECT_EQ(events.dataOf<int>(kNumber), (std::vector<int>{1, 2}));
    EXPECT_TRUE(events.dataOf<int>(kOther).empty());
    EXPECT_EQ(events.count(kOther), 1u);

    // stop() ends the recording but keeps the three entries; clear() is what drops them.
    events.stop();
    event::fire(kNumber, &value);
    EXPECT_EQ(events.entries().size(), 3u);
    events.clear();
    EXPECT_TRUE(events.entries().empty());
}

TEST_F(EngineRigTest, RecorderHearsTheShutdownAndListensAgainAfterARestart) {
    events.listen({EVENT_APP_SHUTDOWN, kNumber});
    // A null name stops every step. The recorder still hears the shutdown event on the way down,
    // and its entries outlive the event bus.
    stopAfter(nullptr);
    EXPECT_EQ(app::testing::startedInitSteps(), 0);
    EXPECT_EQ(events.numbers(), std::vector<int>{EVENT_APP_SHUTDOWN});

    // The event bus took the subscriptions with it.
    ASSERT_TRUE(startThrough("event::init"));
    // Fired before listening again, so it must go unrecorded; only the event after the new
    // listen() counts.
    event::fire(kNumber, nullptr);
    EXPECT_EQ(events.count(kNumber), 0u);
    events.listen(kNumber);
    event::fire(kNumber, nullptr);
    EXPECT_EQ(events.count(kNumber), 1u);
}

}  // namespace
