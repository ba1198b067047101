#pragma once

#include <cstdint>

// Random numbers from the system's arc4random generator, or from a seeded one when a seed is set.
namespace math {

// 0 to 1 in steps of 0.0001, both ends included.
float getRandom01();
float getRandomFloat(float min, float max);
// min to max, both ends included.
int32_t getRandomInt(int32_t min, int32_t max);
// From now on the functions above repeat the sequence of that seed (tests, replays); clearRandomSeed returns
// to the system generator.
void setRandomSeed(uint32_t seed);
void clearRandomSeed();

// The value cut toward zero to a 32-bit integer: NaN gives 0, a value beyond the type the bound it passes.
int32_t truncToInt32(double value);

}  // namespace math
