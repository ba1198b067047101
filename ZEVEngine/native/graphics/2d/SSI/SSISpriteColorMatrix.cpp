/*
 * Draws sprites through a 4x4 matrix that changes their colours. The shader and its uniform
 * locations are shared by the whole module, while each object from obtain carries its own matrix,
 * built by adjustColor and sent by apply. init must load the shader before obtain is called. Two
 * sprites can share a batch only when their matrices are equal.
 */
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"

#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/SSI/sprite_shader_files.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Shader.h"

namespace {

Shader* msShader = nullptr;
int32_t gProjMat = -1;
int32_t gColorMatrix = -1;
int32_t gTexture = -1;

const sprite_shader_files::Sources kSources = {
    "hue_sprite", "shaders/glsl/sprite.vs", "shaders/glsl/rotate_hue.ps", "vertexSprite", "fragmentSpriteHUE",
    &vertex_layout::kSprite, vertex_layout::kAttributeNames, 3};

// The hueRotate matrix of the SVG colour-matrix filter, column by column.
glm::mat4 hueRotation(float hue) {
    const float c = std::cos(hue);
    const float s = std::sin(hue);
    return glm::mat4(0.213f + 0.787f * c - 0.213f * s, 0.213f - 0.213f * c + 0.143f * s,
                     0.213f - 0.213f * c - 0.787f * s, 0.0f,  //
                     0.715f - 0.715f * c - 0.715f * s, 0.715f + 0.285f * c + 0.140f * s,
                     0.715f - 0.715f * c + 0.715f * s, 0.0f,  //
                     0.072f - 0.072f * c + 0.928f * s, 0.072f - 0.072f * c - 0.283f * s,
                     0.072f + 0.928f * c + 0.072f * s, 0.0f,  //
                     0.0f, 0.0f, 0.0f, 1.0f);
}

// Saturation with the luminance weights 0.3086, 0.6094, 0.082.
glm::mat4 saturationMatrix(float b) {
    const float d = 1.0f - b;
    return glm::mat4(0.3086f * d + b, 0.3086f * d, 0.3086f * d, 0.0f,  //
                     0.6094f * d, 0.6094f * d + b, 0.6094f * d, 0.0f,  //
                     0.082f * d, 0.082f * d, 0.082f * d + b, 0.0f,     //
                     0.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace

bool SSISpriteColorMatrix::init() {
    if (msShader) return true;
    msShader = sprite_shader_files::load(kSources);
    if (!msShader) return false;
    if (sprite_shader_files::isMetal()) {
        gProjMat = 1;
        gColorMatrix = 0;
        gTexture = 0;
        return true;
    }
    gProjMat = msShader->getUniformID("projMat");
    gColorMatrix = msShader->getUniformID("colormatrix");
    gTexture = msShader->getUniformID("texture");
    return sprite_shader_files::checkUniforms(msShader, {gProjMat, gColorMatrix, gTexture});
}

void SSISpriteColorMatrix::shutdown() {
    if (msShader) msShader->release();
    msShader = nullptr;
    gProjMat = gColorMatrix = gTexture = -1;
}

SSISpriteColorMatrix* SSISpriteColorMatrix::obtain() {
    if (!msShader) {
        sprite_shader_files::reportNotInitialized(kSources);
        return nullptr;
    }
    // A new object for each call, since each one holds its own matrix.
    return new SSISpriteColorMatrix();
}

void SSISpriteColorMatrix::apply(const Sprite*, const glm::mat4& viewMatrix, const void* vertexData) {
    ZEV_ASSERT(msShader);
    if (!msShader) return;
    Render* render = render::getRender();
    // Must be read before setShader, or the comparison below would always find this shader already
    // bound.
    const Shader* before = render->getBoundShader();
    render->setShader(msShader, vertexData);
    // The projection and the sampler are sent only when the shader was not bound yet, which relies
    // on the view matrix staying the same for as long as it remains bound. The colour matrix
    // belongs to the object and goes out every time.
    if (before != msShader) {
        const int32_t unit = 0;
        msShader->setUniformParam(gProjMat, &viewMatrix[0][0], utMatrix4, 1, false);
        msShader->setUniformParam(gTexture, &unit, utSampler, 1, false);
    }
    msShader->setUniformParam(gColorMatrix, &mMatrix[0][0], utMatrix4, 1, true);
}

bool SSISpriteColorMatrix::canBatchWith(const SpriteShaderInfo* other) const {
    // The type check must come first: it is what makes the cast below valid.
    if (!other || other->getType() != sstSpriteColorMatrix) return false;
    const glm::mat4& theirs = static_cast<const SSISpriteColorMatrix*>(other)->mMatrix;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // An exact comparison is enough for batching, because equal arguments to adjustColor
            // give equal matrices.
            if (mMatrix[c][r] != theirs[c][r]) return false;
        }
    }
    return true;
}

// Starts from the identity, so calls replace each other rather than add up. A hue of 0 and a
// saturation or brightness of -1 mean no change; 0 does not, as it gives grey or black. On a
// column vector the rightmost matrix works first: brightness, then saturation, then hue.
void SSISpriteColorMatrix::adjustColor(float hue, float saturation, float brightness) {
    mMatrix = glm::mat4(1.0f);
    if (hue != 0.0f) mMatrix = mMatrix * hueRotation(hue);
    if (saturation != -1.0f) mMatrix = mMatrix * saturationMatrix(saturation);
    if (brightness != -1.0f) {
        // Scales red, green and blue and leaves alpha alone: 0.5 turns (0.8, 0.4, 0.2, 1) into
        // (0.4, 0.2, 0.1, 1).
        mMatrix = mMatrix * glm::mat4(brightness, 0.0f, 0.0f, 0.0f, 0.0f, brightness, 0.0f, 0.0f, 0.0f, 0.0f,
                                      brightness, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    }
}
