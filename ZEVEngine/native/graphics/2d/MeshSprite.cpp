/*
 * Builds mesh sprites in place in memory from a small pool, with one lock around taking and
 * returning elements. init must come before the first create. Each sprite holds a reference to its
 * mesh and its texture from construction to destruction.
 */
#include "ZEVEngine/native/graphics/2d/MeshSprite.h"

#include <new>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "ZEVEngine/native/graphics/render/Texture.h"

namespace {

MemoryPool<MeshSprite> gPool("mesh_sprite");
CriticalSection* gLock = nullptr;

}  // namespace

void MeshSprite::init() {
    if (!gLock) gLock = createCriticalSection();
    gPool.create(kPoolSize);
}

void MeshSprite::shutdown() {
    gPool.destroy();
    destroyCriticalSection(gLock);
    gLock = nullptr;
}

MeshSprite* MeshSprite::create(Mesh* mesh, Texture* texture, int32_t layer, float width, float height) {
    ZEV_ASSERT(mesh && texture);
    if (!mesh || !texture) return nullptr;
    CriticalSectionLock lock(gLock);
    void* memory = gPool.obtain();
    return memory ? new (memory) MeshSprite(mesh, texture, layer, width, height) : nullptr;
}

bool MeshSprite::canCreate() {
    // The answer holds only for this moment: another thread may take the last element before
    // create runs, so the result of create still needs its null check.
    CriticalSectionLock lock(gLock);
    return gPool.canObtain();
}

void MeshSprite::remove(MeshSprite* sprite) {
    if (!sprite) return;
    CriticalSectionLock lock(gLock);
    // The destructor must run before the memory goes back, as it releases the mesh and texture
    // through the sprite's own fields.
    sprite->~MeshSprite();
    gPool.remove(sprite);
}

void MeshSprite::destroy() { remove(this); }

MeshSprite::MeshSprite(Mesh* mesh, Texture* texture, int32_t layer, float width, float height)
    : Sprite(nullptr, layer), mMesh(mesh), mTexture(texture) {
    // create has already refused null pointers, so neither the constructor nor the destructor
    // checks them.
    mesh->addRef();
    texture->addRef();
    setSize(width, height);
    setColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
}

MeshSprite::~MeshSprite() {
    mMesh->release();
    mTexture->release();
}

void MeshSprite::setSBatchingEnabled(bool) { ZEV_ASSERT(!"Not available!"); }
