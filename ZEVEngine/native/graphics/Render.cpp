/*
 * Holds the renderer state that both back-ends share, and runs the frame. render::init picks a
 * back-end, starts the graphics modules and then the renderer; render::shutdown undoes this. In a
 * frame, draw() takes one snapshot of the 2D camera, sorts the layers, and runs the sprite pass
 * twice with a depth clear between, then feeds sprite counts and timings to the statistics.
 * Positions and rectangles come in as points and are kept in pixels by way of the content scale.
 * Binds go through a cache that skips repeats, so an object about to be destroyed must be dropped
 * from it with forgetBound().
 */
#include "ZEVEngine/native/graphics/Render.h"

#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/profiler_sprites.h"
#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/2d/MeshSprite.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSIEntityDefault.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteBatching.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteDefault.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteMesh.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/2d/sprite_pass.h"
#include "ZEVEngine/native/graphics/3d/Anim.h"
#include "ZEVEngine/native/graphics/3d/Entity.h"
#include "ZEVEngine/native/graphics/3d/Model.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/graphics/render/ES/RenderES.h"
#include "ZEVEngine/native/graphics/render/MT/RenderMT.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "ZEVEngine/native/graphics/render/Shader.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/tools/profiler.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace {

Render* gRender = nullptr;
// The id counters live outside the renderer, so ids go on counting when one renderer is shut down
// and another is made.
int32_t gNextClipRectId = 0;
int32_t gNextLayerScaleId = 0;

constexpr int32_t kAvgWindowFrames = 500;
constexpr double kStatsWindowMs = 500.0;

// The function-local static registers the stat once, at the first frame that asks for it, and not
// during static initialization.
int16_t spritesStatId() {
    static const int16_t id = profiler::registerStat("sprites");
    return id;
}

// The result can be null for a back-end that is not built; render::init checks for that before it
// starts any module.
Render* createRender(int32_t api) {
    switch (api) {
        case raOpenGLES:
            return es::createRender();
        case raMetal:
            return mt::createRender();
        default:
            return nullptr;
    }
}

// Graphics modules in their start-up order; shutdown has its own order.
// Their results do not stop start-up.
constexpr void (*kInitSteps[])() = {
    Mesh::init,         Texture::init,   Shader::init,
    [] { SSISpriteDefault::init(); }, [] { SSISpriteColorMatrix::init(); }, [] { SSISpriteMesh::init(); },
    [] { SSISpriteBatching::init(); }, Sprite::init, AnimSprite::init, MeshSprite::init,
    Model::init,        Anim::init,      Entity::init,      SSIEntityDefault::init, Material::init,
    TextureLoader::init, profiler_sprites::install,
};

// Sprites, entities and models close before Material, Mesh, Texture and Shader. Keep that when
// adding a step: modules that use GPU objects go ahead of the modules that manage them.
constexpr void (*kShutdownSteps[])() = {
    profiler_sprites::uninstall, Sprite::shutdown,          AnimSprite::shutdown,        MeshSprite::shutdown,       SSISpriteDefault::shutdown,
    SSISpriteColorMatrix::shutdown, SSISpriteMesh::shutdown, SSISpriteBatching::shutdown, Entity::shutdown,
    Model::shutdown,           Anim::shutdown,              SSIEntityDefault::shutdown, TextureLoader::shutdown,
    Material::shutdown,        Mesh::shutdown,              Texture::shutdown,          Shader::shutdown,
};

}  // namespace

Render::Render() = default;

Render::~Render() { sprite_pass::release(); }

bool Render::init() {
    mLock = createCriticalSection();
    return true;
}

// Runs while the sprite and entity modules are still up, because it walks the sprite list and
// destroys entity chains. Sprites are only counted here; entities are destroyed. The lock goes
// last, since removeEntity() takes it.
void Render::destroy() {
    int32_t forgottenSprites = 0;
    for (Sprite* sprite = Sprite::getRoot(); sprite; sprite = sprite->getNext()) ++forgottenSprites;
    if (forgottenSprites > 0) ZEV_LOG_INFO("num forgotten sprites on render::shutdown is %d", forgottenSprites);
    int32_t forgotten = 0;
    for (auto& list : mEntityLists) {
        forgotten += static_cast<int32_t>(list.size());
        // Each chain's entities leave the list as they go; a chain of foreign entities still ends the loop.
        for (uint32_t guard = kMaxEntities; list.size() > 0 && guard > 0; --guard) {
            // The pointer is taken before removal, as removing the entity changes what list[0]
            // holds. The guard equals the list's capacity, so a full list can still be emptied one
            // entity at a time.
            Entity* first = list[0];
            removeEntity(first);
            Entity::destroyChain(first);
        }
    }
    if (forgotten > 0) ZEV_LOG_INFO("num forgotten entities on render::shutdown is %d", forgotten);
    destroyCriticalSection(mLock);
    mLock = nullptr;
}

void Render::beginFrame() {
    CriticalSectionLock lock(mLock);
    RENDER_CHECK_ERROR(this);
    event::fire(EVENT_FRAME_BEGIN, nullptr);
}

void Render::endFrame() {
    CriticalSectionLock lock(mLock);
    RENDER_CHECK_ERROR(this);
    // Clearing through the cached setters keeps the cache in step with the GPU, so the next
    // frame's first binds are not skipped as repeats.
    setShader(nullptr, nullptr);
    setMesh(nullptr);
    bindTexture(nullptr, 0);
    RENDER_CHECK_ERROR(this);
}

void Render::setScreenSize(int32_t width, int32_t height) {
    CriticalSectionLock lock(mLock);
    // An unchanged size returns early, so a camera that has since been moved is not centred again
    // and no event is fired.
    if (width == mScreenWidth && height == mScreenHeight) return;
    mScreenWidth = width;
    mScreenHeight = height;
    // The camera works in points: 1920 x 1080 pixels at content scale 2 put it at (480, 270).
    mCamera2D.setPosition(float(width) / mContentScale * 0.5f, float(height) / mContentScale * 0.5f);
    event::fire(EVENT_SCREEN_SIZE_CHANGED, nullptr);
}

void Render::draw() {
    CriticalSectionLock lock(mLock);
    const uint64_t startTicks = zev_time::getTicks();
    const glm::vec2 camera = mCamera2D.getPosition();
    // The conversion cuts off toward zero: a camera at 10.75 points with scale 2 gives 21.5,
    // stored as 21. Both passes read these members, so they share one camera position even if the
    // camera moves during the frame.
    mCamPosX = int32_t(camera.x * mContentScale);
    mCamPosY = int32_t(camera.y * mContentScale);
    mCamera3D.setPosition(camera.x, camera.y, 0.0f);
    {
        static ProfilerNode node("sortZLayers");
        ProfilerSample timing(node);
        Sprite::sortZLayers();
    }

    // The two passes split the layers without overlap. With thresholds 0 to 10 and entity layer 4
    // they draw 0 to 4, then 5 to 10. Entity layer -3 makes the first range empty and the second 0
    // to 10; entity layer 12 makes the first 0 to 10 and the second empty.
    int32_t numSprites = drawPass(mLowestLayer, std::min(mEntityLayer, mHighestLayer), 0);
    // Entities and the sprites above them start from a clear depth buffer.
    setDepthTest(true, true);
    setCullFace(true);
    setCullFace(false);
    setDepthTest(false, false);
    numSprites += drawPass(mEntityLayer < mLowestLayer ? mLowestLayer : mEntityLayer + 1, mHighestLayer, 1);

    bindTexture(nullptr, 0);
    updateStats(startTicks, numSprites);
}

// Visibility is worked out first for the given layer range, then sprites are placed, then the
// batches are drawn. The pass number only picks the profiler nodes, so it must be 0 or 1.
int32_t Render::drawPass(int32_t minLayer, int32_t maxLayer, int32_t pass) {
    static ProfilerNode visibilityNodes[2] = {ProfilerNode("updateSprVisibility1"),
                                              ProfilerNode("updateSprVisibility2")};
    static ProfilerNode spritesNodes[2] = {ProfilerNode("drawSprites1"), ProfilerNode("drawSprites2")};
    static ProfilerNode batchesNodes[2] = {ProfilerNode("drawBatches1"), ProfilerNode("drawBatches2")};
    {
        ProfilerSample timing(visibilityNodes[pass]);
        sprite_pass::updateVisibility(*this, minLayer, maxLayer, mCamPosX, mCamPosY);
    }
    // Culling and depth testing are switched off again for each pass, so sprites do not depend on
    // the state left by earlier drawing.
    setCullFace(false);
    setDepthTest(false, false);
    int32_t placed = 0;
    {
        ProfilerSample timing(spritesNodes[pass]);
        placed = sprite_pass::drawSprites(*this);
    }
    ProfilerSample timing(batchesNodes[pass]);
    sprite_pass::drawBatches(*this);
    return placed;
}

// Keeps two measures. The long average divides the time of all frames so far and is refreshed at
// every 500th frame; the window figures cover only the frames since the last reset.
void Render::updateStats(uint64_t startTicks, int32_t numSprites) {
    uint64_t now = 0;
    const double drawMs = zev_time::getElapsedMs(startTicks, &now);
    mTotalDrawMs += drawMs;
    ++mStats.numFrames;
    if (mStats.numFrames % kAvgWindowFrames == 0) mStats.avgDrawMs = mTotalDrawMs / double(mStats.numFrames);
    // Zero means no window has started yet; the first one begins at the start of this draw.
    if (mWindowStartTicks == 0) mWindowStartTicks = startTicks;
    mWindowDrawMs += drawMs;
    ++mWindowFrames;
    mWindowSprites += numSprites;
    // A window closes at the first frame that takes it past 500 ms. With 30 frames, 60 ms of
    // drawing and 3000 sprites, it reports 2 ms and 100 sprites per frame. The frame count is at
    // least 1 here, so the divisions are defined.
    if (zev_time::getTicksDiffMs(mWindowStartTicks, now) > kStatsWindowMs) {
        mStats.drawTimeMs = mWindowDrawMs / mWindowFrames;
        mStats.numSprites = static_cast<int32_t>(mWindowSprites / mWindowFrames);
        mWindowStartTicks = now;
        mWindowDrawMs = 0.0;
        mWindowFrames = 0;
        mWindowSprites = 0;
    }
    if (profiler::isStatShown(spritesStatId())) {
        profiler::addStat("numSprites=", mStats.numSprites);
        profiler::addStat("drawTimeMs=", float(mStats.drawTimeMs));
        profiler::addStat("avgDrawMs=", float(mStats.avgDrawMs));
    }
}

RenderStats Render::getStats() {
    CriticalSectionLock lock(mLock);
    return mStats;
}

void Render::getScreenSize(float& width, float& height) {
    CriticalSectionLock lock(mLock);
    width = float(mScreenWidth) / mContentScale;
    height = float(mScreenHeight) / mContentScale;
}

int32_t Render::getScreenWidthPixels() {
    CriticalSectionLock lock(mLock);
    return mScreenWidth;
}

int32_t Render::getScreenHeightPixels() {
    CriticalSectionLock lock(mLock);
    return mScreenHeight;
}

void Render::setContentScale(float scale) {
    CriticalSectionLock lock(mLock);
    ZEV_ASSERT(scale > 0);
    // Written as a negation so that NaN is turned away along with zero and negative values; the
    // factor below divides by the stored scale, which therefore has to stay above zero.
    if (!(scale > 0.0f)) return;
    // Rectangles are stored in pixels, so they are multiplied by the ratio of the scales: going
    // from 1 to 2 moves an x of 10 to 20. Layer scales need no change, because
    // getLayerScaleFactor() multiplies in the content scale when asked.
    const float factor = scale / mContentScale;
    for (ClipRect& rect : mClipRects) {
        rect.x *= factor;
        rect.y *= factor;
        rect.width *= factor;
        rect.height *= factor;
    }
    mContentScale = scale;
}

float Render::getContentScale() {
    CriticalSectionLock lock(mLock);
    return mContentScale;
}

Camera2D* Render::getCamera2D() {
    CriticalSectionLock lock(mLock);
    return &mCamera2D;
}

Camera3D* Render::getCamera3D() {
    CriticalSectionLock lock(mLock);
    return &mCamera3D;
}

void Render::setViewOffset(float x, float y) {
    CriticalSectionLock lock(mLock);
    mViewOffsetX = x * mContentScale;
    mViewOffsetY = y * mContentScale;
}

void Render::getViewOffset(float& x, float& y) {
    CriticalSectionLock lock(mLock);
    x = mViewOffsetX;
    y = mViewOffsetY;
}

void Render::setLayerThresholds(int32_t lowest, int32_t highest) {
    mLowestLayer = lowest;
    mHighestLayer = highest;
}

void Render::getLayerThresholds(int32_t& lowest, int32_t& highest) const {
    lowest = mLowestLayer;
    highest = mHighestLayer;
}

void Render::setEntityLayer(int32_t layer) {
    CriticalSectionLock lock(mLock);
    mEntityLayer = layer;
}

int32_t Render::getEntityLayer() {
    CriticalSectionLock lock(mLock);
    return mEntityLayer;
}

int32_t Render::addClipRect(int32_t minLayer, int32_t maxLayer, float x, float y, float width, float height,
                            bool screenSpace) {
    CriticalSectionLock lock(mLock);
    // The table is tested before an id is taken, so a refused rectangle uses up no id.
    if (!mClipRects.canAdd()) return -1;
    const float s = mContentScale;
    mClipRects.add(ClipRect{gNextClipRectId, minLayer, maxLayer, x * s, y * s, width * s, height * s,
                            uint8_t(screenSpace ? 1 : 0)});
    return gNextClipRectId++;
}

void Render::removeClipRect(int32_t id) {
    CriticalSectionLock lock(mLock);
    for (uint32_t i = 0; i < mClipRects.size(); ++i) {
        if (mClipRects[i].id == id) {
            mClipRects.removeAtFast(i);
            return;
        }
    }
}

uint32_t Render::getNumClipRects() {
    CriticalSectionLock lock(mLock);
    return mClipRects.size();
}

// The copy stays valid after the table changes. An index past the end gives a zeroed rectangle,
// whose id 0 is also the first id handed out, so test the index against getNumClipRects() and not
// the id.
ClipRect Render::getClipRect(uint32_t index) {
    CriticalSectionLock lock(mLock);
    return index < mClipRects.size() ? mClipRects[index] : ClipRect{};
}

int32_t Render::addLayerScale(int32_t minLayer, int32_t maxLayer, float scale) {
    CriticalSectionLock lock(mLock);
    if (!mLayerScales.canAdd()) return -1;
    mLayerScales.add(LayerScale{gNextLayerScaleId, minLayer, maxLayer, scale});
    return gNextLayerScaleId++;
}

void Render::removeLayerScale(int32_t id) {
    CriticalSectionLock lock(mLock);
    for (uint32_t i = 0; i < mLayerScales.size(); ++i) {
        if (mLayerScales[i].id == id) {
            mLayerScales.removeAtFast(i);
            return;
        }
    }
}

bool Render::setLayerScale(int32_t id, float scale) {
    CriticalSectionLock lock(mLock);
    for (LayerScale& entry : mLayerScales) {
        if (entry.id == id) {
            entry.scale = scale;
            return true;
        }
    }
    return false;
}

// Ranges include both ends, and overlapping ones multiply. At content scale 2, a layer covered by
// scales 1.5 and 0.5 gets 2 * 1.5 * 0.5 = 1.5.
float Render::getLayerScaleFactor(int32_t layer) {
    CriticalSectionLock lock(mLock);
    float factor = mContentScale;
    for (const LayerScale& entry : mLayerScales) {
        if (entry.minLayer <= layer && layer <= entry.maxLayer) factor *= entry.scale;
    }
    return factor;
}

void Render::addEntity(Entity* entity, int32_t list) {
    if (!entity || (list != 0 && list != 1)) return;
    CriticalSectionLock lock(mLock);
    if (entity->getRenderList() == list) return;
    // 1 - list is the other list. The entity leaves it before the room check, so a move to a full
    // list ends with the entity in neither. removeEntity() takes the lock again while it is held
    // here, so the lock must be re-entrant.
    if (entity->getRenderList() == 1 - list) removeEntity(entity);
    if (!mEntityLists[list].canAdd()) return;
    mEntityLists[list].add(entity);
    entity->setRenderList(list);
}

void Render::removeEntity(Entity* entity) {
    if (!entity) return;
    CriticalSectionLock lock(mLock);
    // The entity's own record says which list to search. The record is reset even when the entity
    // is not found, so a second removal does nothing to the lists.
    const int32_t list = entity->getRenderList();
    if (list == 0 || list == 1) {
        const int32_t index = mEntityLists[list].indexOf(entity);
        if (index >= 0) mEntityLists[list].removeAtFast(uint32_t(index));
    }
    entity->setRenderList(kNoEntityList);
}

uint32_t Render::getNumEntities(int32_t list) {
    CriticalSectionLock lock(mLock);
    return list == 0 || list == 1 ? mEntityLists[list].size() : 0;
}

bool Render::bindTexture(Texture* texture, uint32_t unit) {
    // This test also makes the unbind below valid: a null texture gets past it only when the unit
    // holds a texture.
    if (unit >= kNumTextureUnits || mBoundTexture[unit] == texture) return false;
    if (texture) {
        texture->bind(unit);
    } else {
        mBoundTexture[unit]->unbind(unit);
    }
    mBoundTexture[unit] = texture;
    // The cached filters described the texture that was bound before, so they are forgotten and
    // not taken for the new one's.
    mMinFilter = tfNotSet;
    mMagFilter = tfNotSet;
    return true;
}

bool Render::setShader(Shader* shader, const void* vertexData) {
    // Client vertex data defeats the shortcut, even for the shader already bound. Asking for no
    // shader when none is bound changes nothing and answers false further down.
    if (shader == mBoundShader && !vertexData) return false;
    if (shader) {
        shader->bind(vertexData);
    } else if (mBoundShader) {
        mBoundShader->unbind();
    } else {
        return false;
    }
    // A shader bound with client vertex data is bound again on every call: the pointer is not remembered.
    mBoundShader = shader;
    return true;
}

bool Render::setMesh(Mesh* mesh) {
    // Past this line a null mesh means that some mesh is bound, so the unbind below has an object
    // to call.
    if (mesh == mBoundMesh) return false;
    if (mesh) {
        mesh->bind();
    } else {
        mBoundMesh->unbind();
    }
    mBoundMesh = mesh;
    return true;
}

// Compares addresses only and calls nothing on the object, so it can be used while the object is
// being destroyed. A texture may sit on several units, so the loop checks them all. Without this,
// a later bind could call unbind() on a dead object, or skip a new object placed at the same
// address.
void Render::forgetBound(const void* object) {
    for (Texture*& texture : mBoundTexture) {
        if (texture == object) texture = nullptr;
    }
    if (mBoundShader == object) mBoundShader = nullptr;
    if (mBoundMesh == object) mBoundMesh = nullptr;
}

namespace render {

bool init(int32_t api) {
    if (gRender) {
        ZEV_LOG_ERROR("Fail to initialize Render instance, because there it's already exist!\n");
        return false;
    }
    if (api != raOpenGLES && api != raMetal) {
        ZEV_LOG_ERROR("Fail to initialize Render instance, because API value is invalid: '%d'!\n", api);
        return false;
    }
    // The global is set before the modules start, so getRender() already answers the new renderer
    // during their start-up steps.
    gRender = createRender(api);
    if (!gRender) {
        ZEV_LOG_ERROR("Fail to initialize Render instance, the back-end of API %d is not built!\n", api);
        return false;
    }
    for (auto step : kInitSteps) step();
    const bool started = gRender->init();
    // A renderer without its target (Metal without its view) is taken down again, so a later init can run.
    if (!started && !gRender->hasTarget()) shutdown();
    return started;
}

void shutdown() {
    if (!gRender) return;
    // The renderer lets go of its entities first, while their modules still run. It is deleted
    // only after the last step, so getRender() stays valid for modules that call forgetBound() as
    // they close.
    gRender->destroy();
    for (auto step : kShutdownSteps) step();
    delete gRender;
    gRender = nullptr;
}

Render* getRender() { return gRender; }

}  // namespace render
