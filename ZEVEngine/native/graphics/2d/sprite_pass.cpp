/*
 * Draws the 2D sprites of a layer range in three calls that must run in order: updateVisibility
 * walks the sprite list and records what is on screen, drawSprites groups the records into
 * batches, and drawBatches fills the vertex buffer and draws. File-level arrays carry the state
 * between the calls and are reused from pass to pass. A coarse screen grid remembers the latest
 * batch over each cell, so that a sprite joins an earlier batch of its texture only where no later
 * batch lies over it. Mesh sprites and sprites with entities get batches of their own.
 */
#include "ZEVEngine/native/graphics/2d/sprite_pass.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/MeshSprite.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteDefault.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/2d/sprite_quad.h"
#include "ZEVEngine/native/graphics/2d/static_batching.h"
#include "ZEVEngine/native/graphics/3d/Entity.h"
#include "ZEVEngine/native/graphics/3d/entity_draw.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "ZEVEngine/native/graphics/render/Texture.h"

namespace {

// Record of one sprite that passed the visibility tests. The sprite and texture are plain
// pointers, so both must stay alive until the pass is drawn. A mesh sprite leaves the corners
// unset, as its batch takes no vertices from them.
struct VisibleSprite {
    Sprite* sprite;
    Texture* texture;
    float minX, minY, maxX, maxY;      // pixels
    float nMinX, nMinY, nMaxX, nMaxY;  // normalised to the screen
    SpriteVertex corners[4];           // top-left, top-right, bottom-left, bottom-right before rotation
    // Index into gBatches. It stays -1 until drawSprites assigns a batch, and drawBatches skips
    // records that still have -1.
    int32_t batch;
};

constexpr int32_t kRecordStep = 100;
constexpr int32_t kBatchStep = 100;
// Room for 100 more sprites at six vertices each, in step with kBatchStep.
constexpr int32_t kVertexSlack = 600;

VisibleSprite* gVisible = nullptr;
int32_t gNumVisible = 0;
int32_t gVisibleCapacity = 0;
SpriteBatch* gBatches = nullptr;
int32_t gBatchCapacity = 0;
// Number of batches in use and also the id of the next one.
int32_t gBatchBufferPos = 0;
SpriteVertex* gBatchVertexBuffer = nullptr;
int32_t gBatchVertexBufferPos = 0;
int32_t gBatchVertexBufferCapacity = 0;
// Id of the latest batch over each screen cell, -1 for none. Batches are drawn in the order of
// their ids, so a higher id lies on top.
int32_t gGrid[sprite_pass::kGridHeight][sprite_pass::kGridWidth];

// The visible screen in pixels and what the pass needs of the renderer, read once per pass.
struct PassView {
    float left, top, right, bottom;  // visible rectangle
    // Differs from left and top for odd sizes: with the camera at 0 and a width of 801, left is
    // -400.5 and gridLeft is -400.
    float gridLeft, gridTop;         // with integer halves, for the normalised boxes
    float width, height;             // pixels
    float contentScale;
    float screenOffsetX, screenOffsetY;  // origin of screen-space sprites
    float viewOffsetX, viewOffsetY;
    int32_t lowestLayer, highestLayer;
    float camX, camY;
    int32_t numClipRects;
    ClipRect clipRects[Render::kMaxClipRects];
};

PassView gView;

// Replaces a block by a larger one; the old contents are not kept (the arrays are refilled every pass).
template <typename T>
void growTo(T*& block, int32_t& capacity, int32_t wanted) {
    // After a failed allocation the block is null and the capacity 0. The code that fills the
    // arrays checks the capacity, so it then skips the sprites and does not write through null.
    if (capacity >= wanted) return;
    zev_free(block);
    block = static_cast<T*>(zev_malloc(uint32_t(wanted) * sizeof(T)));
    capacity = block ? wanted : 0;
}

// Keeps the visible records when growing: the walk is still filling them.
bool growVisible() {
    // The capacity goes 0, 100, 200 and so on. If the allocation fails, the old block and its
    // capacity stay as they were and the records made so far are still drawn.
    const int32_t wanted = gVisibleCapacity + kRecordStep;
    auto* block = static_cast<VisibleSprite*>(zev_malloc(uint32_t(wanted) * sizeof(VisibleSprite)));
    if (!block) return false;
    if (gVisible) std::memcpy(block, gVisible, size_t(gNumVisible) * sizeof(VisibleSprite));
    zev_free(gVisible);
    gVisible = block;
    gVisibleCapacity = wanted;
    return true;
}

// A box that only touches the screen edge counts as on screen.
bool isOffScreen(float minX, float minY, float maxX, float maxY) {
    return minX > gView.right || minY > gView.bottom || maxX < gView.left || maxY < gView.top;
}

bool inRange(const ClipRect& rect, int32_t layer) { return rect.minLayer <= layer && layer <= rect.maxLayer; }

// Cuts the quad to the clip rectangles of its layer; false when nothing worth drawing is left. A rotated quad
// can't be cut: it is kept only when it lies wholly inside.
bool clip(VisibleSprite& v, bool rotated) {
    const int32_t layer = v.sprite->getLayer();
    // Every rectangle whose layer range holds the sprite cuts in turn, each working on what the
    // one before it left.
    for (int32_t i = 0; i < gView.numClipRects; ++i) {
        const ClipRect& rect = gView.clipRects[i];
        if (!inRange(rect, layer)) continue;
        float x = rect.x;
        float y = rect.y;
        // A screen-space rectangle is given relative to the screen corner; this moves it into the
        // pixel space of the quads, which follows the camera.
        if (rect.screenSpace) {
            x += gView.camX - gView.width * 0.5f;
            y += gView.camY - gView.height * 0.5f;
        }
        // Both edges are clamped into the rectangle. For a rectangle from 0 to 100, a box from -50
        // to 150 becomes 0 to 100, while a box from 120 to 150 becomes 100 to 100 and is dropped
        // below for having no width.
        const float left = std::min(std::max(v.minX, x), x + rect.width);
        const float right = std::min(std::max(v.maxX, x), x + rect.width);
        const float top = std::min(std::max(v.minY, y), y + rect.height);
        const float bottom = std::min(std::max(v.maxY, y), y + rect.height);
        const float boxWidth = v.maxX - v.minX;
        const float boxHeight = v.maxY - v.minY;
        // The exact float comparison is sound: an uncut edge comes out of min and max unchanged,
        // so the same subtraction gives the same result.
        if (right - left == boxWidth && bottom - top == boxHeight) continue;
        if (rotated || right - left < 0.5f || bottom - top < 0.5f) return false;
        SpriteVertex* c = v.corners;
        // The texture is cut in the same proportion as the box: with u from 0 to 1, a box from 0
        // to 200 cut to 50 to 200 starts at u 0.25. All four values are worked out before any
        // corner is written, because they read the old corners.
        const float du = c[3].u - c[0].u;
        const float dv = c[3].v - c[0].v;
        const float uLeft = c[0].u + (left - v.minX) / boxWidth * du;
        const float uRight = c[0].u + (right - v.minX) / boxWidth * du;
        const float vTop = c[0].v + (top - v.minY) / boxHeight * dv;
        const float vBottom = c[0].v + (bottom - v.minY) / boxHeight * dv;
        c[0].x = c[2].x = left;
        c[1].x = c[3].x = right;
        c[0].y = c[1].y = top;
        c[2].y = c[3].y = bottom;
        c[0].u = c[2].u = uLeft;
        c[1].u = c[3].u = uRight;
        c[0].v = c[1].v = vTop;
        c[2].v = c[3].v = vBottom;
        // The box has to follow the corners: the next rectangle measures against it, and the grid
        // cells are derived from it.
        v.minX = left;
        v.maxX = right;
        v.minY = top;
        v.maxY = bottom;
    }
    return true;
}

// The quad of a plain or animated sprite in pixels with its texture coordinates; false when it is not seen.
bool placeQuad(VisibleSprite& v, float s, float ox, float oy) {
    if (!spriteQuad(*v.sprite, s, ox, oy, v.corners)) return false;
    v.texture = v.sprite->getMaterial()->getTexture();
    // The start values lie far outside any screen, so the first corner replaces them. All four
    // corners are compared because rotation can make any of them the outermost.
    v.minX = v.minY = 10000000.0f;
    v.maxX = v.maxY = -10000000.0f;
    for (const SpriteVertex& c : v.corners) {
        v.minX = std::min(v.minX, c.x);
        v.maxX = std::max(v.maxX, c.x);
        v.minY = std::min(v.minY, c.y);
        v.maxY = std::max(v.maxY, c.y);
    }
    if (isOffScreen(v.minX, v.minY, v.maxX, v.maxY)) return false;
    return gView.numClipRects == 0 || clip(v, v.sprite->getAngle() != 0.0f);
}

// Only a scale or size of exactly zero is refused; negative values pass. Sprites already in a
// static batch are left out here. The shader info is tested last, and batching later uses it
// without a null check.
bool isDrawable(const Sprite& sprite) {
    return !sprite.hasFlag(sfHidden) && sprite.getAlpha() > 0.0f && sprite.getScaleX() != 0.0f &&
           sprite.getScaleY() != 0.0f && sprite.getWidth() != 0.0f && sprite.getHeight() != 0.0f &&
           sprite.getLayer() >= gView.lowestLayer && sprite.getLayer() <= gView.highestLayer &&
           !staticBatching::isBatched(sprite.getSBatchEntry()) && sprite.getShaderInfo();
}

// Tests one sprite and fills its record; false when it is not drawn.
bool place(VisibleSprite& v, Render& render) {
    Sprite& sprite = *v.sprite;
    if (!isDrawable(sprite)) return false;
    const float s = render.getLayerScaleFactor(sprite.getLayer());
    const bool screenSpace = sprite.hasFlag(sfScreenSpace);
    // The offset is added before the layer scale is applied, so it is in the sprite's own units
    // and not in pixels.
    const float ox = screenSpace ? gView.screenOffsetX : gView.viewOffsetX;
    const float oy = screenSpace ? gView.screenOffsetY : gView.viewOffsetY;
    // A mesh sprite is tested by its plain box alone: neither its angle nor the clip rectangles
    // are considered.
    if (sprite.isMeshSprite()) {
        v.texture = static_cast<MeshSprite&>(sprite).getTexture();
        v.minX = s * (sprite.getX() + ox);
        v.minY = s * (sprite.getY() + oy);
        v.maxX = s * (sprite.getX() + ox + sprite.getWidth());
        v.maxY = s * (sprite.getY() + oy + sprite.getHeight());
        return !isOffScreen(v.minX, v.minY, v.maxX, v.maxY);
    }
    return placeQuad(v, s, ox, oy);
}

// The middle of the screen, 0.5, falls into column 49 and row 37. Values outside 0 to 1 are
// clamped, so a sprite that reaches over the edge still marks the border cells.
int32_t gridX(float normalised) { return std::clamp(int32_t(normalised * 99.0f), 0, sprite_pass::kGridWidth - 1); }
int32_t gridY(float normalised) { return std::clamp(int32_t(normalised * 74.0f), 0, sprite_pass::kGridHeight - 1); }

// Also takes the batch id away from the texture, so the next sprite with that texture starts a new
// batch without trying this one.
void closeBatch(SpriteBatch& batch) {
    batch.open = 0;
    Texture::setTextureUseId(batch.texture, -1);
}

struct GridRange {
    int32_t x0, x1, y0, y1;
};

// Joins the open batch of the sprite's texture when no later batch covers its cells; false when it must start
// a batch of its own.
bool joinBatch(VisibleSprite& v, int32_t textureUseId, const GridRange& range, bool nearestMin, bool nearestMag,
               bool additive) {
    ZEV_ASSERT(textureUseId < 0 || textureUseId <= gBatchBufferPos);
    if (textureUseId < 0 || textureUseId >= gBatchBufferPos) return false;
    const int32_t id = textureUseId;
    SpriteBatch* batchToAdd = &gBatches[id];
    ZEV_ASSERT(batchToAdd->open);
    if (!batchToAdd->open) return false;
    SpriteBatch& batch = *batchToAdd;
    const Sprite& sprite = *v.sprite;
    // Only the batch is closed here and the texture keeps its id for the moment: the caller goes
    // on to startBatch, which gives the texture the new id.
    if (sprite.isMeshSprite() || batch.additive != additive || batch.nearestMin != nearestMin ||
        batch.nearestMag != nearestMag || !batch.shaderInfo->canBatchWith(sprite.getShaderInfo())) {
        batch.open = 0;
        return false;
    }
    // Say batch 0 has texture A and batch 1 with texture B was laid over some of its cells. A
    // further sprite with A on such a cell finds 1 there; in batch 0 it would be drawn beneath B,
    // so it is refused and becomes batch 2. On cells holding -1 or a lower id it may join and
    // leaves its own id.
    for (int32_t y = range.y0; y <= range.y1 && batch.open; ++y) {
        for (int32_t x = range.x0; x <= range.x1; ++x) {
            int32_t& cell = gGrid[y][x];
            if (cell > id) {
                closeBatch(gBatches[cell]);
                closeBatch(batch);
                break;
            }
            cell = id;
        }
    }
    // Cells claimed before the refusal do no harm: startBatch writes its higher id over the same
    // range.
    if (!batch.open) return false;
    batch.capacity += 6;
    v.batch = id;
    return true;
}

// The caller must have made sure that gBatches has a free entry; there is no check here.
void startBatch(VisibleSprite& v, const GridRange& range, bool nearestMin, bool nearestMag, bool additive) {
    Sprite& sprite = *v.sprite;
    const int32_t id = gBatchBufferPos++;
    SpriteBatch& batch = gBatches[id];
    Texture::setTextureUseId(v.texture, id);
    batch = SpriteBatch{};
    // The use counts come from updateVisibility. A texture with a single visible sprite has no
    // other sprite to wait for, so its batch starts closed.
    batch.open = Texture::getUseCount(v.texture) > 1 ? 1 : 0;
    batch.texture = v.texture;
    batch.nearestMin = nearestMin;
    batch.nearestMag = nearestMag;
    batch.additive = additive;
    batch.shaderInfo = sprite.getShaderInfo();
    batch.entities = sprite.getAttachedEntity();
    // Overwrites any id in the cells, since the newest batch lies on top of all before it.
    for (int32_t y = range.y0; y <= range.y1; ++y) {
        for (int32_t x = range.x0; x <= range.x1; ++x) gGrid[y][x] = id;
    }
    batch.capacity = 6;
    batch.numVerts = 0;
    v.batch = id;
    if (batch.entities) {
        // Entity batches get no vertices: a later sprite of the texture must not join them.
        batch.open = 0;
        Texture::setTextureUseId(v.texture, -1);
    }
    // The mesh brings its own vertices, so no quad may join this batch.
    if (sprite.isMeshSprite()) {
        batch.custom = 1;
        batch.meshSprite = static_cast<MeshSprite*>(&sprite);
        batch.open = 0;
        Texture::setTextureUseId(v.texture, -1);
    }
}

// Tells whether the batch is drawn from the shared vertex buffer. Entity and mesh batches have a
// capacity of 6 too, but no part of the buffer is set aside for them.
bool hasVertexRange(const SpriteBatch& batch) { return !batch.entities && !batch.custom; }

void bindBatchState(Render& render, const SpriteBatch& batch) {
    render.bindTexture(batch.texture, 0);
    render.setTextureFilter(batch.nearestMin ? tfNearest : tfLinear, batch.nearestMag ? tfNearest : tfLinear);
    render.setBlendMode(batch.additive ? bmAdditive : bmNormal);
}

}  // namespace

namespace sprite_pass {

// Starts a pass and replaces all records of the previous one. The camera position is the centre of
// the screen in pixels.
void updateVisibility(Render& render, int32_t minLayer, int32_t maxLayer, int32_t camX, int32_t camY) {
    Texture::resetUseCounts();
    std::fill(&gGrid[0][0], &gGrid[0][0] + kGridWidth * kGridHeight, -1);
    gNumVisible = 0;

    const int32_t width = render.getScreenWidthPixels();
    const int32_t height = render.getScreenHeightPixels();
    gView.width = float(width);
    gView.height = float(height);
    gView.camX = float(camX);
    gView.camY = float(camY);
    gView.left = float(camX) - float(width) * 0.5f;
    gView.top = float(camY) - float(height) * 0.5f;
    gView.right = gView.left + float(width);
    gView.bottom = gView.top + float(height);
    gView.gridLeft = float(camX - width / 2);
    gView.gridTop = float(camY - height / 2);
    gView.contentScale = render.getContentScale();
    // Divided by the content scale because the layer scale is multiplied in later. With camX 100,
    // a width of 800 and a content scale of 2 this gives -150.
    gView.screenOffsetX = float(camX - width / 2) / gView.contentScale;
    gView.screenOffsetY = float(camY - height / 2) / gView.contentScale;
    render.getViewOffset(gView.viewOffsetX, gView.viewOffsetY);
    render.getLayerThresholds(gView.lowestLayer, gView.highestLayer);
    gView.numClipRects = int32_t(render.getNumClipRects());
    for (int32_t i = 0; i < gView.numClipRects; ++i) gView.clipRects[i] = render.getClipRect(uint32_t(i));

    for (Sprite* sprite = Sprite::getRoot(); sprite; sprite = sprite->getNext()) {
        // Relies on the list being in ascending layer order: the first sprite above the range ends
        // the walk. Sprites outside the range keep the on-screen state they had.
        if (sprite->getLayer() > maxLayer) break;
        if (sprite->getLayer() < minLayer) continue;
        if (gNumVisible == gVisibleCapacity && !growVisible()) break;
        // The record is filled in place and counts only once gNumVisible goes up; the slot of a
        // rejected sprite is used again for the next one.
        VisibleSprite& v = gVisible[gNumVisible];
        v.sprite = sprite;
        v.batch = -1;
        if (!place(v, render)) {
            sprite->setOnScreen(false);
            continue;
        }
        sprite->setOnScreen(true);
        Texture::incUseCount(v.texture);
        v.nMinX = (v.minX - gView.gridLeft) / gView.width;
        v.nMinY = (v.minY - gView.gridTop) / gView.height;
        v.nMaxX = (v.maxX - gView.gridLeft) / gView.width;
        v.nMaxY = (v.maxY - gView.gridTop) / gView.height;
        ++gNumVisible;
    }
    // In the worst case each sprite needs its own batch, and each takes at most six vertices, so
    // nothing has to grow while batching. If growth is needed at 150 visible sprites, there is
    // room for 250 batches and 1500 vertices.
    if (gBatchCapacity < gNumVisible) growTo(gBatches, gBatchCapacity, gNumVisible + kBatchStep);
    if (gBatchVertexBufferCapacity < 6 * gNumVisible) {
        growTo(gBatchVertexBuffer, gBatchVertexBufferCapacity, 6 * gNumVisible + kVertexSlack);
    }
    gBatchVertexBufferPos = 0;
    gBatchBufferPos = 0;
}

// Assigns batches in list order, which keeps the drawing order. Returns the number of sprites
// given a batch, not the number of batches.
int32_t drawSprites(Render& render) {
    const bool shaking = render.isShaking();
    int32_t placed = 0;
    for (int32_t i = 0; i < gNumVisible && i < gBatchCapacity; ++i) {
        VisibleSprite& v = gVisible[i];
        const Sprite& sprite = *v.sprite;
        GridRange range{gridX(v.nMinX), gridX(v.nMaxX), gridY(v.nMinY), gridY(v.nMaxY)};
        // The box of a mesh sprite isn't sorted: a negative width puts the left cell after the
        // right one, and the loops over the cells would then run zero times.
        if (range.x0 > range.x1) std::swap(range.x0, range.x1);
        if (range.y0 > range.y1) std::swap(range.y0, range.y1);
        const bool nearestMin = sprite.hasFlag(sfNearestFilter);
        // sfNearestFilter sets both filters, while sfNearestUnlessShaking sets only magnification
        // and gives way while the screen shakes.
        const bool nearestMag = nearestMin || (sprite.hasFlag(sfNearestUnlessShaking) && !shaking);
        const bool additive = sprite.hasFlag(sfAdditive);
        const SpriteShaderInfo* shaderInfo = sprite.getShaderInfo();
        ZEV_ASSERT(shaderInfo);
        const int32_t textureUseId = Texture::getTextureUseId(v.texture);
        // A sprite with an entity never tries to join, since its batch draws the entities and no
        // quad.
        const bool joined = textureUseId >= 0 && !sprite.getAttachedEntity() &&
                            joinBatch(v, textureUseId, range, nearestMin, nearestMag, additive);
        if (!joined) startBatch(v, range, nearestMin, nearestMag, additive);
        ++placed;
    }
    return placed;
}

// Needs a fresh updateVisibility and drawSprites before each call. It works in three passes: set
// aside a part of the vertex buffer for each batch, copy the quads into it, then draw the batches
// by id.
int32_t drawBatches(Render& render) {
    // By now each capacity is final, six for each sprite that joined, so the parts can lie end to
    // end: batches of 3 and 2 sprites start at vertices 0 and 18.
    for (int32_t i = 0; i < gBatchBufferPos; ++i) {
        SpriteBatch& batch = gBatches[i];
        if (!hasVertexRange(batch)) continue;
        // A buffer that could not grow leaves the batches beyond it undrawn.
        batch.vertices = gBatchVertexBuffer + gBatchVertexBufferPos;
        gBatchVertexBufferPos += batch.capacity;
        ZEV_ASSERT(gBatchVertexBufferPos <= gBatchVertexBufferCapacity && batch.numVerts == 0);
        if (gBatchVertexBufferPos > gBatchVertexBufferCapacity) {
            gBatchVertexBufferPos -= batch.capacity;
            batch.vertices = nullptr;
        }
    }
    // Going through the records in list order also keeps the sprites within one batch in their
    // drawing order.
    for (int32_t i = 0; i < gNumVisible; ++i) {
        const VisibleSprite& v = gVisible[i];
        if (v.batch < 0 || !hasVertexRange(gBatches[v.batch]) || !gBatches[v.batch].vertices) continue;
        SpriteBatch& batch = gBatches[v.batch];
        if (batch.numVerts + 6 > batch.capacity) {
            ZEV_ASSERT(batch.numVerts + 6 <= batch.capacity);
            continue;
        }
        SpriteVertex* out = batch.vertices + batch.numVerts;
        const SpriteVertex* c = v.corners;
        // Two triangles, 0-1-2 and 2-1-3, share the diagonal from top-right to bottom-left.
        out[0] = c[0];
        out[1] = c[1];
        out[2] = c[2];
        out[3] = c[2];
        out[4] = c[1];
        out[5] = c[3];
        batch.numVerts += 6;
    }

    render.setMesh(nullptr);
    render.setBlendMode(bmNormal);
    const glm::mat4 view = render.getCamera2D()->getViewMatrix();
    const glm::mat4 entityProjection = render.getCamera3D()->getEntityProjection();
    const glm::mat4 entityView = render.getCamera3D()->getEntityViewMatrix();
    const float entityLayerScale = render.getLayerScaleFactor(render.getEntityLayer());
    for (int32_t i = 0; i < gBatchBufferPos; ++i) {
        const SpriteBatch& batch = gBatches[i];
        // Tested before custom, so a mesh sprite that carries entities draws only the entities.
        if (batch.entities) {
            // The carrying sprite's quad is not drawn, its entity chain is.
            for (const Entity* entity = batch.entities; entity; entity = entity->getNext()) {
                entity_draw::drawEntitiy(render, *entity, entityProjection, entityView, entityLayerScale);
            }
            // Depth test and culling are switched off for the batches that follow.
            render.setDepthTest(false, false);
            render.setCullFace(false);
            continue;
        }
        // Mesh and shader are unset after the draw, so the next batch doesn't start with those of
        // this sprite.
        if (batch.custom) {
            Mesh* mesh = batch.meshSprite->getMesh();
            render.setMesh(mesh);
            bindBatchState(render, batch);
            batch.shaderInfo->apply(batch.meshSprite, view, nullptr);
            mesh->draw();
            render.setMesh(nullptr);
            render.setShader(nullptr, nullptr);
            continue;
        }
        ZEV_ASSERT(dynamic_cast<SSISpriteDefault*>(batch.shaderInfo) != nullptr ||
                   dynamic_cast<SSISpriteColorMatrix*>(batch.shaderInfo) != nullptr);
        if (!batch.vertices) continue;
        bindBatchState(render, batch);
        batch.shaderInfo->apply(nullptr, view, batch.vertices);
        Mesh::drawVertices(batch.vertices, uint32_t(batch.numVerts), ptTriangleList);
    }
    // The count is saved for the caller, as the reset makes getNumBatches return 0 from here on.
    const int32_t count = gBatchBufferPos;
    gBatchBufferPos = 0;
    return count;
}

// Meaningful between drawSprites and drawBatches.
int32_t getNumBatches() { return gBatchBufferPos; }

const SpriteBatch& getBatch(int32_t index) { return gBatches[index]; }

int32_t getNumVisible() { return gNumVisible; }

// The index must be below getNumVisible; it is not checked. The records stay readable until the
// next updateVisibility or release.
const Sprite* getVisibleSprite(int32_t index) { return gVisible[index].sprite; }

int32_t getVisibleBatch(int32_t index) { return gVisible[index].batch; }

// Sets the capacities to 0 along with the pointers, so a later pass allocates afresh and doesn't
// write into freed blocks.
void release() {
    zev_free(gVisible);
    zev_free(gBatches);
    zev_free(gBatchVertexBuffer);
    gVisible = nullptr;
    gBatches = nullptr;
    gBatchVertexBuffer = nullptr;
    gNumVisible = gVisibleCapacity = gBatchCapacity = gBatchBufferPos = 0;
    gBatchVertexBufferPos = gBatchVertexBufferCapacity = 0;
}

}  // namespace sprite_pass
