// The popup queue: one entry per name in the order added, infos released when replaced or removed.

#include <gtest/gtest.h>

#include "ZEVEngine/native/core/plist.h"
#include "sources/pages/popupQueue.h"
#include "tests/support/engine_rig.h"

namespace {

class PopupQueueTest : public support::EngineRig {
protected:
    PopupQueueTest() : EngineRig({.through = "plist::init"}) {}
    void TearDown() override {
        // The queue is shared by the whole process, so entries left here would reach the next
        // test; it is emptied while the engine is still up.
        popupQueue::clear();
        EngineRig::TearDown();
    }
    // Builds a new tree holding value under "v". The queue releases it once added, so the tests
    // never free it.
    static plist::Elem info(int32_t value) {
        plist::Elem dict(plist::createElement(plist::tDict, nullptr, nullptr));
        dict.addInt("v", value);
        return dict;
    }
};

TEST_F(PopupQueueTest, ANameKeepsOneEntryWithItsLatestInfo) {
    popupQueue::add("reward", info(1));
    popupQueue::add("message", info(2));
    // Replaces info 1 in place: "reward" stays at index 0, now with 3, and "message" stays at
    // index 1.
    popupQueue::add("reward", info(3));
    ASSERT_EQ(popupQueue::size(), 2);
    EXPECT_STREQ(popupQueue::keyAt(0), "reward");
    EXPECT_EQ(popupQueue::infoAt(0).getElem("v").getInt(0), 3);
    EXPECT_STREQ(popupQueue::keyAt(1), "message");
}

TEST_F(PopupQueueTest, OutsideTheQueueAndUnknownNamesAnswerNeutrally) {
    popupQueue::add("a", info(1));
    popupQueue::add("b", info(2));
    popupQueue::add("c", info(3));
    popupQueue::remove("nothing");
    popupQueue::remove(nullptr);
    // Removing the middle entry moves "c" from index 2 to 1, which leaves index 2 outside the
    // queue.
    popupQueue::remove("b");
    ASSERT_EQ(popupQueue::size(), 2);
    EXPECT_STREQ(popupQueue::keyAt(1), "c");
    EXPECT_STREQ(popupQueue::keyAt(2), "");
    // A negative index is answered like one past the end, with an empty string and not a null
    // pointer.
    EXPECT_STREQ(popupQueue::keyAt(-1), "");
    EXPECT_FALSE(popupQueue::infoAt(5).isValid());
    popupQueue::clear();
    EXPECT_EQ(popupQueue::size(), 0);
}

}  // namespace
