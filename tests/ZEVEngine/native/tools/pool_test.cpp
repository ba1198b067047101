/*
 * Exercises a fixed-capacity pool: handing out and taking back elements, refusing bad calls, and
 * resolving handles that go stale. Misuse is reported through assertions, which the fixture
 * captures as the text of the failed condition, so a test proves a refusal by taking exactly those
 * texts. Taking them also empties the list, and the later checks for an empty list rely on that.
 * Several tests depend on the order in which free slots come back, since a removed slot waits
 * behind the other free ones.
 */
#include "ZEVEngine/native/tools/pool.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/assertion_capture.h"
#include "tests/support/pool_reuse.h"

namespace {

struct Item {
    int value;
    double weight;
};

using PoolTest = support::AssertionTest;


TEST_F(PoolTest, ExhaustionAnswersNullWithTheNamedLogLine) {
    MemoryPool<Item> pool("items");
    ASSERT_TRUE(pool.create(2));
    Item* a = pool.obtain();
    Item* b = pool.obtain();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b + 1, a) << "elements are handed out from the last one down";
    EXPECT_FALSE(pool.canObtain());

    // The capture is started just before the failing call, so the text taken holds the output of
    // that call.
    logCapture.start();
    EXPECT_EQ(pool.obtain(), nullptr);
    std::string out = logCapture.take();
    EXPECT_NE(out.find("[!!!ERROR!!!]## pool.h > obtain() ["), std::string::npos) << out;
    EXPECT_NE(out.find("MemoryPool 'items' failed with 'canObtain()'\n"), std::string::npos) << out;
    EXPECT_EQ(asserts.take(), Texts{"canObtain()"});

    pool.remove(a);
    // The result is only checked for being non-null, because the slot handed out need not be the
    // one just removed.
    Item* again = pool.obtain();
    EXPECT_NE(again, nullptr) << "a removed element makes room again";
    EXPECT_FALSE(pool.canObtain());
    pool.remove(again);
    pool.remove(b);
    EXPECT_TRUE(pool.empty());
    EXPECT_TRUE(asserts.take().empty());
}

// Without a name the refusal still asserts and answers null, but no MemoryPool line is logged.
TEST_F(PoolTest, UnnamedPoolOnlyAsserts) {
    MemoryPool<Item> pool;
    ASSERT_TRUE(pool.create(1));
    Item* a = pool.obtain();
    logCapture.start();
    EXPECT_EQ(pool.obtain(), nullptr);
    std::string out = logCapture.take();
    EXPECT_EQ(out.find("MemoryPool"), std::string::npos) << out;
    EXPECT_EQ(asserts.take(), Texts{"canObtain()"});
    pool.remove(a);
}

TEST_F(PoolTest, RemoveRefusesWhatIsNotALiveElement) {
    MemoryPool<Item> pool("checked");
    MemoryPool<Item> other("other");
    ASSERT_TRUE(pool.create(3));
    ASSERT_TRUE(other.create(1));
    Item* mine = pool.obtain();
    Item* foreign = other.obtain();
    Item outside{};

    pool.remove(foreign);
    pool.remove(&outside);
    pool.remove(nullptr);
    // One byte before a live element is still inside the pool's memory, because elements are
    // handed out from the last one down and others lie below it. It therefore passes own(ptr) and
    // is stopped by the alignment check.
    pool.remove(reinterpret_cast<Item*>(reinterpret_cast<char*>(mine) - 1));
    EXPECT_EQ(asserts.take(), (Texts{"own(ptr)", "own(ptr)", "own(ptr)",
                                     "((intptr_t)ptr - (intptr_t)mPool) % ELEM_SIZE == 0"}));
    // The four refused calls left the count alone; only mine is out.
    EXPECT_EQ(pool.numUsed(), 1u);

    // A second remove of the same element would let two owners share it later.
    pool.remove(mine);
    pool.remove(mine);
    EXPECT_EQ(asserts.take(), Texts{"isLive(index)"});
    EXPECT_EQ(pool.numUsed(), 0u);
    // Three different elements followed by a full pool show that the second remove did not queue
    // the slot of mine twice.
    Item* x = pool.obtain();
    Item* y = pool.obtain();
    Item* z = pool.obtain();
    EXPECT_TRUE(x != y && y != z && x != z);
    EXPECT_FALSE(pool.canObtain());
    pool.remove(x);
    pool.remove(y);
    pool.remove(z);
    other.remove(foreign);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(PoolTest, CreateTwiceAndDestroyWithElementsOut) {
    MemoryPool<Item> pool("twice");
    ASSERT_TRUE(pool.create(2));
    logCapture.start();
    // A second create asserts but still succeeds, and the pool then has the new capacity of 4
    // instead of 2.
    EXPECT_TRUE(pool.create(4));
    std::string out = logCapture.take();
    EXPECT_NE(out.find("create() ["), std::string::npos) << out;
    EXPECT_NE(out.find("MemoryPool 'twice' failed with '!mPool && !mFreeStack'\n"), std::string::npos) << out;
    EXPECT_EQ(asserts.take(), Texts{"!mPool && !mFreeStack"});
    EXPECT_EQ(pool.capacity(), 4u);

    // The result is dropped on purpose, so that destroy() finds one element still out. It reports
    // this and tears the pool down all the same, after which obtain() answers null.
    pool.obtain();
    logCapture.start();
    pool.destroy();
    out = logCapture.take();
    EXPECT_NE(out.find("destroy() ["), std::string::npos) << out;
    EXPECT_NE(out.find("MemoryPool 'twice' failed with 'empty()'\n"), std::string::npos) << out;
    EXPECT_EQ(asserts.take(), Texts{"empty()"});
    EXPECT_FALSE(pool.canObtain());
    EXPECT_EQ(pool.obtain(), nullptr);
    // Discards the assertion raised by the obtain() on the destroyed pool.
    asserts.take();
}

// The name is held in 32 characters with the terminator, so 31 are kept. The assertion is the one
// SimpleString raises when source text is left over after the copy.
TEST_F(PoolTest, LongNameIsCut) {
    MemoryPool<Item> pool("a_pool_name_that_is_longer_than_31_chars");
    EXPECT_STREQ(pool.getName(), "a_pool_name_that_is_longer_than");
    EXPECT_EQ(asserts.take(), Texts{"!*p"});
}

// A handle pairs a slot index with a generation. Generation 0 marks the absence of a handle, and a
// reused slot gets a different generation, which is how an old handle is told from a new one with
// the same address.
TEST_F(PoolTest, HandleStopsResolvingOnceTheElementIsBack) {
    MemoryPool<Item> pool("handles");
    ASSERT_TRUE(pool.create(1));
    Item* first = pool.obtain();
    PoolHandle handle = pool.handleOf(first);
    EXPECT_EQ(pool.resolve(handle), first);

    pool.remove(first);
    EXPECT_EQ(pool.resolve(handle), nullptr);
    EXPECT_EQ(pool.handleOf(first).generation, 0u) << "a free element has no handle";

    // The same slot reused by a new object: the old handle still names the gone one.
    support::handOutFreedNext(pool, 1);
    Item* second = pool.obtain();
    ASSERT_EQ(second, first);
    EXPECT_EQ(pool.resolve(handle), nullptr);
    PoolHandle fresh = pool.handleOf(second);
    EXPECT_EQ(pool.resolve(fresh), second);
    EXPECT_NE(fresh.generation, handle.generation);

    EXPECT_EQ(pool.resolve(PoolHandle{}), nullptr);
    // The generation is the current one, but the index does not name the live element, so nothing
    // resolves.
    EXPECT_EQ(pool.resolve(PoolHandle{7, fresh.generation}), nullptr);
    Item outside{};
    EXPECT_EQ(pool.handleOf(&outside).generation, 0u);
    pool.remove(second);
    EXPECT_TRUE(asserts.take().empty());
}

// A capacity of 0 is accepted by create(), and the pool then refuses obtain() and remove().
// Resolving a handle against it answers null without an assertion.
TEST_F(PoolTest, EmptyCapacityAndUncreatedPoolRefuse) {
    MemoryPool<Item> pool("zero");
    EXPECT_TRUE(pool.create(0));
    logCapture.start();
    EXPECT_EQ(pool.obtain(), nullptr);
    logCapture.take();
    Item outside{};
    pool.remove(&outside);
    EXPECT_EQ(asserts.take(), (Texts{"canObtain()", "own(ptr)"}));
    EXPECT_EQ(pool.resolve(PoolHandle{0, 1}), nullptr);
}

// Retiring is a step between live and removed: handles stop resolving at once, but the slot stays
// counted as used and cannot be handed out until remove() is called.
TEST_F(PoolTest, RetiredElementKeepsItsSlotButNoHandleUntilRemoved) {
    MemoryPool<Item> pool("retired");
    ASSERT_TRUE(pool.create(2));
    Item* item = pool.obtain();
    const PoolHandle handle = pool.handleOf(item);

    EXPECT_TRUE(pool.retire(item));
    EXPECT_FALSE(pool.retire(item)) << "a retired element is retired once";
    EXPECT_TRUE(pool.isRetired(item));
    EXPECT_EQ(pool.resolve(handle), nullptr);
    EXPECT_EQ(pool.handleOf(item).generation, 0u) << "no new handle for a retired element";
    EXPECT_EQ(pool.numUsed(), 1u) << "the slot stays out until it is removed";
    // The second of the two places is still free, so obtain() succeeds, but with a different
    // element.
    EXPECT_NE(pool.obtain(), item);

    pool.remove(item);
    EXPECT_FALSE(pool.isRetired(item));
    support::handOutFreedNext(pool, 1);
    Item* again = pool.obtain();
    ASSERT_EQ(again, item);
    EXPECT_FALSE(pool.isRetired(again));
    const PoolHandle fresh = pool.handleOf(again);
    EXPECT_EQ(pool.resolve(fresh), again);
    // Address and slot are the same as at the start, yet the first handle stays dead, because the
    // reused slot has a new generation.
    EXPECT_EQ(pool.resolve(handle), nullptr);
    Item outside{};
    // Asking about a foreign pointer answers false without an assertion, unlike remove(), which
    // asserts own(ptr).
    EXPECT_FALSE(pool.retire(&outside));
    EXPECT_FALSE(pool.isRetired(&outside));
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(PoolTest, RemovedElementIsReusedLastAndPoisonedUntilThen) {
    MemoryPool<Item> pool("reuse");
    ASSERT_TRUE(pool.create(3));
    EXPECT_EQ(pool.slotCount(), 3 * MemoryPool<Item>::kSpareFactor);
    Item* first = pool.obtain();
    first->value = 7;
    pool.remove(first);
    // Every other free slot is handed out first, and the removed one stays poisoned all that time.
    for (uint32_t i = 0; i + 1 < pool.slotCount(); ++i) {
        Item* other = pool.obtain();
        ASSERT_NE(other, first) << "after " << i << " others";
#ifdef ZEV_POOL_POISONING
        ASSERT_TRUE(__asan_address_is_poisoned(&first->weight)) << "a late use of a removed element is reported";
#endif
        pool.remove(other);
    }
    Item* again = pool.obtain();
    EXPECT_EQ(again, first);
#ifdef ZEV_POOL_POISONING
    EXPECT_FALSE(__asan_address_is_poisoned(&again->weight));
#endif
    again->weight = 1.5;
    pool.remove(again);
    // The ring of free slots keeps serving the whole capacity after it wrapped, and no more.
    for (int round = 0; round < 3; ++round) {
        Item* items[3] = {pool.obtain(), pool.obtain(), pool.obtain()};
        // The limit is the capacity given to create(), not slotCount().
        EXPECT_FALSE(pool.canObtain());
        EXPECT_TRUE(items[0] && items[1] && items[2] && items[0] != items[1] && items[1] != items[2] &&
                    items[0] != items[2]);
        for (Item* item : items) pool.remove(item);
    }
    EXPECT_TRUE(pool.empty());
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
