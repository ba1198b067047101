#include "ZEVEngine/native/core/event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/assertion_capture.h"

namespace {

std::vector<std::string>& calls() {
    static std::vector<std::string> list;
    return list;
}

struct Named final : event::Listener {
    explicit Named(std::string name) : name(std::move(name)) {}
    void onEvent(unsigned char, void*) override {
        calls().push_back(name);
        if (action) action();
    }
    std::string name;
    std::function<void()> action;
};

class EventTest : public support::AssertionTest {
protected:
    void SetUp() override {
        calls().clear();
        event::init();
    }
    void TearDown() override { event::shutdown(); }
    using Calls = std::vector<std::string>;
};

TEST_F(EventTest, NewestSubscriberIsCalledFirst) {
    Named a("a"), b("b");
    event::subscribe(5, &a);
    event::subscribeHandler(5, [](unsigned char e, void* data) {
        calls().push_back("handler " + std::to_string(e) + " " + static_cast<const char*>(data));
    });
    event::subscribe(5, &b);
    char text[] = "data";
    event::fire(5, text);
    EXPECT_EQ(calls(), (Calls{"b", "handler 5 data", "a"}));
    calls().clear();
    event::fire(6, nullptr);  // no subscriber: nothing
    EXPECT_TRUE(calls().empty());
}

TEST_F(EventTest, SubscriberMayUnsubscribeItselfDuringDelivery) {
    Named a("a"), b("b"), c("c");
    b.action = [&] { event::unsubscribe(1, &b); };
    for (Named* n : {&a, &b, &c}) event::subscribe(1, n);
    event::fire(1, nullptr);
    EXPECT_EQ(calls(), (Calls{"c", "b", "a"}));
    calls().clear();
    event::fire(1, nullptr);
    EXPECT_EQ(calls(), (Calls{"c", "a"}));
}

TEST_F(EventTest, UnsubscribingTheNextSubscriberDuringDeliveryIsSafe) {
    Named a("a"), b("b"), c("c");
    c.action = [&] { event::unsubscribe(1, &b); };  // b's record is the delivery's next step
    for (Named* n : {&a, &b, &c}) event::subscribe(1, n);
    event::fire(1, nullptr);
    EXPECT_EQ(calls(), (Calls{"c", "a"}));  // a removed subscriber misses the running delivery
    calls().clear();
    event::fire(1, nullptr);
    EXPECT_EQ(calls(), (Calls{"c", "a"}));
}

TEST_F(EventTest, RecordsFreedDuringNestedDeliveriesGoBackToThePool) {
    // Each round unsubscribes and re-subscribes b from inside a nested delivery; more rounds than the pool holds.
    Named a("a"), b("b");
    Named inner("inner");
    inner.action = [&] {
        event::unsubscribe(1, &b);
        event::subscribe(1, &b);
    };
    a.action = [] { event::fire(2, nullptr); };
    event::subscribe(1, &b);
    event::subscribe(1, &a);
    event::subscribe(2, &inner);
    for (uint32_t i = 0; i < event::kMaxSubscriptions + 10; ++i) event::fire(1, nullptr);
    EXPECT_EQ(asserts.take(), Texts{});
    calls().clear();
    event::fire(1, nullptr);
    EXPECT_EQ(calls(), (Calls{"b", "a", "inner"}));
}

TEST_F(EventTest, SubscriptionAddedDuringDeliveryStartsWithTheNextPost) {
    Named a("a"), late("late");
    a.action = [&] {
        if (calls().size() == 1) event::subscribe(1, &late);
    };
    event::subscribe(1, &a);
    event::fire(1, nullptr);
    EXPECT_EQ(calls(), (Calls{"a"}));
    event::fire(1, nullptr);
    EXPECT_EQ(calls(), (Calls{"a", "late", "a"}));
}

TEST_F(EventTest, DuplicateSubscriptionIsReportedAndCalledTwice) {
    Named a("a");
    event::subscribe(1, &a);
    event::subscribe(1, &a);
    EXPECT_EQ(asserts.take(), Texts{"!_findEvent(event, l, h) && \"this event already registered!\""});
    event::fire(1, nullptr);
    EXPECT_EQ(calls(), (Calls{"a", "a"}));
    event::unsubscribe(1, &a);
    event::fire(1, nullptr);
    EXPECT_EQ(calls(), (Calls{"a", "a", "a"}));
    event::unsubscribe(1, &a);
    event::unsubscribe(1, &a);  // not subscribed: nothing
    event::fire(1, nullptr);
    EXPECT_EQ(calls().size(), 3u);
}

TEST_F(EventTest, SubscriptionBeyondThePoolIsRefused) {
    std::vector<std::unique_ptr<Named>> listeners;
    for (uint32_t i = 0; i <= event::kMaxSubscriptions; ++i) listeners.push_back(std::make_unique<Named>("n"));
    for (uint32_t i = 0; i < event::kMaxSubscriptions; ++i) event::subscribe(static_cast<unsigned char>(i), listeners[i].get());
    EXPECT_EQ(asserts.take(), Texts{});
    logCapture.start();
    event::subscribe(7, listeners.back().get());
    EXPECT_NE(logCapture.take().find("MemoryPool 'event' failed with 'canObtain()'"),
              std::string::npos);
    EXPECT_EQ(asserts.take(), (Texts{"canObtain()", "gEventsPool.canObtain() && \"Events limit reached!\""}));
    const size_t before = calls().size();
    event::fire(7, nullptr);
    EXPECT_EQ(calls().size() - before, event::kMaxSubscriptions / event::kNumEvents);
}

TEST_F(EventTest, SubscribingBeforeInitIsReported) {
    event::shutdown();
    Named a("a");
    event::subscribe(1, &a);
    EXPECT_EQ(asserts.take(), Texts{"gEventInitialized || !\"event system hasn't been initializing\""});
    event::unsubscribe(1, &a);
    event::init();
}

}  // namespace
