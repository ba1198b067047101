/*
 * Draws random numbers from either a seeded Mersenne Twister or the system generator, and converts
 * doubles to 32-bit integers without overflow.
 */
#include "ZEVEngine/native/math/math_common.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "ZEVEngine/native/core/prerequisites.h"

namespace {

bool gSeeded = false;
std::mt19937 gSeededEngine;

uint32_t nextRandom() { return gSeeded ? uint32_t(gSeededEngine()) : arc4random(); }

}  // namespace

namespace math {

void setRandomSeed(uint32_t seed) {
    gSeededEngine.seed(seed);
    gSeeded = true;
}

void clearRandomSeed() { gSeeded = false; }

float getRandom01() { return static_cast<float>(nextRandom() % 10001) * 0.0001f; }

float getRandomFloat(float min, float max) { return min + (max - min) * getRandom01(); }

int32_t truncToInt32(double value) {
    // NaN and values beyond the range are answered first, since casting them to int32_t is
    // undefined.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t getRandomInt(int32_t min, int32_t max) {
    ZEV_ASSERT(max >= min);
    if (max <= min) return min;
    // The 64-bit difference cannot overflow. The full int32_t range gives 2^32, which wraps to 0,
    // and the raw number is then used without a remainder.
    uint32_t span = static_cast<uint32_t>(int64_t(max) - min + 1);
    uint32_t value = span ? nextRandom() % span : nextRandom();
    return static_cast<int32_t>(int64_t(min) + value);
}

}  // namespace math
