#pragma once

#include <cstdint>
#include <initializer_list>

#include "ZEVEngine/native/graphics/render/VertexLayout.h"

class Shader;

// Loading of the sprite set-ups' shaders, shared by the set-up kinds.
namespace sprite_shader_files {

// Where a set-up finds its program: the data's GLSL files, or the functions of the Metal shader library.
struct Sources {
    const char* name;
    const char* vertexFile;
    const char* fragmentFile;
    const char* vertexFunction;
    const char* fragmentFunction;
    const VertexLayout* layout;
    const char* const* attributeNames;
    uint32_t attributeCount;
    const char* metalName = nullptr;  // the shader's name on Metal when it differs from name
};

// The shader of a set-up, or null after the logged reason (missing files, a failed build).
Shader* load(const Sources& sources);
// True when the renderer draws through Metal (uniforms are then fixed buffer indices).
bool isMetal();
// False after logging "Couldn't load shader! Fail to get uniform handles!" and releasing the shader when one of
// the locations is negative.
bool checkUniforms(Shader*& shader, std::initializer_list<int32_t> locations);
// Logs that a set-up was asked for while its shader is not loaded, once per set-up until its next load: sprites
// ask on every frame, and the reason was logged when the shader failed.
void reportNotInitialized(const Sources& sources);

}  // namespace sprite_shader_files
