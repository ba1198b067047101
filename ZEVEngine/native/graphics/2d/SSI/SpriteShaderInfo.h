#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>

#include "ZEVEngine/native/tools/RefCount.h"

class Sprite;

enum SpriteShaderType : int32_t {
    sstSpriteDefault = 1,
    sstSpriteColorMatrix = 2,
    sstSpriteMesh = 3,
    sstSpriteBatching = 4,
    sstEntityDefault = 5,
};

// How a sprite is drawn: its shader, its uniforms and which sprites may share its batch. Sprites hold one
// reference each; the last release deletes it.
class SpriteShaderInfo : public RefCount {
public:
    // Binds the shader (with client vertex data, or null when a mesh is bound) and sets its uniforms.
    virtual void apply(const Sprite* sprite, const glm::mat4& viewMatrix, const void* vertexData) = 0;
    virtual bool canBatchWith(const SpriteShaderInfo* other) const = 0;
    virtual int32_t getType() const = 0;
};
