#include "ZEVEngine/native/math/math_common.h"

#include <cstdlib>

#include "ZEVEngine/native/core/prerequisites.h"

namespace math {

float getRandom01() { return static_cast<float>(arc4random() % 10001) * 0.0001f; }

float getRandomFloat(float min, float max) { return min + (max - min) * getRandom01(); }

int32_t getRandomInt(int32_t min, int32_t max) {
    ZEV_ASSERT(max >= min);
    if (max <= min) return min;
    uint32_t span = static_cast<uint32_t>(int64_t(max) - min + 1);
    uint32_t value = span ? arc4random() % span : arc4random();
    return static_cast<int32_t>(int64_t(min) + value);
}

}  // namespace math
