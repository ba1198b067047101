/*
 * Tests the queues that update objects and handlers: how frame time becomes steps, how entries may
 * come and go during a pass, and how they learn that they were taken out. Objects and handlers
 * write their calls to one shared trace, so the order can be compared as a list of names.
 * Callbacks set on an object let a test act from inside an update or a removal. The cost of
 * updates is measured on a driven clock that the callbacks advance by known amounts.
 */
#include "ZEVEngine/native/core/Vary.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ZEVEngine/native/tools/zev_time.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/driven_clock.h"

namespace {

// Handlers are plain functions without a fixture, so the trace they write to is static, and SetUp
// empties it for each test.
std::vector<std::string>& trace() {
    static std::vector<std::string> list;
    return list;
}

struct Obj : Vary {
    explicit Obj(std::string name = "") : name(std::move(name)) {}
    bool update(float step) override {
        steps.push_back(step);
        trace().push_back(name);
        // The callback comes after the step and name are recorded, because it may delete this
        // object. A result of false asks the queue to take the object out.
        return onUpdate ? onUpdate() : true;
    }
    void onRemovedFromQueue() override {
        ++removedCalls;
        // Logged before the callback, so that removals the callback causes in turn appear after
        // this one.
        trace().push_back(name + " removed");
        if (onRemoved) onRemoved();
    }
    std::string name;
    std::vector<float> steps;
    int removedCalls = 0;
    std::function<bool()> onUpdate;
    std::function<void()> onRemoved;
};

// On the driven engine clock, so the measured update times are exact.
class VaryTest : public support::AssertionTest {
protected:
    using Trace = std::vector<std::string>;
    void SetUp() override {
        trace().clear();
        vary::init();
    }
    void TearDown() override { vary::shutdown(); }
    static void makeQueue(int32_t index, float minStep = 0.0f, float maxStep = 1.0f, uint32_t capacity = 16) {
        vary::VaryQueueDesc desc{capacity, minStep, maxStep, "TEST_QUEUE"};
        ASSERT_TRUE(vary::createQueue(index, desc));
    }

    support::DrivenClock clock;
};

TEST_F(VaryTest, StepFollowsMinimumMaximumAndSpeed) {
    // Time is collected up to the minimum, capped at the maximum and then spread over passes by
    // the speed. Three frames of 0.4 make 1.2, which passes the minimum of 1.0, and the fourth 0.4
    // waits. A frame of 2.0 is cut to 0.05, and the next step is a plain 0.01, so the excess is
    // gone. At speed 2.5 a frame of 0.04 gives 0.04, 0.04 and 0.04 * 0.5 = 0.02.
    struct Case {
        const char* what;
        float minStep, maxStep, speed;
        std::vector<float> frames;
        std::vector<float> steps;
    } cases[] = {
        {"time below the minimum is carried", 1.0f, 2.0f, 1.0f, {0.4f, 0.4f, 0.4f, 0.4f}, {1.2f}},
        {"time above the maximum is dropped", 0.0f, 0.05f, 1.0f, {2.0f, 0.01f}, {0.05f, 0.01f}},
        {"speed 2.5: two full passes and a half", 0.0f, 0.05f, 2.5f, {0.04f}, {0.04f, 0.04f, 0.02f}},
        {"speed 0.5: one half pass", 0.0f, 0.05f, 0.5f, {0.04f}, {0.02f}},
        {"speed 0: no pass", 0.0f, 0.05f, 0.0f, {0.04f, 0.04f}, {}},
    };
    for (const Case& c : cases) {
        makeQueue(1, c.minStep, c.maxStep);
        vary::setQueueSpeed(1, c.speed);
        Obj o;
        ASSERT_TRUE(vary::addToQueue(&o, 1));
        for (float f : c.frames) vary::update(f);
        // The count is asserted first so that the loop below can't index past the recorded steps.
        ASSERT_EQ(o.steps.size(), c.steps.size()) << c.what;
        for (size_t i = 0; i < c.steps.size(); ++i) EXPECT_NEAR(o.steps[i], c.steps[i], 1e-5) << c.what;
        // Frees index 1 for the next case, since a second queue at an occupied index is refused.
        vary::destroyQueue(1);
    }
}

TEST_F(VaryTest, UpdateTimeIsMeasuredPerFrameOnTheEngineClock) {
    makeQueue(1, 0.0f, 1.0f);
    makeQueue(2, 0.5f, 1.0f);
    Obj fast("fast"), slow("slow");
    fast.onUpdate = [this] {
        // 1.5, 4.0 and their sums have exact binary forms, which allows the totals to be compared
        // without a tolerance.
        clock.advanceMs(1.5);
        return true;
    };
    slow.onUpdate = [this] {
        clock.advanceMs(4.0);
        return true;
    };
    vary::addToQueue(&fast, 1);
    vary::addToQueue(&slow, 2);
    EXPECT_EQ(vary::getTotalUpdateTimeMs(), 0.0f);

    // Queue 2 collects 0.3, reaches 0.6 and runs, then collects 0.1 and 0.2. Its 4 ms therefore
    // count only in the second frame, as 1.5 + 4.0 = 5.5.
    struct Frame {
        float time;
        float speed;
        float totalMs;
    } frames[] = {
        {0.3f, 1.0f, 1.5f},   // queue 2 waits for its minimum step and costs nothing
        {0.3f, 1.0f, 5.5f},   // both run
        {0.1f, 2.0f, 3.0f},   // two passes of queue 1; the time of the frame before does not count
        {0.1f, 0.0f, 0.0f},   // no pass
    };
    for (const Frame& f : frames) {
        vary::setQueueSpeed(1, f.speed);
        const uint64_t start = zev_time::getTicks();
        vary::update(f.time);
        EXPECT_EQ(vary::getTotalUpdateTimeMs(), f.totalMs) << f.time << " " << f.speed;
        EXPECT_EQ(zev_time::getElapsedMs(start), f.totalMs) << "the clock moved by the updates only";
    }
}

TEST_F(VaryTest, SpeedZeroDropsTheTime) {
    // The high maximum keeps the cap from hiding a mistake: if the 1.0 were carried over, the
    // later step would be 1.5 and not 0.5.
    makeQueue(1, 0.0f, 10.0f);
    Obj o;
    vary::addToQueue(&o, 1);
    vary::setQueueSpeed(1, 0.0f);
    vary::update(1.0f);
    vary::setQueueSpeed(1, 1.0f);
    vary::update(0.5f);
    ASSERT_EQ(o.steps.size(), 1u);
    EXPECT_FLOAT_EQ(o.steps[0], 0.5f);
}

TEST_F(VaryTest, LeavingObjectIsReplacedByTheLastAndNotifiedFirst) {
    makeQueue(1);
    Obj a("a"), b("b"), c("c");
    a.onUpdate = [] { return false; };
    for (Obj* o : {&a, &b, &c}) vary::addToQueue(o, 1);
    vary::update(0.1f);
    // When a leaves, the last entry c moves into its place and is updated there, ahead of b. No
    // update is lost by the move, and a hears of its removal before c runs.
    EXPECT_EQ(trace(), (Trace{"a", "a removed", "c", "b"}));
    EXPECT_EQ(a._getQueue(), -1);
    int32_t count = 0;
    Vary** objects = vary::getQueueObjects(1, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(objects[0], &c);
    EXPECT_EQ(objects[1], &b);
}

TEST_F(VaryTest, RemovalsAndAdditionsDuringAPass) {
    struct Case {
        const char* what;
        // Runs during the update of the object at this position of [a, b, c, d].
        int actor;
        std::function<void(std::vector<Obj*>&, Obj& extra)> action;
        // An explicit removeFromQueue leaves no "removed" entry, unlike an update that returns
        // false. The remaining objects also keep their order here, so c still comes before d after
        // b has gone. An object added during the pass is updated in that same pass.
        Trace expected;
    } cases[] = {
        {"an object removes itself", 1, [](auto& o, Obj&) { vary::removeFromQueue(o[1]); }, {"a", "b", "c", "d"}},
        {"one not reached yet is removed", 0, [](auto& o, Obj&) { vary::removeFromQueue(o[2]); }, {"a", "b", "d"}},
        {"one already updated is removed", 2, [](auto& o, Obj&) { vary::removeFromQueue(o[0]); }, {"a", "b", "c", "d"}},
        {"an object is added", 1, [](auto&, Obj& extra) { vary::addToQueue(&extra, 1); },
         {"a", "b", "c", "d", "extra"}},
    };
    for (const Case& c : cases) {
        makeQueue(1);
        Obj a("a"), b("b"), cc("c"), d("d"), extra("extra");
        std::vector<Obj*> objs{&a, &b, &cc, &d};
        bool done = false;
        objs[c.actor]->onUpdate = [&] {
            if (!done) c.action(objs, extra);
            done = true;
            return true;
        };
        for (Obj* o : objs) vary::addToQueue(o, 1);
        // Destroying the queue of the case before logged its removals, which must not count here.
        trace().clear();
        vary::update(0.1f);
        EXPECT_EQ(trace(), c.expected) << c.what;
        vary::destroyQueue(1);
    }
}

TEST_F(VaryTest, ObjectDeletingItselfDuringItsUpdate) {
    makeQueue(1);
    auto* doomed = new Obj("doomed");
    Obj next("next");
    doomed->onUpdate = [doomed] {
        delete doomed;  // the destructor takes it out of the queue
        // The lambda was stored in the deleted object, so nothing it captured may be read any
        // more, and only a constant is returned.
        return false;
    };
    vary::addToQueue(doomed, 1);
    vary::addToQueue(&next, 1);
    vary::update(0.1f);
    // The false arrives when the object has already left the queue. It must not be applied to
    // next, which is still updated and still queued.
    EXPECT_EQ(trace(), (Trace{"doomed", "next"}));
    int32_t count = 0;
    vary::getQueueObjects(1, count);
    EXPECT_EQ(count, 1);
}

// Objects add and remove each other at random during passes: none of the others is skipped or updated twice.
TEST_F(VaryTest, RandomChurnNeverSkipsOrRepeatsAnObject) {
    // Room for more than the 24 objects, so no addition fails because the queue is full.
    makeQueue(1, 0.0f, 1.0f, 32);
    // The fixed seed repeats the same sequence in each run, so a failing frame can be reproduced.
    std::mt19937 rng(1234);
    // The vector must not grow after this, because the queue and the sets hold addresses of its
    // elements.
    std::vector<Obj> objs(24);
    std::map<const Vary*, int> updatesThisPass;
    std::set<const Vary*> touched;  // removed or added during the running pass
    auto inQueue = [](Obj& o) { return o._getQueue() == 1; };
    for (size_t i = 0; i < objs.size(); ++i) {
        Obj& self = objs[i];
        self.onUpdate = [&, i] {
            ++updatesThisPass[&objs[i]];
            // Rolls 0 to 2 remove the other object if it is queued and add it if not. Rolls 3 to 5
            // only add, 6 makes the object itself leave, and 7 to 9 change nothing. The other
            // object may turn out to be the one being updated.
            int roll = static_cast<int>(rng() % 10);
            Obj& other = objs[rng() % objs.size()];
            if (roll < 3 && inQueue(other)) {
                touched.insert(&other);
                vary::removeFromQueue(&other);
            } else if (roll < 6 && !inQueue(other)) {
                touched.insert(&other);
                vary::addToQueue(&other, 1);
            } else if (roll == 6) {
                touched.insert(&objs[i]);
                return false;
            }
            return true;
        };
        if (i % 2 == 0) vary::addToQueue(&self, 1);
    }
    for (int frame = 0; frame < 300; ++frame) {
        std::set<const Vary*> before;
        for (Obj& o : objs) {
            if (inQueue(o)) before.insert(&o);
        }
        updatesThisPass.clear();
        touched.clear();
        vary::update(0.1f);
        for (Obj& o : objs) {
            // Removed and added again within the pass, an object is a new entry and may be updated again.
            if (touched.count(&o)) continue;
            // An object left alone during the pass must be updated exactly once if it was queued
            // at the start, and not at all otherwise.
            EXPECT_EQ(updatesThisPass[&o], before.count(&o) ? 1 : 0) << "frame " << frame;
        }
    }
    vary::clearQueue(1);
}

TEST_F(VaryTest, AddToQueueRules) {
    // Capacity 2 admits a and b and makes c the refused one. Queue 5 exists so that adding a to it
    // tests an object already queued, not a missing queue.
    makeQueue(3, 0.0f, 1.0f, 2);
    makeQueue(5);
    Obj a, b, c;
    EXPECT_FALSE(vary::addToQueue(nullptr, 3));
    EXPECT_FALSE(vary::addToQueue(&a, -1));
    EXPECT_FALSE(vary::addToQueue(&a, 32));
    EXPECT_FALSE(vary::addToQueue(&a, 4));  // no queue there
    EXPECT_TRUE(vary::addToQueue(&a, 3));
    EXPECT_TRUE(vary::addToQueue(&a, 5));  // already queued: stays in 3
    EXPECT_EQ(a._getQueue(), 3);
    EXPECT_TRUE(vary::addToQueue(&b, 3));
    EXPECT_FALSE(vary::addToQueue(&c, 3));  // full
    EXPECT_EQ(c._getQueue(), -1);
}

TEST_F(VaryTest, ClearingAndDestroyingNotifyEveryObject) {
    makeQueue(1);
    Obj a("a"), b("b");
    vary::addToQueue(&a, 1);
    vary::addToQueue(&b, 1);
    vary::clearQueue(1);
    EXPECT_EQ(trace(), (Trace{"a removed", "b removed"}));
    EXPECT_EQ(a._getQueue(), -1);
    vary::addToQueue(&a, 1);
    vary::destroyQueue(1);
    // One call came from the clear and one from the destruction, which shows that a cleared queue
    // can still take objects.
    EXPECT_EQ(a.removedCalls, 2);
    EXPECT_FALSE(vary::hasQueue(1));
    EXPECT_EQ(vary::getQueueSpeed(1), 0.0f);
}

// A removal callback that destroys the queue being cleared (a teardown its script started) ends the clear: every
// object is told once, and nothing reads the freed queue.
TEST_F(VaryTest, AQueueDestroyedByARemovalCallbackOfItsClearTellsEachObjectOnce) {
    makeQueue(1);
    Obj a("a"), b("b"), c("c");
    a.onRemoved = [] { vary::destroyQueue(1); };
    for (Obj* object : {&a, &b, &c}) vary::addToQueue(object, 1);
    vary::clearQueue(1);
    // The destruction started by a's callback tells b and c, and the outer clear then adds
    // nothing.
    EXPECT_EQ(trace(), (Trace{"a removed", "b removed", "c removed"}));
    EXPECT_FALSE(vary::hasQueue(1));
    for (Obj* object : {&a, &b, &c}) EXPECT_EQ(object->_getQueue(), -1) << object->name;
}

TEST_F(VaryTest, DuplicateQueueIsRefused) {
    makeQueue(2);
    vary::VaryQueueDesc desc{4, 0.0f, 1.0f, "AGAIN"};
    EXPECT_FALSE(vary::createQueue(2, desc));
    // The refusal also raises an assertion, whose text is the failed condition.
    EXPECT_EQ(asserts.take(), Texts{"!hasQueue(index)"});
    EXPECT_FALSE(vary::createQueue(32, desc));
}

// Each N gives a function with its own address, which the pool test needs because the same pointer
// added twice counts as a duplicate.
template <int N>
void countingHandler(float) {
    trace().push_back("h" + std::to_string(N));
}

template <int... N>
std::vector<vary::HandlerCallback> handlers(std::integer_sequence<int, N...>) {
    return {&countingHandler<N>...};
}

TEST_F(VaryTest, HandlersComeFromAPoolOf32) {
    // With 64 places in the queue, the refusal of the 33rd handler comes from the pool.
    makeQueue(0, 0.0f, 1.0f, 64);
    auto all = handlers(std::make_integer_sequence<int, 33>{});
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(vary::addHandler(all[i], 0));
    EXPECT_FALSE(vary::addHandler(all[32], 0));
    // The pool is full at this point, so a result of true means that the duplicate is recognised
    // before a free slot is needed.
    EXPECT_TRUE(vary::addHandler(all[0], 0));  // duplicate: reported, nothing added
    EXPECT_EQ(asserts.take(), Texts{"!\"Attempt to add duplicate handler to vary queue!\""});
    EXPECT_FALSE(vary::addHandler(nullptr, 0));
    vary::update(0.1f);
    EXPECT_EQ(trace().size(), 32u);

    vary::removeHandler(all[5]);
    vary::clearQueue(0);  // every handler goes back to the pool
    // Adds handlers 1 to 32, including the one refused earlier. A slot lost by the single removal
    // or by the clear would make the last addition fail.
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(vary::addHandler(all[i + 1], 0));
    EXPECT_EQ(asserts.take(), Texts{});
}

void selfRemovingHandler(float) {
    trace().push_back("self");
    vary::removeHandler(&selfRemovingHandler);
}

TEST_F(VaryTest, HandlerMayRemoveItselfDuringItsCall) {
    makeQueue(0);
    vary::addHandler(&selfRemovingHandler, 0);
    vary::addHandler(&countingHandler<1>, 0);
    vary::update(0.1f);
    vary::update(0.1f);
    // The first handler runs once and is gone, while the one behind it is neither skipped in the
    // first frame nor lost in the second.
    EXPECT_EQ(trace(), (Trace{"self", "h1", "h1"}));
}

}  // namespace
