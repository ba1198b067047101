/*
 * Turns memory size and CPU speed into two scores by placing each measurement between a weak
 * limit, which scores 0, and a strong one, which scores 1. init fills the shared limits from the
 * configuration, test then measures against them, and the getters return the stored scores, which
 * are 0 until a test sets them. CPU speed comes from the reported frequency or, when that cannot
 * be used, from a timed loop.
 */
#include "ZEVEngine/native/tools/performance_tester.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/tools/tools.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace {

// These defaults hold only until init, which overwrites every field.
struct Limits {
    int32_t loops = 1;
    int32_t vectorsCount = 128;
    float timeMsWeak = 100.0f;
    float timeMsStrong = 1.0f;
    int32_t freqMin = 0;
    int32_t freqMax = 0;
    int32_t limitLow = 128;
    int32_t limitHigh = 256;
};

// Declared ahead because gCpuTimer is initialised with its address.
double timeVectorLoop();

Limits gLimits;
float gCpuScore = 0.0f;
float gMemoryScore = 0.0f;
double (*gCpuTimer)() = &timeVectorLoop;
// Keeps the measured loop from being optimised away.
volatile float gSink = 0.0f;

// The child named as the key when there is one, else the element itself.
plist::Elem narrowTo(plist::Elem elem, const char* key) {
    plist::Elem child = elem.getElem(key);
    return child ? child : elem;
}

void testMemory() {
    int64_t memoryMb = static_cast<int64_t>(platform::getPhysicalMemory() / 1024);
    // Limits 128 and 256 give a range of 128, so a memoryMb of 192 scores 64 / 128 = 0.5. An upper
    // limit that is not above the lower one serves as the range itself.
    int32_t range = gLimits.limitHigh > gLimits.limitLow ? gLimits.limitHigh - gLimits.limitLow : gLimits.limitHigh;
    gMemoryScore = range < 1 ? 0.0f : static_cast<float>(memoryMb - gLimits.limitLow) / static_cast<float>(range);
}

// Milliseconds of the vector loop: random vectors whose x becomes their length.
double timeVectorLoop() {
    std::vector<Vec2> vectors(static_cast<size_t>(gLimits.vectorsCount > 0 ? gLimits.vectorsCount : 0));
    constexpr float kRandomScale = 1000.0f / 2147483648.0f;
    uint64_t start = zev_time::getTicks();
    for (int32_t loop = 0; loop < gLimits.loops; ++loop) {
        for (Vec2& v : vectors) {
            v.x = static_cast<float>(std::rand()) * kRandomScale;
            v.y = static_cast<float>(std::rand()) * kRandomScale;
        }
        for (Vec2& v : vectors) v.x = std::sqrt(v.x * v.x + v.y * v.y);
    }
    double elapsed = zev_time::getElapsedMs(start);
    // back() needs an element, and a vectorsCount of 0 or less leaves the vector empty.
    if (!vectors.empty()) gSink = vectors.back().x;
    return elapsed;
}

void testCpu() {
    int32_t frequency = 0;
    // Needs a known frequency and both limits above 0. With limits 1000 and 2000, a frequency of
    // 1500 scores 0.5. The return skips the timed loop even when the span is below 1 and the score
    // keeps its earlier value.
    if (platform::getCpuFrequency(&frequency) && frequency > 0 && gLimits.freqMin > 0 && gLimits.freqMax > 0) {
        ZEV_LOG_INFO("cpu frequency is: '%d'", frequency);
        int32_t span = gLimits.freqMax - gLimits.freqMin;
        if (span >= 1) gCpuScore = static_cast<float>(frequency - gLimits.freqMin) / static_cast<float>(span);
        return;
    }
    double timeMs = gCpuTimer();
    double weak = gLimits.timeMsWeak;
    double strong = gLimits.timeMsStrong;
    // A shorter time scores higher: with limits of 100 and 1 ms, 50.5 ms gives 49.5 / 99 = 0.5. A
    // weak limit not above the strong one leaves the score unchanged.
    if (weak - strong > 0.0) gCpuScore = static_cast<float>((weak - timeMs) / (weak - strong));
}

}  // namespace

namespace performance_tester {

void init(const char* textureExtension) {
    plist::Elem test = plist::Elem(config::get(ctConfig)).getElem("performance_test");
    test = narrowTo(test, getPlatformName());
    plist::Elem cpu = test.getElem("cpu");
    gLimits.loops = cpu.getElem("loops").getInt(0);
    gLimits.vectorsCount = cpu.getElem("vectorsCount").getInt(0);
    gLimits.freqMin = cpu.getElem("freqMin").getInt(0);
    gLimits.freqMax = cpu.getElem("freqMax").getInt(0);
    gLimits.timeMsWeak = cpu.getElem("timeMsWeak").getFloat(0.0f);
    gLimits.timeMsStrong = cpu.getElem("timeMsStrong").getFloat(0.0f);
    plist::Elem memory = narrowTo(test.getElem("memory"), textureExtension);
    gLimits.limitLow = memory.getElem("limitLow").getInt(0);
    gLimits.limitHigh = memory.getElem("limitHigh").getInt(0);
}

void test() {
    testMemory();
    testCpu();
    ZEV_LOG_INFO("cpu_score: %f, memory_score: %f\n", static_cast<double>(gCpuScore),
                 static_cast<double>(gMemoryScore));
}

float getCpuScore() { return gCpuScore; }

float getMemoryScore() { return gMemoryScore; }

}  // namespace performance_tester

#ifdef ZEV_TEST_HOOKS
namespace performance_tester::testing {

void reset() {
    gLimits = Limits{};
    gCpuScore = 0.0f;
    gMemoryScore = 0.0f;
    gCpuTimer = &timeVectorLoop;
}

void setCpuTimer(CpuTimer timer) { gCpuTimer = timer ? timer : &timeVectorLoop; }

}  // namespace performance_tester::testing
#endif
