#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteBatching.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/SSI/sprite_model_matrix.h"
#include "ZEVEngine/native/graphics/2d/SSI/sprite_shader_files.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Shader.h"

namespace {

Shader* msShader = nullptr;
int32_t gMatrix = -1;
int32_t gColor = -1;
int32_t gTexture = -1;
SSISpriteBatching* gShared = nullptr;

const sprite_shader_files::Sources kSources = {
    "sprite_batching", "shaders/glsl/sprite.vs", "shaders/glsl/spriteColor.ps", "vertexSprite", "fragmentSpriteColor", &vertex_layout::kSprite, vertex_layout::kAttributeNames, 3};

}  // namespace

bool SSISpriteBatching::init() {
    if (msShader) return true;
    msShader = sprite_shader_files::load(kSources);
    if (!msShader) return false;
    if (sprite_shader_files::isMetal()) {
        gMatrix = 1;
        gColor = 1;
        gTexture = 0;
    } else {
        gMatrix = msShader->getUniformID("projMat");
        gColor = msShader->getUniformID("u_color");
        gTexture = msShader->getUniformID("u_texture");
        if (!sprite_shader_files::checkUniforms(msShader, {gMatrix, gColor, gTexture})) return false;
    }
    if (!gShared) gShared = new SSISpriteBatching();
    return true;
}

void SSISpriteBatching::shutdown() {
    if (msShader) msShader->release();
    msShader = nullptr;
    gMatrix = gColor = gTexture = -1;
}

SSISpriteBatching* SSISpriteBatching::obtain() {
    if (!msShader || !gShared) {
        ZEV_LOG_ERROR("Fail to obtain, because it's not initialized!\n");
        return nullptr;
    }
    gShared->addRef();
    return gShared;
}

void SSISpriteBatching::apply(const Sprite* sprite, const glm::mat4& viewMatrix, const void* vertexData) {
    ZEV_ASSERT(msShader);
    if (!msShader || !sprite) return;
    if (render::getRender()->setShader(msShader, vertexData)) {
        const int32_t unit = 0;
        msShader->setUniformParam(gTexture, &unit, utSampler, 1, false);
    }
    const glm::mat4 matrix = spriteModelMatrix(*sprite, viewMatrix);
    msShader->setUniformParam(gMatrix, &matrix[0][0], utMatrix4, 1, false);
    msShader->setUniformParam(gColor, sprite->getColor(), utFloat4, 1, true);
}

bool SSISpriteBatching::canBatchWith(const SpriteShaderInfo* other) const {
    return other && other->getType() == sstSpriteBatching;
}
