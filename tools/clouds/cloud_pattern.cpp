#include "tools/clouds/cloud_pattern.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kMinPuffs = 9;
constexpr int32_t kExtraPuffs = 5;
constexpr float kMargin = 0.04f;    // of the width: the clear border around every cloud
constexpr float kBaseLine = 0.78f;  // of the height: where the flat bottom lies

struct Puff {
    float x, y, radius;
};

// xorshift32: the same puffs for the same index on every machine.
class Draws {
public:
    explicit Draws(uint32_t seed) : mState(seed * 2654435761u + 1u) {}
    float next01() {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return static_cast<float>(mState >> 8) / static_cast<float>(1u << 24);
    }
    float between(float low, float high) { return low + (high - low) * next01(); }

private:
    uint32_t mState;
};

// Puffs along the cloud: bigger in the middle, reaching below the base line that cuts the bottom flat.
std::vector<Puff> makePuffs(int32_t index) {
    Draws draws(static_cast<uint32_t>(index));
    const int32_t count = kMinPuffs + static_cast<int32_t>(draws.next01() * kExtraPuffs);
    const float w = static_cast<float>(cloud_pattern::kWidth);
    const float h = static_cast<float>(cloud_pattern::kHeight);
    std::vector<Puff> puffs;
    for (int32_t i = 0; i < count; ++i) {
        const float t = (static_cast<float>(i) + draws.between(0.2f, 0.8f)) / static_cast<float>(count);
        const float middle = std::sin(t * 3.14159265f);
        const float radius = h * (0.1f + 0.26f * middle) * draws.between(0.75f, 1.1f);
        const float x = w * (0.18f + 0.64f * t);
        const float y = h * kBaseLine - radius * draws.between(0.2f, 0.7f);
        puffs.push_back({x, y, radius});
    }
    return puffs;
}

float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// 1 inside, falling to 0 at the clear border.
float edgeWindow(float x, float y) {
    const float w = static_cast<float>(cloud_pattern::kWidth);
    const float h = static_cast<float>(cloud_pattern::kHeight);
    const float margin = kMargin * w;
    const float toEdge = std::min(std::min(x, w - x), std::min(y, h - y));
    return smoothstep(0.0f, margin, toEdge - 1.0f);
}

uint8_t byte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

namespace cloud_pattern {

CloudImage makeCloud(int32_t index) {
    CloudImage image;
    if (index < kFirstCloud || index >= kFirstCloud + kNumClouds) return image;
    image.width = kWidth;
    image.height = kHeight;
    image.rgba.resize(static_cast<size_t>(kWidth) * static_cast<size_t>(kHeight) * 4);
    const std::vector<Puff> puffs = makePuffs(index);
    const float base = static_cast<float>(kHeight) * kBaseLine;
    uint8_t* out = image.rgba.data();
    for (int32_t py = 0; py < kHeight; ++py) {
        for (int32_t px = 0; px < kWidth; ++px) {
            const float x = static_cast<float>(px) + 0.5f;
            const float y = static_cast<float>(py) + 0.5f;
            // The puff that covers the point most gives its cover and its light: lit from above, so each puff
            // shows as a bump of its own.
            float cover = 0.0f;
            float light = 0.0f;
            for (const Puff& puff : puffs) {
                const float dx = (x - puff.x) / puff.radius;
                const float dy = (y - puff.y) / puff.radius;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float c = 1.0f - smoothstep(0.82f, 1.0f, d);
                if (c <= cover) continue;
                cover = c;
                light = std::clamp(0.55f - 0.45f * dy - 0.25f * d, 0.0f, 1.0f);
            }
            // A soft flat bottom.
            cover *= 1.0f - smoothstep(base - 6.0f, base + 6.0f, y);
            const float alpha = cover * 0.94f * edgeWindow(x, y);
            const float shade = 0.8f + 0.2f * light;
            *out++ = byte(shade);
            *out++ = byte(shade + 0.02f);
            *out++ = byte(shade + 0.05f);
            *out++ = byte(alpha);
        }
    }
    return image;
}

}  // namespace cloud_pattern
