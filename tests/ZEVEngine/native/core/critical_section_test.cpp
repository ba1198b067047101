#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/task.h"
#include "tests/support/assertion_capture.h"

namespace {

class CriticalSectionTest : public support::AssertionTest {};

TEST_F(CriticalSectionTest, NullAndForeignHandlesAreIgnored) {
    destroyCriticalSection(nullptr);
    enterCriticalSection(nullptr);
    leaveCriticalSection(nullptr);
    { CriticalSectionLock lock(nullptr); }
    int notASlot = 0;
    destroyCriticalSection(reinterpret_cast<CriticalSection*>(&notASlot));
    EXPECT_EQ(asserts.take(), Texts{});
}

TEST_F(CriticalSectionTest, LockIsRecursiveAndExcludesOtherThreads) {
    CriticalSection* cs = createCriticalSection();
    ASSERT_NE(cs, nullptr);
    enterCriticalSection(cs);
    {
        CriticalSectionLock again(cs);  // same thread: no deadlock
    }
    auto other = std::async(std::launch::async, [cs] { CriticalSectionLock lock(cs); });
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    leaveCriticalSection(cs);
    EXPECT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    destroyCriticalSection(cs);
}

TEST_F(CriticalSectionTest, TableHoldsAtMost2048Locks) {
    std::vector<CriticalSection*> made;
    logCapture.start();
    for (int i = 0; i <= kMaxCriticalSections; ++i) {
        CriticalSection* cs = createCriticalSection();
        if (!cs) break;
        made.push_back(cs);
    }
    std::string out = logCapture.take();
    EXPECT_GT(made.size(), 0u);
    EXPECT_LE(made.size(), size_t(kMaxCriticalSections));
    EXPECT_NE(out.find("Coulnd't create mutex! Max num limit reached (2048)\n"), std::string::npos);

    destroyCriticalSection(made.back());
    made.pop_back();
    CriticalSection* reused = createCriticalSection();
    EXPECT_NE(reused, nullptr);
    made.push_back(reused);
    for (CriticalSection* cs : made) destroyCriticalSection(cs);
}

TEST_F(CriticalSectionTest, HeldLockIsNotDestroyed) {
    CriticalSection* cs = createCriticalSection();
    ASSERT_NE(cs, nullptr);
    enterCriticalSection(cs);
    logCapture.start();
    destroyCriticalSection(cs);
    EXPECT_NE(logCapture.take().find("Coulnd't destroy mutex! error is"), std::string::npos);
    leaveCriticalSection(cs);  // still a valid mutex

    destroyCriticalSection(cs);
    EXPECT_EQ(asserts.take(), Texts{});
    destroyCriticalSection(cs);  // already free
    EXPECT_EQ(asserts.take(), Texts{"section->inited"});
}

}  // namespace
