/*
 * Tests the header that each log level prints and the path from a failed assertion to the
 * registered callback. Printed text is captured as a string, while the hook keeps its arguments in
 * static fields for the checks. After one assertion further ones stay silent until a reset, so the
 * fixture resets that state around each test.
 */
#include "ZEVEngine/native/core/zev_log.h"

#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "tests/support/log_capture.h"

namespace {

struct AssertionCapture {
    static inline int calls = 0;
    static inline std::string file, expression, stack;
    static inline int line = 0;
    static void hook(const char* f, int l, const char* e, const char* s) {
        ++calls;
        // Assigning to strings copies the text, so the checks don't depend on the caller's
        // pointers after the hook returns.
        file = f;
        line = l;
        expression = e;
        stack = s;
    }
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        prerequisites::testing::resetAssertionReported();
        AssertionCapture::calls = 0;
        platform::setOnAssertionFaultCallback(&AssertionCapture::hook);
    }
    void TearDown() override {
        platform::setOnAssertionFaultCallback(nullptr);
        prerequisites::testing::resetAssertionReported();
    }
};

std::string logged(int level, const char* file) {
    return support::logOf([&] { zev_log(level, file, "func", 42, "message %d\n", 7); });
}

TEST_F(LogTest, HeadersPerLevel) {
    // Headers show the bare file name, except at the Lua level, which keeps the whole path and
    // leaves out function and line. Levels 6 and -1 print nothing and raise no assertion.
    struct Case {
        int level;
        const char* file;
        const char* expected;
    } cases[] = {
        {elError, "a/b/file.cpp", "[!!!ERROR!!!]## file.cpp > func() [42]:  message 7\n"},
        {elWarning, "file.cpp", "[?]## file.cpp > func() [42]:  message 7\n"},
        {elInfo, "/x/y.cpp", ">## y.cpp > func() [42]:  message 7\n"},
        {elLua, "scripts/init.lua", "## [=LUA=] >  scripts/init.lua:  message 7\n"},
        {elPlain, "p.cpp", "## p.cpp > func() [42]:  message 7\n"},
        {6, "p.cpp", ""},
        {-1, "p.cpp", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(logged(c.level, c.file), c.expected) << "level " << c.level;
    EXPECT_EQ(AssertionCapture::calls, 0);
}

TEST_F(LogTest, CriticalMessageRaisesTheAssertion) {
    std::string out = logged(elCriticalError, "dir/crit.cpp");
    // Searching backwards from position 0 can match only at the start, so the message has to come
    // before the assertion text.
    EXPECT_EQ(out.rfind("[!!!CRIT!!!!]## crit.cpp > func() [42]:  message 7\n", 0), 0u);
    EXPECT_NE(out.find("with expresion 'lvl != elCriticalError'"), std::string::npos);
    EXPECT_EQ(AssertionCapture::calls, 1);
    EXPECT_EQ(AssertionCapture::expression, "lvl != elCriticalError");
    // The assertion is raised inside the log function, so its file is reported and not the
    // caller's.
    EXPECT_EQ(AssertionCapture::file, "zev_log.cpp");
}

TEST_F(LogTest, OnlyTheFirstAssertionIsReported) {
    std::string out = support::logOf([] {
        __zev_assert("src/dir/first.cpp", 10, "a == b");
        __zev_assert("src/dir/second.cpp", 20, "c == d");
    });
    EXPECT_EQ(out, "## first.cpp > __zev_assert() [10]:  "
                   "!!!!!assertion fault in file src/dir/first.cpp at line 10 with expresion 'a == b'\n");
    EXPECT_EQ(AssertionCapture::calls, 1);
    // The callback gets the bare file name, while the printed text also holds the full path.
    EXPECT_EQ(AssertionCapture::file, "first.cpp");
    EXPECT_EQ(AssertionCapture::line, 10);
    EXPECT_EQ(AssertionCapture::stack, "");
}

}  // namespace
