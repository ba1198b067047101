#pragma once

#include <GLES2/gl2.h>

#include <cstddef>

#include "ZEVEngine/native/graphics/render/Mesh.h"

// OpenGL ES 2 vertex and index buffers; objects come from the pool "mesh".
class MeshES final : public Mesh {
public:
    MeshES() = default;
    ~MeshES() override;

    void bind() override;
    void draw() override;
    void unbind() override;
    void createImpl(const void* vertices, uint32_t numVertices, int32_t primitive,
                    const VertexLayout& layout) override;
    void createImpl(const void* vertices, uint32_t numVertices, int32_t primitive, const VertexLayout& layout,
                    const void* indices, uint32_t numIndices, int32_t indexType) override;

private:
    // Uploads bytes to a new buffer of the target; false (state set) on a GL error.
    bool upload(GLenum target, GLuint& buffer, const void* data, size_t size);

    GLuint mVertexBuffer = 0;
    GLint mGLPrimitive = -1;
    GLuint mIndexBuffer = 0;
    GLint mGLIndexType = -1;
};

namespace es {

const MeshBackend* getMeshBackend();

}  // namespace es
