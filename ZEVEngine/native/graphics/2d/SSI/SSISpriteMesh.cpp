/*
 * Draws mesh sprites by handing the work to one file-wide SpriteMatrixProgram, which init loads
 * and shutdown releases, while obtain lends out a single shared instance that survives shutdown.
 */
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteMesh.h"

#include "ZEVEngine/native/graphics/2d/SSI/sprite_shader_files.h"
#include "ZEVEngine/native/graphics/2d/SSI/sprite_matrix_program.h"

namespace {

const sprite_shader_files::Sources kSources = {
    "meshSprite", "shaders/glsl/meshSprite.vs", "shaders/glsl/meshSprite.ps", "vertexSpriteMesh", "fragmentSpriteMesh", &vertex_layout::kMeshSprite, vertex_layout::kAttributeNames, 2,
    "mesh_sprite"};
// Keeps a reference to kSources rather than a copy, so kSources has to be defined first and live
// as long.
SpriteMatrixProgram gProgram(kSources, {"mvp", "color", "texture", 2});
SSISpriteMesh* gShared = nullptr;

}  // namespace

bool SSISpriteMesh::init() {
    if (gProgram.isLoaded()) return true;
    if (!gProgram.load()) return false;
    if (!gShared) gShared = new SSISpriteMesh();
    return true;
}

void SSISpriteMesh::shutdown() { gProgram.release(); }

SSISpriteMesh* SSISpriteMesh::obtain() {
    if (!gProgram.isLoaded() || !gShared) {
        sprite_shader_files::reportNotInitialized(kSources);
        return nullptr;
    }
    gShared->addRef();
    return gShared;
}

void SSISpriteMesh::apply(const Sprite* sprite, const glm::mat4& viewMatrix, const void* vertexData) {
    gProgram.apply(sprite, viewMatrix, vertexData);
}

// apply sets a matrix and a colour for each sprite, so two sprites cannot share one draw.
bool SSISpriteMesh::canBatchWith(const SpriteShaderInfo*) const { return false; }
