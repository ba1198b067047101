// The stand-ins report and read time only through the host they are given, and fall back to their defaults.
#include "frameworks/Foundation/FrameworkHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frameworks/UIKit/RunLoop.h"
#include "frameworks/UIKit/UIAlertView.h"

namespace {

// Checks that alerts, timers and log messages go through the callbacks of the installed Host.
// SetUp installs a recording sink and a clock that the test moves by hand; the results appear in
// gLines or in a timer's counter. TearDown resets the run loop and the alerts before it removes
// the host.
std::vector<std::string> gLines;
uint64_t gTicks = 0;

void recordLine(int32_t level, const char* file, const char* function, int32_t line, const char* message) {
    // File and line are left out, so the expected strings do not depend on where a call stands.
    gLines.push_back(std::to_string(level) + " " + function + " " + message);
}

uint64_t fakeTicks() { return gTicks; }

class FrameworkHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLines.clear();
        gTicks = 1000;
        framework_host::install(framework_host::Host{&recordLine, &fakeTicks, nullptr, nullptr});
    }
    void TearDown() override {
        RunLoop::main().reset();
        UIAlertView::reset();
        framework_host::remove();
    }
};

TEST_F(FrameworkHostTest, StandInsLogThroughTheHostsSink) {
    UIAlertView::Alert alert;
    alert.title = "Title";
    alert.message = "Text";
    alert.buttons = {"OK"};
    UIAlertView::show(alert);
    ASSERT_EQ(gLines.size(), 1u);
    EXPECT_EQ(gLines[0], "3 show Alert 'Title': Text [OK]\n");

    framework_host::remove();
    UIAlertView::show(alert);
    EXPECT_EQ(gLines.size(), 1u) << "the default writes to standard error, not to the sink given before";
}

TEST_F(FrameworkHostTest, RunLoopTimersFollowTheHostsClock) {
    int fired = 0;
    RunLoop::main().scheduleTimer(0.5, false, [&fired] { ++fired; });
    // At one tick per nanosecond 0.5 s is 500000000 ticks: nothing fires at 499999999, one tick
    // more fires it, and a timer that does not repeat stays at 1.
    struct Step {
        uint64_t advanceTicks;
        int fired;
    } steps[] = {{0, 0}, {499999999, 0}, {1, 1}, {1000000000, 1}};
    for (const Step& step : steps) {
        gTicks += step.advanceTicks;
        RunLoop::main().runDue();
        EXPECT_EQ(fired, step.fired) << gTicks;
    }
}

TEST_F(FrameworkHostTest, LongMessagesArriveWhole) {
    const std::string text(5000, 'x');
    // The closing bar shows that the end of the message arrived too.
    FW_LOG_ERROR("%s|", text.c_str());
    ASSERT_EQ(gLines.size(), 1u);
    EXPECT_EQ(gLines[0], "1 TestBody " + text + "|");
}

}  // namespace
