/*
 * Declares the Metal form of Mesh, which adds the device buffers and the converted primitive type
 * to the counts and state kept by the base class.
 */
#pragma once

#include <memory>

#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "frameworks/Metal/MetalFrameHost.h"

// Vertex and 16-bit index buffers on the Metal device; 8-bit indices are widened when made.
class MeshMT final : public Mesh {
public:
    MeshMT() = default;
    ~MeshMT() override = default;

    void bind() override;
    void draw() override;
    void unbind() override;
    void createImpl(const void* vertices, uint32_t numVertices, int32_t primitive,
                    const VertexLayout& layout) override;
    void createImpl(const void* vertices, uint32_t numVertices, int32_t primitive, const VertexLayout& layout,
                    const void* indices, uint32_t numIndices, int32_t indexType) override;

private:
    // Set by createImpl before the vertex buffer is made, so draw, which needs that buffer, does
    // not run on this default.
    MTLPrimitiveType mMetalPrimitive = MTLPrimitiveTypeTriangle;
    std::shared_ptr<MTLBuffer> mVertexBuffer;
    // Null for a mesh without indices.
    std::shared_ptr<MTLBuffer> mIndexBuffer;
};

namespace mt {

const MeshBackend* getMeshBackend();

}  // namespace mt
