/*
 * Checks reference counting, the holder that releases for its owner, and a small set of bit flags.
 * A counted object starts with one reference, and the release that brings the count to zero calls
 * destroy(), which deletes the object unless it is overridden. The tests observe this through
 * counters that live outside the deleted objects.
 */
#include "ZEVEngine/native/tools/RefCount.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/assertion_capture.h"
#include "ZEVEngine/native/tools/flag_set.h"

namespace {

struct Resource : RefCount {
    explicit Resource(int* destroyed) : mDestroyed(destroyed) {}
    ~Resource() override { ++*mDestroyed; }
    int* mDestroyed;
};

// A registry-owned resource whose destroy returns it instead of deleting it.
struct Pooled : RefCount {
    void destroy() override { ++returned; }
    int returned = 0;
};

using RefCountTest = support::AssertionTest;

TEST_F(RefCountTest, LastReleaseDestroys) {
    int destroyed = 0;
    Resource* once = new Resource(&destroyed);
    once->release();
    EXPECT_EQ(destroyed, 1);

    Resource* shared = new Resource(&destroyed);
    shared->addRef();
    shared->release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(shared->getRefCount(), 1);
    shared->release();
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(RefCountTest, ReleaseWithoutReferenceIsRefused) {
    // This object lives on the stack, which works because its destroy() only counts and does not
    // delete.
    Pooled pooled;
    pooled.release();
    EXPECT_EQ(pooled.returned, 1);
    // The count is already 0, so the call is refused: it does not drop below zero and destroy()
    // does not run again.
    pooled.release();
    EXPECT_EQ(pooled.returned, 1);
    EXPECT_EQ(pooled.getRefCount(), 0);
    EXPECT_EQ(asserts.take(), Texts{"mRefCount > 0"});
}

TEST_F(RefCountTest, HolderReleasesOnResetAndDestruction) {
    int destroyed = 0;
    {
        RefHolder holder(new Resource(&destroyed));
        RefHolder moved(std::move(holder));
        EXPECT_FALSE(holder);
        // The move left this holder empty, so the reset has nothing to release and the object
        // lives on in moved.
        holder.reset();
        EXPECT_EQ(destroyed, 0);
        // Taking a new object releases the old one. The new one goes when the scope ends, which
        // makes two.
        moved.reset(new Resource(&destroyed));
        EXPECT_EQ(destroyed, 1);
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(FlagSetTest, SetClearAndQuery) {
    FlagSet<uint8_t, uint32_t> flags;
    flags.setFlag(0x01);
    flags.setFlag(0x80);
    EXPECT_TRUE(flags.hasFlag(0x81));
    EXPECT_TRUE(flags.hasFlag(0x80));
    EXPECT_FALSE(flags.hasFlag(0x02));
    // Clearing 0x01 from 0x81 leaves the other bit, 0x80.
    flags.setFlag(0x01, false);
    EXPECT_FALSE(flags.hasFlag(0x01));
    EXPECT_EQ(flags.getFlags(), 0x80);
    flags.clearFlags();
    EXPECT_FALSE(flags.hasFlag(0xFF));
}

}  // namespace
