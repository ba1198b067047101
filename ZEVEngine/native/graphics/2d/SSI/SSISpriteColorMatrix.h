#pragma once

#include "ZEVEngine/native/graphics/2d/SSI/SpriteShaderInfo.h"

// Set-up of recoloured sprites: the "hue_sprite" shader with a 4×4 colour matrix (column-major) of its own.
// A new instance per obtain; sprites batch together only with exactly equal matrices.
class SSISpriteColorMatrix : public SpriteShaderInfo {
public:
    void apply(const Sprite* sprite, const glm::mat4& viewMatrix, const void* vertexData) override;
    bool canBatchWith(const SpriteShaderInfo* other) const override;
    int32_t getType() const override { return sstSpriteColorMatrix; }

    // Rebuilds the matrix: hue rotation (radians, 0 skips), saturation (-1 skips), brightness (-1 skips).
    void adjustColor(float hue, float saturation, float brightness);
    const glm::mat4& getMatrix() const { return mMatrix; }

    static bool init();
    static void shutdown();
    // A new instance with the identity matrix; null (logged) without the shader.
    static SSISpriteColorMatrix* obtain();

private:
    glm::mat4 mMatrix{1.0f};
};
