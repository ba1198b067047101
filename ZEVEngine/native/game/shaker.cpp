/*
 * Runs one camera shake at a time from a handful of file-wide variables. init puts the update on a
 * queue, start arms the variables and raises the renderer's shaking flag, and each update counts
 * the time down until stop clears them and centres the view. A remaining time above 0 is what
 * marks a shake as running.
 */
#include "ZEVEngine/native/game/shaker.h"

#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/math/math_common.h"

namespace shaker {

namespace {

float gRemaining = 0.0f;
float gAmplitude = 0.0f;
float gStep = 0.0f;
float gFadeTime = 0.0f;
RandomSource gRandom = math::getRandom01;

void update(float dt) {
    if (!(gRemaining > 0.0f && gStep > 0.0f && gAmplitude > 0.0f)) return;
    // Strength falls in a straight line once less than gFadeTime is left: 0.25 s left of a 0.5 s
    // fade gives 0.5. Without a fade time it stays at 1.
    const float k = gFadeTime > 0.0f ? std::min(gRemaining / gFadeTime, 1.0f) : 1.0f;
    const float remaining = gRemaining - dt;
    // A jump is due when the countdown crosses a multiple of gStep. With step 0.5, going from 1.1
    // to 0.9 takes the quotient from 2 to 1, so the view moves; from 0.9 to 0.7 it stays.
    if (std::trunc(gRemaining / gStep) != std::trunc(remaining / gStep)) {
        const float r1 = gRandom();
        const float r2 = gRandom();
        if (Render* render = render::getRender()) {
            // Maps a random number from [0, 1] to [-amplitude, amplitude]: 0.75 with amplitude 4
            // gives 2, and half strength makes that 1.
            render->setViewOffset(k * (2.0f * r1 * gAmplitude - gAmplitude), k * (2.0f * r2 * gAmplitude - gAmplitude));
        }
    }
    gRemaining = remaining;
    if (gRemaining <= 0.0f) stop();
}

}  // namespace

void init(int32_t queue) {
    // Started again (a script may), the update moves to the given queue rather than running twice.
    vary::removeHandler(update);
    if (!vary::addHandler(update, queue)) ZEV_LOG_ERROR("shaker: no update queue %d to run on\n", queue);
}

void start(float time, float step, float amplitude, float fadeTime) {
    const bool valid = time > 0 && step > 0 && amplitude > 0;
    ZEV_ASSERT(time > 0 && step > 0 && amplitude > 0);
    // A zero step would never end the shake, a non-positive time or amplitude would leave the flag set.
    if (!valid) return;
    if (gRemaining > 0.0f && amplitude <= gAmplitude) return;
    // Time left over from the weaker shake is kept: 1 s left plus a new 2 s runs for 3 s, all of
    // it with the new step, amplitude and fade.
    gRemaining += time;
    gStep = step;
    gAmplitude = amplitude;
    gFadeTime = fadeTime;
    if (Render* render = render::getRender()) render->setShaking(true);
}

void stop() {
    gRemaining = 0.0f;
    gAmplitude = 0.0f;
    gStep = 0.0f;
    gFadeTime = 0.0f;
    if (Render* render = render::getRender()) {
        render->setViewOffset(0.0f, 0.0f);
        render->setShaking(false);
    }
}

bool isShaking() { return gRemaining > 0.0f; }

void setRandomSource(RandomSource source) { gRandom = source ? source : math::getRandom01; }

}  // namespace shaker
