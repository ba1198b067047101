#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ZEVEngine/native/game/GameSprite/GameSprite.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/math/vec2.h"
#include "sources/gameplay/effects/AffectorInterval.h"
#include "sources/gameplay/effects/affector_buffer.h"

// A sprite affector that can be copied: the copy is a new object with a reference count of 1.
class CopyableAffector : public GameSprite::Affector {
public:
    CopyableAffector() = default;
    CopyableAffector(const CopyableAffector&) : GameSprite::Affector() {}
    CopyableAffector& operator=(const CopyableAffector&) = delete;
};

// A concrete affector class with a pool of its own: the last release returns its storage, and a clone is a copy
// of the whole state in storage of the class.
template <class Derived, class Base = CopyableAffector>
class PooledAffector : public Base {
public:
    using Base::Base;
    void destroy() override { affector_buffer::release(static_cast<Derived*>(this)); }
    GameSprite::Affector* clone() const override {
        return affector_buffer::make<Derived>(static_cast<const Derived&>(*this));
    }
    size_t memoryBytes() const override { return sizeof(Derived); }
};

namespace effects {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr double kPi = 3.141592653589793;

// One uniform draw in [0, 1) from the standard library's rand.
inline float randomUnit() { return static_cast<float>(std::rand() * (1.0 / 2147483648.0)); }

inline float toDegrees(double radians) { return static_cast<float>(radians * kDegreesPerRadian); }

inline Vec2 centreOf(const Sprite* sprite) {
    return Vec2(sprite->getX() + sprite->getWidth() * 0.5f, sprite->getY() + sprite->getHeight() * 0.5f);
}
inline void placeCentre(Sprite* sprite, const Vec2& centre) {
    sprite->setPosition(centre.x - sprite->getWidth() * 0.5f, centre.y - sprite->getHeight() * 0.5f);
}
inline int32_t truncLayer(float value) { return static_cast<int32_t>(value); }

}  // namespace effects
