/*
 * Tests delayed frees: bury queues an object and sweep frees the queue, going on until the objects
 * buried by those frees are gone too. Destructors record their names in gFreed, which each test
 * that uses it clears first. Later tests cover how double burials are told apart from an address
 * that is reused.
 */
#include "ZEVEngine/native/core/lifetime/graveyard.h"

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
    // "owned" joins the queue while "first" is being freed, behind the waiting "second", so it
    // comes last.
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
    graveyard::bury(static_cast<Tombstone*>(nullptr));
    graveyard::sweep();
    EXPECT_EQ(gFreed, std::vector<std::string>{"once"});
    EXPECT_NE(log.take().find("graveyard: an object was ended twice\n"), std::string::npos);
}

TEST(GraveyardTest, ManyBurialsInOneFrameRefuseEachSecondOneAndFreeEachOnce) {
    support::LogCapture log;
    log.start();
    constexpr size_t kObjects = 2000;
    // The second frame's objects mostly take the first frame's freed addresses.
    for (int frame = 0; frame < 2; ++frame) {
        gFreed.clear();
        std::vector<Tombstone*> objects;
        for (size_t i = 0; i < kObjects; ++i) objects.push_back(new Tombstone(std::to_string(i)));
        for (Tombstone* object : objects) graveyard::bury(object);
        // This second round must be refused object by object: the count stays at 2000 and each
        // refusal logs one line.
        for (Tombstone* object : objects) graveyard::bury(object);
        // In the second frame this also shows that a sweep forgets the addresses it freed;
        // otherwise new objects at those addresses would be refused as already buried.
        EXPECT_EQ(graveyard::buried(), kObjects) << "frame " << frame;
        graveyard::sweep();
        EXPECT_EQ(gFreed.size(), kObjects) << "frame " << frame;
    }
    const std::string text = log.take();
    size_t refusals = 0;
    for (size_t at = text.find("ended twice"); at != std::string::npos; at = text.find("ended twice", at + 1)) ++refusals;
    // The log runs across both frames: 2 times 2000 refusals make 4000.
    EXPECT_EQ(refusals, 2 * kObjects);
}

// An address freed at a sweep may go to a new object that a later free of the same sweep ends.
TEST(GraveyardTest, AnAddressFreedAtTheSweepMayBeBuriedAgain) {
    // Static, because the callbacks below capture nothing and can still reach it.
    static int frees = 0;
    static int storage = 0;
    frees = 0;
    graveyard::bury(&storage, [](void* object) {
        ++frees;
        // Buries the same address while it is being freed. The first free makes the count 1, and
        // the new burial is accepted and freed in the same sweep, which makes it 2.
        graveyard::bury(object, [](void*) { ++frees; });
    });
    graveyard::sweep();
    EXPECT_EQ(frees, 2);
    EXPECT_EQ(graveyard::buried(), 0u);
}

}  // namespace
