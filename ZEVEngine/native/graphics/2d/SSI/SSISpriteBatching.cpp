/*
 * Lets all users share a single object and a single shader program for coloured, textured sprites.
 * init loads the program and must succeed before obtain, which otherwise reports the error and
 * returns null. apply passes everything on to the program.
 */
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteBatching.h"

#include "ZEVEngine/native/graphics/2d/SSI/sprite_shader_files.h"
#include "ZEVEngine/native/graphics/2d/SSI/sprite_matrix_program.h"

namespace {

const sprite_shader_files::Sources kSources = {
    "sprite_batching", "shaders/glsl/sprite.vs", "shaders/glsl/spriteColor.ps", "vertexSprite", "fragmentSpriteColor", &vertex_layout::kSprite, vertex_layout::kAttributeNames, 3};
SpriteMatrixProgram gProgram(kSources, {"projMat", "u_color", "u_texture", 1});
SSISpriteBatching* gShared = nullptr;

}  // namespace

bool SSISpriteBatching::init() {
    if (gProgram.isLoaded()) return true;
    if (!gProgram.load()) return false;
    if (!gShared) gShared = new SSISpriteBatching();
    return true;
}

// Only the program goes; gShared stays for a later init. That is why obtain tests the program as
// well as the pointer.
void SSISpriteBatching::shutdown() { gProgram.release(); }

SSISpriteBatching* SSISpriteBatching::obtain() {
    if (!gProgram.isLoaded() || !gShared) {
        sprite_shader_files::reportNotInitialized(kSources);
        return nullptr;
    }
    // Each caller gets a reference of its own to the shared object.
    gShared->addRef();
    return gShared;
}

void SSISpriteBatching::apply(const Sprite* sprite, const glm::mat4& viewMatrix, const void* vertexData) {
    gProgram.apply(sprite, viewMatrix, vertexData);
}

bool SSISpriteBatching::canBatchWith(const SpriteShaderInfo* other) const {
    // The type alone is enough, because this class adds no settings of its own that could differ
    // between two sprites.
    return other && other->getType() == sstSpriteBatching;
}
