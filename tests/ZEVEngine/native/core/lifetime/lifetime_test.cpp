/*
 * Tests handles and helpers that cope with objects ending while others still refer to them. A
 * LiveObject ends once, and its TrackedRef handles then answer null; a pooled object gets the same
 * through its slot. On top of that, runWhileStands runs steps and forEachStanding walks a list,
 * and both check again as they go whether the objects they depend on still stand.
 */
#include "ZEVEngine/native/core/lifetime/lifetime.h"

#include <gtest/gtest.h>

#include <vector>

#include "ZEVEngine/native/core/lifetime/pooled.h"
#include "ZEVEngine/native/core/lifetime/steps.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/core/lifetime/walk.h"
#include "ZEVEngine/native/tools/pool.h"
#include "tests/support/pool_reuse.h"

namespace {

struct Thing : lifetime::LiveObject {
    int id = 0;
};

// Has no LiveObject base, so its handles depend on the pool it is tied to below.
struct Slotted {
    int id = 0;
};

MemoryPool<Slotted>& pooledThings() {
    // Built on the first call and shared by later ones, so the test and the class binding below
    // work on the same pool.
    static MemoryPool<Slotted> pool("lifetime test");
    return pool;
}

}  // namespace

ZEV_POOLED_CLASS(Slotted, pooledThings);

namespace {

// A copied handle is lost together with the one it came from, and a handle made after the end is
// empty from the start.
TEST(LiveObjectTest, EndsOnceAndItsHandlesAnswerGone) {
    Thing thing;
    lifetime::TrackedRef<Thing> ref(&thing);
    const lifetime::TrackedRef<Thing> copy = ref;
    EXPECT_EQ(ref.get(), &thing);
    EXPECT_TRUE(thing.endLife());
    EXPECT_FALSE(thing.endLife()) << "a second end does nothing";
    EXPECT_TRUE(thing.hasEnded());
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_TRUE(ref.isLost());
    EXPECT_EQ(thing.acquireCell(), nullptr) << "an ended object gives no new handle";
    EXPECT_EQ(lifetime::TrackedRef<Thing>(&thing).get(), nullptr);
}

TEST(LiveObjectTest, HandlesOutliveTheirObjectAndARevokeEndsOnlyTheOldOnes) {
    lifetime::TrackedRef<Thing> lost;
    {
        Thing thing;
        lifetime::TrackedRef<Thing> old(&thing);
        // Cuts off the handles given out so far but leaves the object alive, so a handle taken
        // afterwards works.
        thing.revokeHandles();
        EXPECT_EQ(old.get(), nullptr);
        EXPECT_FALSE(thing.hasEnded());
        lost = lifetime::TrackedRef<Thing>(&thing);
        EXPECT_EQ(lost.get(), &thing);
    }
    EXPECT_EQ(lost.get(), nullptr) << "a destroyed object's handles answer gone";
    EXPECT_TRUE(lost.isLost());
    EXPECT_FALSE(lifetime::TrackedRef<Thing>().isLost()) << "none named is not lost";
}

// A pooled object is tracked through its slot's generation: a slot retired, or given back and taken by the next
// object, answers gone for the handles on the first.
TEST(TrackedRefTest, APooledObjectsSlotReusedIsNotTakenForIt) {
    MemoryPool<Slotted>& pool = pooledThings();
    ASSERT_TRUE(pool.create(1));
    // The object is built inside the slot, so the test must run its destructor by hand before it
    // gives the slot back with remove.
    auto* first = new (pool.obtain()) Slotted{1};
    const lifetime::TrackedRef<Slotted> ref(first);
    EXPECT_EQ(ref.get(), first);
    first->~Slotted();
    pool.remove(first);
    // Makes the pool hand out the freed slot next. Without the same address, the old handle would
    // not be put to the test.
    support::handOutFreedNext(pool, 1);
    auto* second = new (pool.obtain()) Slotted{2};
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first)) << "the same slot";
    EXPECT_EQ(ref.get(), nullptr);
    const lifetime::TrackedRef<Slotted> onSecond(second);
    // Retiring comes before the destructor, so handles already answer null while the object is
    // being torn down.
    EXPECT_TRUE(pool.retire(second));
    EXPECT_EQ(onSecond.get(), nullptr) << "a retired slot answers gone before it is given back";
    second->~Slotted();
    pool.remove(second);
    pool.destroy();
}

TEST(StepRunnerTest, StopsOnceAnObjectOrItsBaseEndedMidway) {
    struct Case {
        const char* what;
        int endsAfterStep;  // 0: none
        bool endsBase;
        std::vector<int> ran;
        bool done;
    };
    for (const Case& c : std::vector<Case>{{"nothing ends", 0, false, {1, 2, 3}, true},
                                           {"the object ends in step 1", 1, false, {1}, false},
                                           {"the base ends in step 2", 2, true, {1, 2}, false}}) {
        Thing object;
        Thing base;
        std::vector<int> ran;
        const auto step = [&](int n) {
            ran.push_back(n);
            // The end comes inside the step, so the step itself still completes and the next one
            // must not start. In the third case step 2 ends the base, so ran is 1, 2 and the
            // result is false.
            if (n == c.endsAfterStep) (c.endsBase ? base : object).endLife();
        };
        const bool done = lifetime::runWhileStands({&object, &base}, [&] { step(1); }, [&] { step(2); },
                                                   [&] { step(3); });
        EXPECT_EQ(ran, c.ran) << c.what;
        EXPECT_EQ(done, c.done) << c.what;
    }
}

TEST(StepRunnerTest, AStepAnsweringFalseOrAMissingObjectStopsTheRun) {
    Thing object;
    std::vector<int> ran;
    // A step may return a bool, and false stops the run; steps that return nothing, as in the test
    // above, just continue.
    EXPECT_FALSE(lifetime::runWhileStands({&object}, [&] { ran.push_back(1); return false; },
                                          [&] { ran.push_back(2); }));
    EXPECT_EQ(ran, std::vector<int>{1});
    // A null in the list counts as an object that does not stand, so not even the first step runs
    // and 3 is not added.
    EXPECT_FALSE(lifetime::runWhileStands({&object, nullptr}, [&] { ran.push_back(3); }));
    EXPECT_EQ(ran, std::vector<int>{1});
}

// The visit to a ends b and empties the list, yet c is still reached, while b and the null entry
// are skipped.
TEST(WalkTest, SkipsWhatEndedMeanwhileAndStopsOnceAStandEnded) {
    Thing a, b, c, base;
    std::vector<Thing*> list{&a, &b, nullptr, &c};
    std::vector<Thing*> seen;
    lifetime::forEachStanding(list, [&](Thing* thing) {
        seen.push_back(thing);
        if (thing == &a) {
            b.endLife();
            list.clear();  // the walk goes over its own copy
        }
    });
    EXPECT_EQ(seen, (std::vector<Thing*>{&a, &c}));

    seen.clear();
    lifetime::forEachStanding(std::vector<Thing*>{&a, &c}, [&](Thing* thing) {
        seen.push_back(thing);
        base.endLife();
    }, {&base});
    // The first visit ends base, which the walk was told to depend on, so c is not visited
    // although it still stands.
    EXPECT_EQ(seen, std::vector<Thing*>{&a});

    std::vector<int> values;
    lifetime::forEachStanding(std::vector<int>{4, 5}, [&](int v) { values.push_back(v); });
    EXPECT_EQ(values, (std::vector<int>{4, 5})) << "plain values are never skipped";
}

}  // namespace
