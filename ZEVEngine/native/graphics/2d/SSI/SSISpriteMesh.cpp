#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteMesh.h"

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
SSISpriteMesh* gShared = nullptr;

const sprite_shader_files::Sources kSources = {
    "meshSprite", "shaders/glsl/meshSprite.vs", "shaders/glsl/meshSprite.ps", "vertexSpriteMesh", "fragmentSpriteMesh", &vertex_layout::kMeshSprite, vertex_layout::kAttributeNames, 2};

}  // namespace

bool SSISpriteMesh::init() {
    if (msShader) return true;
    msShader = sprite_shader_files::load(kSources);
    if (!msShader) return false;
    if (sprite_shader_files::isMetal()) {
        gMatrix = 2;
        gColor = 1;
        gTexture = 0;
    } else {
        gMatrix = msShader->getUniformID("mvp");
        gColor = msShader->getUniformID("color");
        gTexture = msShader->getUniformID("texture");
        if (!sprite_shader_files::checkUniforms(msShader, {gMatrix, gColor, gTexture})) return false;
    }
    if (!gShared) gShared = new SSISpriteMesh();
    return true;
}

void SSISpriteMesh::shutdown() {
    if (msShader) msShader->release();
    msShader = nullptr;
    gMatrix = gColor = gTexture = -1;
}

SSISpriteMesh* SSISpriteMesh::obtain() {
    if (!msShader || !gShared) {
        ZEV_LOG_ERROR("Fail to obtain, because it's not initialized!\n");
        return nullptr;
    }
    gShared->addRef();
    return gShared;
}

void SSISpriteMesh::apply(const Sprite* sprite, const glm::mat4& viewMatrix, const void* vertexData) {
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

bool SSISpriteMesh::canBatchWith(const SpriteShaderInfo*) const { return false; }
