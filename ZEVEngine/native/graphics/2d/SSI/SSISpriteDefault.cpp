/*
 * Draws ordinary sprites with one shader shared by the whole module. init loads the shader and
 * finds its two uniform slots, obtain hands out the one instance, and apply binds the shader for a
 * draw. init must succeed before obtain gives anything but null. The instance outlives shutdown,
 * so a later init reuses it.
 */
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteDefault.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/SSI/sprite_shader_files.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Shader.h"

namespace {

Shader* msShader = nullptr;
int32_t gProjMat = -1;
int32_t gTexture = -1;
SSISpriteDefault* gShared = nullptr;

const sprite_shader_files::Sources kSources = {
    "sprite", "shaders/glsl/sprite.vs", "shaders/glsl/sprite.ps", "vertexSprite", "fragmentSprite",
    &vertex_layout::kSprite, vertex_layout::kAttributeNames, 3};

}  // namespace

bool SSISpriteDefault::init() {
    if (msShader) return true;
    msShader = sprite_shader_files::load(kSources);
    if (!msShader) return false;
    if (sprite_shader_files::isMetal()) {
        gProjMat = 1;
        gTexture = 0;
    } else {
        gProjMat = msShader->getUniformID("projMat");
        gTexture = msShader->getUniformID("texture");
        // On a missing uniform checkUniforms releases the shader and nulls msShader, so obtain
        // returns null and a later init tries again.
        if (!sprite_shader_files::checkUniforms(msShader, {gProjMat, gTexture})) return false;
    }
    if (!gShared) gShared = new SSISpriteDefault();
    return true;
}

void SSISpriteDefault::shutdown() {
    if (msShader) msShader->release();
    msShader = nullptr;
    gProjMat = -1;
    gTexture = -1;
}

SSISpriteDefault* SSISpriteDefault::obtain() {
    if (!msShader || !gShared) {
        sprite_shader_files::reportNotInitialized(kSources);
        return nullptr;
    }
    gShared->addRef();
    return gShared;
}

void SSISpriteDefault::apply(const Sprite*, const glm::mat4& viewMatrix, const void* vertexData) {
    ZEV_ASSERT(msShader);
    if (!msShader) return;
    Render* render = render::getRender();
    // Read before setShader, which would make msShader the bound one and hide whether it was newly
    // bound.
    const Shader* before = render->getBoundShader();
    render->setShader(msShader, vertexData);
    // With the shader already bound, the matrix and texture unit set earlier stay in use.
    if (before == msShader) return;
    const int32_t unit = 0;
    msShader->setUniformParam(gProjMat, &viewMatrix[0][0], utMatrix4, 1, false);
    msShader->setUniformParam(gTexture, &unit, utSampler, 1, false);
}

bool SSISpriteDefault::canBatchWith(const SpriteShaderInfo* other) const {
    // Compares kinds, not instances; null never batches.
    return other && other->getType() == sstSpriteDefault;
}
