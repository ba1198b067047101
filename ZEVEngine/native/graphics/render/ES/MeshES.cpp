/*
 * Keeps vertex and index data in GL buffer objects and draws from them, and hands the shared mesh
 * code a table of functions to create, destroy and draw. Objects are constructed in place in a
 * pool that the first getMeshBackend call builds, so that call must come before a mesh is created.
 * createImpl fills a mesh once and a second call is refused. bind must come before draw, because
 * draw names no buffer and reads from whatever GL has bound.
 */
#include "ZEVEngine/native/graphics/render/ES/MeshES.h"

#include <new>

#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/render/ES/gl_tables.h"
#include "ZEVEngine/native/tools/pool.h"

namespace {

MemoryPool<MeshES> gPool("mesh");

Mesh* createMeshES() {
    if (!gPool.canObtain()) {
        ZEV_LOG_ERROR("Couldn't obtain new mesh!\n");
        return nullptr;
    }
    return new (gPool.obtain()) MeshES;
}

void destroyMeshES(Mesh* mesh) {
    auto* es = static_cast<MeshES*>(mesh);
    // The object was built with placement new, so its destructor is run by hand to delete the GL
    // buffers before the slot goes back.
    es->~MeshES();
    gPool.remove(es);
}

bool drawVerticesES(const void* vertices, uint32_t count, int32_t primitive) {
    const GLenum mode = es::glPrimitive(primitive);
    if (mode == es::kNoPrimitive || !vertices) return false;
    glDrawArrays(mode, 0, GLsizei(count));
    // glGetError reports errors still pending from earlier calls too, so false need not mean that
    // this draw failed.
    return glGetError() == GL_NO_ERROR;
}

void shutdownMeshES() { gPool.destroy(); }

const MeshBackend kBackend = {createMeshES, destroyMeshES, drawVerticesES, shutdownMeshES};

}  // namespace

MeshES::~MeshES() {
    if (mVertexBuffer) glDeleteBuffers(1, &mVertexBuffer);
    if (mIndexBuffer) glDeleteBuffers(1, &mIndexBuffer);
}

void MeshES::bind() {
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    if (mIndexBuffer) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
}

void MeshES::draw() {
    if (mIndexBuffer) {
        // With an index buffer bound, the last argument is a byte offset into it, so null means
        // the first index.
        glDrawElements(GLenum(mGLPrimitive), GLsizei(mNumIndices), GLenum(mGLIndexType), nullptr);
    } else if (mVertexBuffer) {
        glDrawArrays(GLenum(mGLPrimitive), 0, GLsizei(mNumVertices));
    }
}

void MeshES::unbind() {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// The buffer keeps its new name even when the data upload fails, and the destructor deletes it.
bool MeshES::upload(GLenum target, GLuint& buffer, const void* data, size_t size) {
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, GLsizeiptr(size), data, GL_STATIC_DRAW);
    const GLenum error = glGetError();
    glBindBuffer(target, 0);
    if (error == GL_NO_ERROR) return true;
    if (error == GL_OUT_OF_MEMORY) {
        app::onOutOfMemory();
        fail(msOutOfMemory);
    } else {
        fail(msBufferFailed);
    }
    return false;
}

void MeshES::createImpl(const void* vertices, uint32_t numVertices, int32_t primitive, const VertexLayout& layout) {
    if (mVertexBuffer) {
        ZEV_LOG_ERROR("Create mesh vertex buffer fail, because its already exists!\n");
        fail(msCreatedTwice);
        return;
    }
    mNumVertices = numVertices;
    mPrimitive = primitive;
    mLayout = layout;
    // An indexed mesh is counted by its indices: a quad with 4 vertices and 6 indices passes 6
    // here, not 4.
    if (!computePrimitiveCount(mNumIndices ? mNumIndices : numVertices)) return;
    mGLPrimitive = GLint(es::glPrimitive(primitive));
    upload(GL_ARRAY_BUFFER, mVertexBuffer, vertices, size_t(numVertices) * layout.stride);
}

void MeshES::createImpl(const void* vertices, uint32_t numVertices, int32_t primitive, const VertexLayout& layout,
                        const void* indices, uint32_t numIndices, int32_t indexType) {
    if (mIndexBuffer) {
        ZEV_LOG_ERROR("Create mesh index buffer fail, because its already exists!\n");
        fail(msCreatedTwice);
        return;
    }
    // Must be set before the vertex overload runs, which reads mNumIndices to choose what it
    // counts.
    mNumIndices = numIndices;
    mGLIndexType = indexType == itUInt8 ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT;
    createImpl(vertices, numVertices, primitive, layout);
    if (mState != msReady) return;
    // Indices take 1 or 2 bytes each, so 6 of the wider kind upload 12 bytes.
    upload(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer, indices, size_t(numIndices) * (indexType == itUInt8 ? 1 : 2));
}

namespace es {

const MeshBackend* getMeshBackend() {
    if (gPool.capacity() == 0) gPool.create(Mesh::kMaxMeshes);
    return &kBackend;
}

}  // namespace es
