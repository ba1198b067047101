/*
 * Keeps the registry of live meshes and sends creation, drawing and destruction to the back-end of
 * the active renderer. Mesh::init picks the back-end from the renderer's API, so the renderer must
 * exist first. The static create functions register a mesh, check the arguments and only then call
 * its createImpl; problems with the data show in the mesh's state, not as a null result.
 * removeMesh is the way out for a single mesh, and shutdown uses it for those left over.
 */
#include "ZEVEngine/native/graphics/render/Mesh.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/ES/MeshES.h"
#include "ZEVEngine/native/graphics/render/MT/MeshMT.h"
#include "ZEVEngine/native/tools/simple_array.h"

namespace {

// Plain pointers to the meshes made by createMesh; an entry stays until removeMesh takes it out.
SimpleArray<Mesh*, Mesh::kMaxMeshes> gMeshes;
const MeshBackend* gBackend = nullptr;

// The state arguments that can't make a mesh leave it in; msReady when they can.
int32_t vertexArgumentsState(const void* vertices, uint32_t numVertices, int32_t primitive,
                             const VertexLayout& layout) {
    const bool valid = vertices && numVertices > 0 && primitive >= 0 && primitive < numPrimitiveTypes &&
                       layout.stride > 0 && layout.numAttributes > 0;
    return valid ? msReady : msInvalidParams;
}

int32_t indexArgumentsState(const void* indices, uint32_t numIndices, int32_t indexType) {
    // A negative type and one past the last known type give different states: -1 gives
    // msUnsupportedType, numIndexTypes gives msInvalidParams.
    if (indexType < 0) return msUnsupportedType;
    return indices && numIndices > 0 && indexType < numIndexTypes ? msReady : msInvalidParams;
}

}  // namespace

// The object is deleted in this call when a back-end is set, so nothing may use it afterwards.
void Mesh::destroy() { removeMesh(this); }

void Mesh::fail(int32_t state) {
    mState = state;
    ZEV_ASSERT(0);
}

// Works from mPrimitive, which must be set before the call. Seven elements make 5 triangles as a
// strip or fan and 6 lines as a line strip, but are refused as a triangle list.
bool Mesh::computePrimitiveCount(uint32_t n) {
    bool valid = true;
    switch (mPrimitive) {
        case ptTriangleList:
            valid = n % 3 == 0;
            mNumPrimitives = n / 3;
            break;
        case ptTriangleStrip:
        case ptTriangleFan:
            valid = n > 2;
            // Wraps round for n below 2, but such a count is not valid and the number is set to 0
            // below.
            mNumPrimitives = n - 2;
            break;
        case ptLineList:
            valid = n % 2 == 0;
            mNumPrimitives = n / 2;
            break;
        case ptLineStrip:
            valid = n >= 1;
            mNumPrimitives = n - 1;
            break;
        case ptLineLoop:
        case ptPoints:
            mNumPrimitives = n;
            break;
        default:
            valid = false;
            break;
    }
    if (!valid) {
        mNumPrimitives = 0;
        mState = msInvalidParams;
        ZEV_ASSERT(0);
    }
    return valid;
}

void Mesh::init() {
    const Render* render = render::getRender();
    if (render && render->getAPI() == raOpenGLES) {
        gBackend = es::getMeshBackend();
        return;
    }
    if (render && render->getAPI() == raMetal) {
        gBackend = mt::getMeshBackend();
        return;
    }
    // Reached with no renderer or one of another API; gBackend is left as it was, and while it is
    // null createMesh returns null.
    ZEV_ASSERT(!"Fail to initialize Mesh subsystem! Unsupported render API detected!");
}

void Mesh::shutdown() {
    // Leftover meshes are destroyed whatever their reference count. This comes before gBackend is
    // cleared, because removeMesh needs the back-end to delete them; each call takes the first
    // entry out, so the loop ends.
    if (gMeshes.size() > 0) {
        ZEV_LOG_ERROR("Not all meshes released while shutdown: %d\n", int(gMeshes.size()));
        while (gMeshes.size() > 0) removeMesh(gMeshes[0]);
    }
    if (gBackend) gBackend->shutdown();
    gBackend = nullptr;
}

Mesh* createMesh() {
    if (!gBackend) {
        ZEV_LOG_ERROR("Fail to create mesh! Mesh subsystem not initialized!\n");
        return nullptr;
    }
    // Checked before the back-end makes anything, so a full list of 128 never leaves an
    // unregistered mesh behind.
    if (!gMeshes.canAdd()) {
        ZEV_LOG_ERROR("Fail to create mesh! Max number of meshes reached!\n");
        return nullptr;
    }
    Mesh* mesh = gBackend->create();
    if (mesh) gMeshes.add(mesh);
    return mesh;
}

void removeMesh(Mesh* mesh) {
    if (!mesh) return;
    const int32_t index = gMeshes.indexOf(mesh);
    if (index < 0) {
        ZEV_LOG_ERROR("Fail to remove mesh from list! Mesh not found!\n");
    } else {
        gMeshes.removeAtFast(static_cast<uint32_t>(index));
    }
    if (!gBackend) {
        ZEV_LOG_ERROR("Fail to remove mesh! Mesh subsystem not initialized!\n");
        return;
    }
    // The renderer must drop the mesh before it is deleted, or it could keep a pointer to freed
    // memory.
    if (Render* render = render::getRender()) render->forgetBound(mesh);
    gBackend->destroy(mesh);
}

// Null means only that no mesh could be made or registered. Bad arguments or a failed buffer still
// return a registered mesh, so callers have to look at getState and release it as usual.
Mesh* Mesh::create(const void* vertices, uint32_t numVertices, int32_t primitive, const VertexLayout& layout) {
    Mesh* mesh = createMesh();
    if (!mesh) return nullptr;
    if (const int32_t state = vertexArgumentsState(vertices, numVertices, primitive, layout); state != msReady)
        mesh->fail(state);
    else
        mesh->createImpl(vertices, numVertices, primitive, layout);
    return mesh;
}

Mesh* Mesh::createIndexed(const void* vertices, uint32_t numVertices, int32_t primitive, const VertexLayout& layout,
                          const void* indices, uint32_t numIndices, int32_t indexType) {
    Mesh* mesh = createMesh();
    if (!mesh) return nullptr;
    int32_t state = indexArgumentsState(indices, numIndices, indexType);
    // Index arguments are judged first, so their state is the one kept when both sets are wrong.
    if (state == msReady) state = vertexArgumentsState(vertices, numVertices, primitive, layout);
    if (state != msReady)
        mesh->fail(state);
    else
        mesh->createImpl(vertices, numVertices, primitive, layout, indices, numIndices, indexType);
    return mesh;
}

// Also false when no back-end is set, so it can be called before init or after shutdown.
bool Mesh::drawVertices(const void* vertices, uint32_t count, int32_t primitive) {
    return gBackend && gBackend->drawVertices(vertices, count, primitive);
}

namespace mesh_registry {

uint32_t getCount() { return gMeshes.size(); }

// Null past the end, so a caller can step up from 0 until it gets none.
Mesh* getAt(uint32_t index) { return index < gMeshes.size() ? gMeshes[index] : nullptr; }

}  // namespace mesh_registry
