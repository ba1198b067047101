/*
 * Reports lack of memory from the main thread and from a worker and checks when and where the
 * event arrives. A main-thread report is delivered within the call; worker reports wait for
 * app::update, which delivers them on the main thread.
 */
#include <gtest/gtest.h>

#include <any>
#include <thread>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/task.h"
#include "tests/support/engine_rig.h"

namespace {

class OutOfMemoryTest : public support::EngineRig {
protected:
    // Start-up stops at the event module, which is enough to deliver the event.
    OutOfMemoryTest() : EngineRig({.through = "event::init"}) {}
    void SetUp() override {
        EngineRig::SetUp();
        events.listen(EVENT_OUT_OF_MEMORY, [](unsigned char, void* data) {
            EXPECT_EQ(data, nullptr);
            return std::any(task::isMainThread());
        });
    }
    // One entry per delivery: whether it ran on the main thread.
    std::vector<bool> deliveries() const { return events.dataOf<bool>(EVENT_OUT_OF_MEMORY); }
};

TEST_F(OutOfMemoryTest, MainThreadReportIsDeliveredAtOnce) {
    app::onOutOfMemory();
    EXPECT_EQ(deliveries(), std::vector<bool>{true});
}

TEST_F(OutOfMemoryTest, WorkerReportsAreDeliveredByTheNextUpdateOnTheMainThread) {
    std::thread worker([] {
        app::onOutOfMemory();
        app::onOutOfMemory();
    });
    worker.join();
    EXPECT_TRUE(deliveries().empty());
    app::update(0.02f);
    EXPECT_EQ(deliveries(), (std::vector<bool>{true, true}));
    // Two reports stay two deliveries, and a second update finds nothing left.
    app::update(0.02f);
    EXPECT_EQ(deliveries().size(), 2u);
}

}  // namespace
