/*
 * Tests delayed frees: bury puts an object in a queue, and sweep frees what is queued, including
 * objects buried by destructors during that same sweep. Each destructor adds its name to gFreed,
 * which shows what was freed and in which order.
 */
#include "ZEVEngine/native/core/graveyard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

std::vector<std::string> gFreed;

struct Tombstone {
    explicit Tombstone(std::string name, Tombstone* next = nullptr) : name(std::move(name)), next(next) {}
    ~Tombstone() {
        gFreed.push_back(name);
        // A free that ends another object: the same sweep frees it too.
        if (next) graveyard::bury(next);
    }
    std::string name;
    Tombstone* next;
};

TEST(GraveyardTest, FreesOnlyAtTheSweepWhatTheFreesBuryIncluded) {
    gFreed.clear();
    auto* first = new Tombstone("first", new Tombstone("owned"));
    graveyard::bury(first);
    graveyard::bury(new Tombstone("second"));
    EXPECT_TRUE(gFreed.empty()) << "burying frees nothing";
    EXPECT_EQ(first->name, "first") << "a buried object is still readable until the sweep";
    EXPECT_EQ(graveyard::buried(), 2u);

    graveyard::sweep();
    // The destructor of "first" buries "owned" behind "second", which is already waiting, so
    // "owned" is freed last.
    EXPECT_EQ(gFreed, (std::vector<std::string>{"first", "second", "owned"}));
    EXPECT_EQ(graveyard::buried(), 0u);
    graveyard::sweep();
    EXPECT_EQ(gFreed.size(), 3u);
}

TEST(GraveyardTest, AnObjectBuriedTwiceIsFreedOnceWithAnError) {
    gFreed.clear();
    support::LogCapture log;
    log.start();
    auto* once = new Tombstone("once");
    graveyard::bury(once);
    graveyard::bury(once);
    // A null pointer is accepted and adds nothing to the freed names.
    graveyard::bury(static_cast<Tombstone*>(nullptr));
    graveyard::sweep();
    EXPECT_EQ(gFreed, std::vector<std::string>{"once"});
    EXPECT_NE(log.take().find("graveyard: an object was ended twice\n"), std::string::npos);
}

}  // namespace
