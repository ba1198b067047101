#pragma once

#include <cstdint>

#include "ZEVEngine/native/graphics/render/VertexLayout.h"
#include "ZEVEngine/native/tools/RefCount.h"

enum PrimitiveType : int32_t {
    ptTriangleList = 0,
    ptTriangleStrip = 1,
    ptTriangleFan = 2,
    ptLineList = 3,
    ptLineStrip = 4,
    ptLineLoop = 5,
    ptPoints = 6,
    numPrimitiveTypes
};

enum IndexType : int32_t {
    itUInt8 = 0,
    itUInt16 = 1,
    numIndexTypes
};

enum MeshState : int32_t {
    msReady = 0,
    msInvalidParams = 1,
    msBufferFailed = 2,
    msCreatedTwice = 4,
    msOutOfMemory = 5,
    msUnsupportedType = 6,
};

// GPU geometry of the active back-end: a vertex buffer and maybe an index buffer. Made through the registry.
class Mesh : public RefCount {
public:
    static constexpr uint32_t kMaxMeshes = 128;

    void destroy() override;

    virtual void bind() = 0;
    virtual void draw() = 0;
    virtual void unbind() = 0;
    // Made by create and createIndexed once they have checked the arguments.
    virtual void createImpl(const void* vertices, uint32_t numVertices, int32_t primitive,
                            const VertexLayout& layout) = 0;
    virtual void createImpl(const void* vertices, uint32_t numVertices, int32_t primitive, const VertexLayout& layout,
                            const void* indices, uint32_t numIndices, int32_t indexType) = 0;

    uint32_t getNumVertices() const { return mNumVertices; }
    uint32_t getNumPrimitives() const { return mNumPrimitives; }
    uint32_t getNumIndices() const { return mNumIndices; }
    int32_t getPrimitive() const { return mPrimitive; }
    const VertexLayout& getLayout() const { return mLayout; }
    int32_t getState() const { return mState; }

    static void init();
    static void shutdown();

    // A mesh with a vertex buffer (and an index buffer); answered even when its state is not 0.
    static Mesh* create(const void* vertices, uint32_t numVertices, int32_t primitive, const VertexLayout& layout);
    static Mesh* createIndexed(const void* vertices, uint32_t numVertices, int32_t primitive,
                               const VertexLayout& layout, const void* indices, uint32_t numIndices,
                               int32_t indexType);
    // Draws count vertices straight from memory with the bound shader and textures.
    static bool drawVertices(const void* vertices, uint32_t count, int32_t primitive);

protected:
    Mesh() = default;
    ~Mesh() override = default;

    // Counts the primitives of the element count; false (state 1) when the count can't make them.
    bool computePrimitiveCount(uint32_t numElements);
    // Leaves the mesh in the state, with an assertion.
    void fail(int32_t state);

    uint32_t mNumVertices = 0;
    uint32_t mNumPrimitives = 0;
    uint32_t mNumIndices = 0;
    int32_t mPrimitive = numPrimitiveTypes;
    VertexLayout mLayout{};
    int32_t mState = msReady;
};

struct MeshBackend {
    Mesh* (*create)();
    void (*destroy)(Mesh* mesh);
    bool (*drawVertices)(const void* vertices, uint32_t count, int32_t primitive);
    void (*shutdown)();
};

Mesh* createMesh();
void removeMesh(Mesh* mesh);

namespace mesh_registry {

uint32_t getCount();
Mesh* getAt(uint32_t index);

}  // namespace mesh_registry
