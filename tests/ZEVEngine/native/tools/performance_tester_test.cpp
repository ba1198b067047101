/*
 * Checks how a device's memory size and CPU speed are turned into scores by linear interpolation
 * between the limits in the config. The fixture writes a plist to storage, loads it through the
 * config module and then initialises the tester, while fake callbacks feed it values from the
 * globals below. A test sets those globals, calls test() and reads the scores back. The globals
 * are not reset between tests, so a test has to set the inputs that its own expectations depend
 * on.
 */
#include "ZEVEngine/native/tools/performance_tester.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/platform.h"
#include "tests/support/engine_rig.h"

namespace {

using support::xmlPlist;

uint64_t gMemoryKb = 0;
uint64_t physicalMemory() { return gMemoryKb; }
int32_t gFrequency = 0;
bool cpuFrequency(int32_t* frequency) {
    *frequency = gFrequency;
    return true;
}
double gCpuMs = 0.0;
double fakeCpuTimer() { return gCpuMs; }

// The ios entry repeats keys of the general one with other values, so a score shows which entry
// was used. With 20 ms the general limits would give (50 - 20) / 40 = 0.75, the ios ones (100 -
// 20) / 80 = 1.
const char* const kLimits =
    "<dict><key>performance_test</key><dict>"
    "<key>cpu</key><dict><key>loops</key><integer>2</integer><key>vectorsCount</key><integer>16</integer>"
    "<key>timeMsWeak</key><real>50</real><key>timeMsStrong</key><real>10</real></dict>"
    "<key>memory</key><dict><key>limitLow</key><integer>1</integer><key>limitHigh</key><integer>2</integer></dict>"
    "<key>ios</key><dict>"
    "<key>cpu</key><dict><key>timeMsWeak</key><real>100</real><key>timeMsStrong</key><real>20</real>"
    "<key>freqMin</key><integer>1000</integer><key>freqMax</key><integer>2000</integer></dict>"
    "<key>memory</key><dict><key>limitLow</key><integer>1024</integer><key>limitHigh</key><integer>3072</integer>"
    "<key>.pvrtc</key><dict><key>limitLow</key><integer>512</integer><key>limitHigh</key><integer>1536</integer>"
    "</dict></dict></dict></dict></dict>";

class PerformanceTesterTest : public support::EngineStorageTest {
protected:
    void SetUp() override {
        EngineStorageTest::SetUp();
        performance_tester::testing::reset();
        performance_tester::testing::setCpuTimer(&fakeCpuTimer);
        platform::setGetPhysicalMemoryCallback(&physicalMemory);
    }
    // The config is shut down before the base class takes down the storage it was loaded from, and
    // the callbacks are cleared so that no later test sees these fakes.
    void TearDown() override {
        config::shutdown();
        platform::resetCallbacks();
        performance_tester::testing::reset();
        EngineStorageTest::TearDown();
    }
    // The file has to be in place before config::init(), and the config loaded before the tester's
    // init.
    void start(const std::string& configRoot, const char* textureExtension = ".png") {
        writeFile(file::stData, "configs/config.plist", xmlPlist(configRoot));
        config::init();
        performance_tester::init(textureExtension);
    }
};

TEST_F(PerformanceTesterTest, PlatformEntryGivesMemoryAndTimingScores) {
    start(kLimits);
    struct Case {
        uint64_t memoryKb;
        double cpuMs;
        float memoryScore;
        float cpuScore;
    };
    // Memory is given in KB and the limits in MB: 2097152 KB is 2048 MB, so (2048 - 1024) / (3072
    // - 1024) = 0.5. The CPU score falls as the time grows: 180 ms gives (100 - 180) / 80 = -1.
    const Case cases[] = {
        {2097152, 20.0, 0.5f, 1.0f},    // timing of exactly timeMsStrong
        {1048576, 100.0, 0.0f, 0.0f},   // timing of timeMsWeak
        {4194304, 10.0, 1.5f, 1.125f},  // faster than strong, more memory than the high limit
        {524288, 180.0, -0.25f, -1.0f}, // scores are not limited to 0..1
    };
    for (const Case& c : cases) {
        gMemoryKb = c.memoryKb;
        gCpuMs = c.cpuMs;
        performance_tester::test();
        EXPECT_FLOAT_EQ(performance_tester::getMemoryScore(), c.memoryScore) << c.memoryKb;
        EXPECT_FLOAT_EQ(performance_tester::getCpuScore(), c.cpuScore) << c.cpuMs;
    }
}

TEST_F(PerformanceTesterTest, KnownFrequencyReplacesTheTimingTest) {
    platform::setGetCpuFrequencyCallback(&cpuFrequency);
    start(kLimits);
    gFrequency = 1500;
    // This time would score (100 - 1000) / 80 = -11.25, so the 0.5 can only come from the
    // frequency: (1500 - 1000) / (2000 - 1000).
    gCpuMs = 1000.0;
    performance_tester::test();
    EXPECT_FLOAT_EQ(performance_tester::getCpuScore(), 0.5f);
}

TEST_F(PerformanceTesterTest, TextureExtensionEntryNarrowsTheMemoryLimits) {
    start(kLimits, ".pvrtc");
    // 1024 MB scores 0 with the plain ios limits, but (1024 - 512) / (1536 - 512) = 0.5 with the
    // .pvrtc ones.
    gMemoryKb = 1048576;
    performance_tester::test();
    EXPECT_FLOAT_EQ(performance_tester::getMemoryScore(), 0.5f);
}

TEST_F(PerformanceTesterTest, MissingSettingsGiveZeroScores) {
    start("<dict/>");
    // Both inputs are non-zero, so the zeros below come from the absent limits.
    gMemoryKb = 2097152;
    gCpuMs = 5.0;
    performance_tester::test();
    EXPECT_EQ(performance_tester::getMemoryScore(), 0.0f);
    EXPECT_EQ(performance_tester::getCpuScore(), 0.0f);
}

TEST_F(PerformanceTesterTest, RealTimingLoopRuns) {
    start(kLimits);
    // Dropping the fake timer makes test() measure real time, so only bounds can be checked.
    performance_tester::testing::setCpuTimer(nullptr);
    performance_tester::test();
    float score = performance_tester::getCpuScore();
    EXPECT_LE(score, 1.25f) << "a measured time is never negative: (100 - t) / 80";
    EXPECT_FALSE(std::isnan(score));
}

}  // namespace
