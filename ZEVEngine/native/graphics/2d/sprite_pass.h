#pragma once

#include <cstdint>

class Entity;
class MeshSprite;
class Render;
class Sprite;
class SpriteShaderInfo;
class Texture;

// One vertex of the shared sprite vertex buffer (the sprite vertex layout): pixels, texture, colour.
struct SpriteVertex {
    float x, y, u, v, r, g, b, a;
};

// One draw of a pass: plain (quads from the shared vertex buffer), custom (one mesh sprite) or the 3D entities a
// sprite carries.
struct SpriteBatch {
    SpriteVertex* vertices;
    int32_t capacity;  // vertices
    int32_t numVerts;
    Texture* texture;
    uint8_t open;
    uint8_t nearestMin;
    uint8_t nearestMag;
    uint8_t additive;
    uint8_t custom;
    MeshSprite* meshSprite;
    Entity* entities;
    SpriteShaderInfo* shaderInfo;
};

// The renderer's sprite pass over a layer range: the visibility walk (culling, screen space, layer scales, clip
// rectangles), batching on a 100 × 75 screen grid so that merging never changes what is seen, and the draw of the
// batches from one shared vertex buffer. Per-frame arrays grow in steps and are reused. Main thread only, under
// the render lock.
namespace sprite_pass {

constexpr int32_t kGridWidth = 100;
constexpr int32_t kGridHeight = 75;

// The sprites of [minLayer, maxLayer] that are seen, in list order; camX, camY: the 2D camera in whole pixels.
void updateVisibility(Render& render, int32_t minLayer, int32_t maxLayer, int32_t camX, int32_t camY);
// Builds the batches of the visible sprites; answers the number of sprites placed.
int32_t drawSprites(Render& render);
// Fills the vertex buffer and draws the batches in creation order; answers their number.
int32_t drawBatches(Render& render);

// The batches of the pass being drawn (between drawSprites and drawBatches).
int32_t getNumBatches();
const SpriteBatch& getBatch(int32_t index);
// The number of visible sprites of the pass and the batch each went into (-1 for none).
int32_t getNumVisible();
const Sprite* getVisibleSprite(int32_t index);
int32_t getVisibleBatch(int32_t index);

// Frees the per-frame arrays (with the renderer).
void release();

}  // namespace sprite_pass
