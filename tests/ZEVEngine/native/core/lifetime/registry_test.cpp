/*
 * Tests the registry of live objects: an object enlists with a kind and a callback that ends it,
 * and leaves the list once it ends or is destroyed. Removal moves the last entry into the gap, so
 * an index is good just until the next removal.
 */
#include "ZEVEngine/native/core/lifetime/registry.h"

#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/core/lifetime/lifetime.h"

namespace {

struct Endable : lifetime::LiveObject {
    explicit Endable(const char* kind) {
        enlist(kind, [](lifetime::Registered& object) {
            auto& endable = static_cast<Endable&>(object);
            // Counts ends that come through the registry; a direct endLife leaves it at 0.
            ++endable.ends;
            return endable.endLife();
        });
    }
    int ends = 0;
};

TEST(RegistryTest, ListsWhatStandsAndEndsItThroughItsKindsVerb) {
    // Other objects may already be listed, so counts and indexes are taken relative to this.
    const size_t before = lifetime::liveCount();
    {
        Endable a("alpha"), b("beta"), c("gamma");
        ASSERT_EQ(lifetime::liveCount(), before + 3);
        EXPECT_STREQ(lifetime::liveKindAt(before + 1), "beta");
        EXPECT_EQ(lifetime::liveAt(before + 1), &b);

        EXPECT_TRUE(lifetime::endLiveAt(before + 1));
        EXPECT_EQ(b.ends, 1);
        EXPECT_TRUE(b.hasEnded());
        EXPECT_EQ(lifetime::liveCount(), before + 2);
        EXPECT_STREQ(lifetime::liveKindAt(before + 1), "gamma") << "the last took the freed place";
        EXPECT_EQ(lifetime::liveAt(before + 1), &c);
        EXPECT_FALSE(lifetime::end(&b)) << "an ended object is not listed";
        EXPECT_EQ(b.ends, 1);

        EXPECT_FALSE(lifetime::endLiveAt(lifetime::liveCount()));
        EXPECT_EQ(lifetime::liveKindAt(lifetime::liveCount()), nullptr);
        EXPECT_EQ(lifetime::liveAt(lifetime::liveCount()), nullptr);
        EXPECT_FALSE(lifetime::end(nullptr));

        a.endLife();
        EXPECT_EQ(lifetime::liveCount(), before + 1) << "an end by any path leaves the registry";
        EXPECT_EQ(a.ends, 0);
    }
    EXPECT_EQ(lifetime::liveCount(), before) << "a destroyed object leaves the registry";
}

}  // namespace
