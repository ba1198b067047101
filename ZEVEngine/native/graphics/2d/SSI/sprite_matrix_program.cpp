/*
 * Loads one shader, remembers its three uniform slots and uses them to draw a sprite by matrix and
 * colour. load must succeed before apply; release puts everything back to unloaded, after which
 * load may run again.
 */
#include "ZEVEngine/native/graphics/2d/SSI/sprite_matrix_program.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/SSI/sprite_model_matrix.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Shader.h"

bool SpriteMatrixProgram::load() {
    if (mShader) return true;
    mShader = sprite_shader_files::load(mSources);
    if (!mShader) return false;
    if (sprite_shader_files::isMetal()) {
        mMatrix = mSlots.metalMatrixIndex;
        mColor = 1;
        mTexture = 0;
        // The Metal slots are fixed numbers, so there is nothing to look up or check.
        return true;
    }
    mMatrix = mShader->getUniformID(mSlots.matrix);
    mColor = mShader->getUniformID(mSlots.color);
    mTexture = mShader->getUniformID(mSlots.texture);
    // A negative location makes checkUniforms null mShader, so isLoaded is false after a failure.
    return sprite_shader_files::checkUniforms(mShader, {mMatrix, mColor, mTexture});
}

void SpriteMatrixProgram::release() {
    if (mShader) mShader->release();
    mShader = nullptr;
    mMatrix = mColor = mTexture = -1;
}

void SpriteMatrixProgram::apply(const Sprite* sprite, const glm::mat4& viewMatrix, const void* vertexData) {
    ZEV_ASSERT(mShader);
    if (!mShader || !sprite) return;
    // The texture unit is the same for every sprite, so it is set only on a new bind; matrix and
    // colour follow on each call.
    if (render::getRender()->setShader(mShader, vertexData)) {
        const int32_t unit = 0;
        mShader->setUniformParam(mTexture, &unit, utSampler, 1, false);
    }
    const glm::mat4 matrix = spriteModelMatrix(*sprite, viewMatrix);
    mShader->setUniformParam(mMatrix, &matrix[0][0], utMatrix4, 1, false);
    mShader->setUniformParam(mColor, sprite->getColor(), utFloat4, 1, true);
}
