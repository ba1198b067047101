#pragma once

#include "ZEVEngine/native/graphics/2d/SSI/SpriteShaderInfo.h"

class Shader;

// Set-up of ordinary sprites: the "sprite" shader over the renderer's shared vertex buffer. One shared instance.
class SSISpriteDefault : public SpriteShaderInfo {
public:
    void apply(const Sprite* sprite, const glm::mat4& viewMatrix, const void* vertexData) override;
    bool canBatchWith(const SpriteShaderInfo* other) const override;
    int32_t getType() const override { return sstSpriteDefault; }

    // Module start and end, run by render::init and render::shutdown.
    static bool init();
    static void shutdown();
    // The shared instance with a reference for the caller; null (logged) without the shader.
    static SSISpriteDefault* obtain();
};
