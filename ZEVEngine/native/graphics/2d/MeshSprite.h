#pragma once

#include <cstdint>

#include "ZEVEngine/native/graphics/2d/Sprite.h"

class Mesh;
class Texture;

// A sprite drawn as a whole mesh with a texture instead of one quad; it keeps its place in the layer order. It has
// no material and is never statically batched. From the pool "mesh_sprite".
class MeshSprite : public Sprite {
public:
    static constexpr uint32_t kPoolSize = 32;

    void destroy() override;
    // Not available: asserts and changes nothing.
    void setSBatchingEnabled(bool enabled) override;
    bool isMeshSprite() const override { return true; }
    ~MeshSprite() override;

    static void init();
    static void shutdown();

    // Takes a reference to the mesh and the texture; null when the pool is exhausted or either is missing.
    static MeshSprite* create(Mesh* mesh, Texture* texture, int32_t layer, float width, float height);
    // A free element is left in the pool.
    static bool canCreate();
    static void remove(MeshSprite* sprite);

    Mesh* getMesh() const { return mMesh; }
    Texture* getTexture() const { return mTexture; }

private:
    MeshSprite(Mesh* mesh, Texture* texture, int32_t layer, float width, float height);

    Mesh* mMesh = nullptr;
    Texture* mTexture = nullptr;
};
