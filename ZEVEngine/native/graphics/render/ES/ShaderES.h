#pragma once

#include <GLES2/gl2.h>

#include "ZEVEngine/native/graphics/render/Shader.h"

// An OpenGL ES 2 program from GLSL ES sources; objects come from the pool "shader".
class ShaderES final : public Shader {
public:
    ShaderES() = default;
    ~ShaderES() override;

    void bind(const void* vertexData) override;
    void unbind() override;
    int32_t getUniformID(const char* name) override;
    void setUniformParam(int32_t location, const void* data, int32_t type, int32_t count, bool fragmentStage) override;
    int32_t getAttribLocation(uint32_t index) const override;
    void createImpl(const char* vertexSource, uint32_t vertexLength, const char* fragmentSource,
                    uint32_t fragmentLength, const VertexLayout& layout, const char* const* attributeNames,
                    uint32_t attributeCount) override;

private:
    // The compiled stage, or 0 after logging the source and the compile log.
    GLuint compileStage(GLenum stage, const char* source, uint32_t length);
    // False after logging the link log.
    bool link();

    GLuint mVertexShader = 0;
    GLuint mFragmentShader = 0;
    GLuint mProgram = 0;
    // A uniform that could not be set is logged once per shader: a broken program is used every frame.
    bool mUniformFailureLogged = false;
    GLint mAttribLocations[VertexLayout::kMaxAttributes] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

namespace es {

const ShaderBackend* getShaderBackend();

}  // namespace es
