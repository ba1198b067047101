#pragma once

#include "ZEVEngine/native/graphics/2d/SSI/SpriteShaderInfo.h"

// Set-up of mesh sprites: the "meshSprite" shader over the bound mesh, placed by the sprite's matrix and tinted by its colour. One shared instance; never batched.
class SSISpriteMesh : public SpriteShaderInfo {
public:
    void apply(const Sprite* sprite, const glm::mat4& viewMatrix, const void* vertexData) override;
    bool canBatchWith(const SpriteShaderInfo* other) const override;
    int32_t getType() const override { return sstSpriteMesh; }

    static bool init();
    static void shutdown();
    // The shared instance with a reference for the caller; null (logged) without the shader.
    static SSISpriteMesh* obtain();
};
