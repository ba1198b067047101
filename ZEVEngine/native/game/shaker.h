#pragma once

#include <cstdint>

// Shakes the world view for a while: at each step the renderer's view offset jumps to a random point within an
// amplitude that fades out over the last fadeTime seconds. Main thread only.
namespace shaker {

// Random numbers in [0, 1]; the engine's own by default.
using RandomSource = float (*)();

// Runs the shaker's update on the given update queue; started again, it moves there.
void init(int32_t queue);
// time, step and amplitude must be above 0; a weaker shake during a running one is ignored, a stronger one adds
// its time.
void start(float time, float step, float amplitude, float fadeTime);
// Ends the shake: view offset (0, 0), shaking flag off.
void stop();
bool isShaking();
// null restores the engine's random numbers.
void setRandomSource(RandomSource source);

}  // namespace shaker
