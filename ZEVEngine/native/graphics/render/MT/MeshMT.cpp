/*
 * Builds and draws geometry on the Metal device, reached through the kBackend function table that
 * the shared mesh code calls. Creation copies the vertices, and any indices as 16-bit values, into
 * device buffers and leaves the outcome in mState, which draw checks. Drawing encodes into the
 * frame encoder held by MetalFrameHost, so nothing is drawn while none is open. drawVerticesMT
 * needs no mesh object: it writes its vertices to the host's common buffer and takes their stride
 * from the shader bound in Render.
 */
#include "ZEVEngine/native/graphics/render/MT/MeshMT.h"

#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/MT/mt_tables.h"
#include "ZEVEngine/native/graphics/render/Shader.h"

namespace {

Mesh* createMeshMT() { return new MeshMT; }

void destroyMeshMT(Mesh* mesh) { delete static_cast<MeshMT*>(mesh); }

// A null result, from a missing host or a host without a device, ends as msBufferFailed in both
// createImpl versions.
std::shared_ptr<MTLDevice> device() {
    MetalFrameHost* view = MetalFrameHost::get();
    return view ? view->frameState().device : nullptr;
}

bool drawVerticesMT(const void* vertices, uint32_t count, int32_t primitive) {
    MTLPrimitiveType type;
    if (!mt::metalPrimitive(primitive, type) || !vertices || count == 0) return false;
    Render* render = render::getRender();
    const Shader* shader = render ? render->getBoundShader() : nullptr;
    MetalFrameHost* view = MetalFrameHost::get();
    if (!shader || !view || shader->getLayout().stride == 0) return false;
    const int64_t offset = view->writeDataToCommonBuffer(vertices, count * shader->getLayout().stride);
    MetalFrameState& state = view->frameState();
    // A negative offset means the vertices got no place in the common buffer, so there is nothing
    // to point the encoder at.
    if (offset < 0 || !state.storedFrameRenderEncoder) return false;
    // Vertices go in vertex buffer slot 0, here and in draw; a vertex-stage uniform sent with
    // index 0 would replace them.
    state.storedFrameRenderEncoder->setVertexBuffer(state.storedCommonBuffer, size_t(offset), 0);
    state.storedFrameRenderEncoder->drawPrimitives(type, 0, count);
    return true;
}

void shutdownMeshMT() {}

const MeshBackend kBackend = {createMeshMT, destroyMeshMT, drawVerticesMT, shutdownMeshMT};

}  // namespace

void MeshMT::bind() {}

void MeshMT::unbind() {}

void MeshMT::draw() {
    MetalFrameHost* view = MetalFrameHost::get();
    if (!view || !mVertexBuffer || mState != msReady) return;
    const auto& encoder = view->frameState().storedFrameRenderEncoder;
    if (!encoder) return;
    encoder->setVertexBuffer(mVertexBuffer, 0, 0);
    // The presence of an index buffer alone picks the indexed path. Its type is fixed, because
    // createImpl has already widened 8-bit indices.
    if (mIndexBuffer) {
        encoder->drawIndexedPrimitives(mMetalPrimitive, mNumIndices, MTLIndexTypeUInt16, mIndexBuffer, 0);
    } else {
        encoder->drawPrimitives(mMetalPrimitive, 0, mNumVertices);
    }
}

void MeshMT::createImpl(const void* vertices, uint32_t numVertices, int32_t primitive, const VertexLayout& layout) {
    if (!mt::metalPrimitive(primitive, mMetalPrimitive)) {
        fail(msUnsupportedType);
        return;
    }
    mPrimitive = primitive;
    // Primitives are counted from the indices when there are any: a triangle list of 4 vertices
    // and 6 indices makes 2 triangles, while the same 4 vertices without indices are refused, as 4
    // is no multiple of 3.
    if (!computePrimitiveCount(mNumIndices ? mNumIndices : numVertices)) return;
    const auto metal = device();
    mVertexBuffer = metal ? metal->newBufferWithBytes(vertices, size_t(numVertices) * layout.stride,
                                                      MTLResourceCPUCacheModeDefaultCache)
                          : nullptr;
    if (!mVertexBuffer) {
        fail(msBufferFailed);
        return;
    }
    mNumVertices = numVertices;
    mLayout = layout;
}

void MeshMT::createImpl(const void* vertices, uint32_t numVertices, int32_t primitive, const VertexLayout& layout,
                        const void* indices, uint32_t numIndices, int32_t indexType) {
    if (mIndexBuffer) {
        ZEV_LOG_ERROR("Create mesh index buffer fail, because its already exists!\n");
        fail(msCreatedTwice);
        return;
    }
    std::vector<uint16_t> widened;
    const void* indices16 = indices;
    // Metal has no 8-bit index type. The widened copy must live until newBufferWithBytes has read
    // it, hence a vector at function scope.
    if (indexType == itUInt8) {
        const auto* bytes = static_cast<const uint8_t*>(indices);
        widened.assign(bytes, bytes + numIndices);
        indices16 = widened.data();
    }
    // Must be set before the vertex version runs, which reads it to count primitives.
    mNumIndices = numIndices;
    createImpl(vertices, numVertices, primitive, layout);
    // The vertex version returns nothing, so mState is the only sign that it failed.
    if (mState != msReady) return;
    const auto metal = device();
    mIndexBuffer = metal ? metal->newBufferWithBytes(indices16, size_t(numIndices) * 2,
                                                     MTLResourceCPUCacheModeDefaultCache)
                         : nullptr;
    if (!mIndexBuffer) fail(msBufferFailed);
}

namespace mt {

const MeshBackend* getMeshBackend() { return &kBackend; }

}  // namespace mt
