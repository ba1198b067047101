#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>

#include "ZEVEngine/native/graphics/2d/SSI/sprite_shader_files.h"

class Shader;
class Sprite;

// The program of the set-ups that place a sprite by one matrix and tint it by its colour: its shader and the
// matrix, colour and texture slots (uniform names on GLES, fixed buffer indices on Metal).
class SpriteMatrixProgram {
public:
    struct Slots {
        const char* matrix;
        const char* color;
        const char* texture;
        int32_t metalMatrixIndex;
    };

    SpriteMatrixProgram(const sprite_shader_files::Sources& sources, const Slots& slots)
        : mSources(sources), mSlots(slots) {}

    // Loads the shader once; false after the logged reason.
    bool load();
    void release();
    bool isLoaded() const { return mShader != nullptr; }
    // Binds the shader (the texture slot to unit 0 when newly bound) and sets the sprite's matrix and colour.
    void apply(const Sprite* sprite, const glm::mat4& viewMatrix, const void* vertexData);

private:
    const sprite_shader_files::Sources& mSources;
    Slots mSlots;
    Shader* mShader = nullptr;
    int32_t mMatrix = -1;
    int32_t mColor = -1;
    int32_t mTexture = -1;
};
