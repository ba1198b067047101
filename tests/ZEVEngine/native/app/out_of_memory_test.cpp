#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/task.h"

namespace {

std::vector<bool>& deliveries() {
    static std::vector<bool> list;  // one entry per delivery: whether it ran on the main thread
    return list;
}

class OutOfMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        deliveries().clear();
        vary::init();
        event::init();
        event::subscribeHandler(EVENT_OUT_OF_MEMORY, [](unsigned char, void* data) {
            EXPECT_EQ(data, nullptr);
            deliveries().push_back(task::isMainThread());
        });
    }
    void TearDown() override {
        event::shutdown();
        vary::shutdown();
    }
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
    app::update(0.02f);
    EXPECT_EQ(deliveries().size(), 2u);
}

}  // namespace
