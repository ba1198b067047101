#pragma once

#include <cstdint>

#include "ZEVEngine/native/graphics/Camera.h"
#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "ZEVEngine/native/tools/simple_array.h"

struct CriticalSection;
class Texture;
class Shader;
class Mesh;
class Entity;

enum RenderAPI : int32_t {
    raOpenGLES = 0,
    raMetal = 1,
    numRenderAPIs
};

enum BlendMode : int32_t {
    bmNormal = 0,
    bmAdditive = 1,
    bmMultiply = 2,
    bmScreen = 3,
    bmDstColorOne = 4,
    bmDstColorSrcAlpha = 5,
    bmReplace = 6,
    numBlendModes  // also "not set"
};

enum TextureFilter : int32_t {
    tfLinear = 0,
    tfNearest = 1,
    tfNotSet = 2,
};

// A clipping rectangle in pixels for a layer range; screen-space ones are relative to the screen's top-left.
struct ClipRect {
    int32_t id;
    int32_t minLayer;
    int32_t maxLayer;
    float x;
    float y;
    float width;
    float height;
    uint8_t screenSpace;
};

struct LayerScale {
    int32_t id;
    int32_t minLayer;
    int32_t maxLayer;
    float scale;
};

// Frame timings kept by Render::draw.
struct RenderStats {
    double avgDrawMs = 0.0;   // over every frame, refreshed every 500 frames
    double drawTimeMs = 0.0;  // over the last window of more than 500 ms
    int32_t numSprites = 0;   // per frame over that window
    int64_t numFrames = 0;
};

// The one renderer of the engine, made for one back-end. It owns what both back-ends share: screen state,
// cameras, clip rectangles, layer scales, the two entity lists and the cache of bound GPU state.
class Render : public lifetime::LiveObject {
public:
    static constexpr uint32_t kMaxClipRects = 30;
    static constexpr uint32_t kMaxLayerScales = 8;
    static constexpr uint32_t kMaxEntities = 256;
    static constexpr uint32_t kNumTextureUnits = 8;
    static constexpr int32_t kNoEntityList = 2;

    virtual int32_t getAPI() const = 0;
    // Posts EVENT_FRAME_BEGIN; back-ends add their own work after it.
    virtual void beginFrame();
    // Unbinds the shader, the mesh and the texture of unit 0.
    virtual void endFrame();
    // Pixel size of the drawable; a change moves the 2D camera to the centre and posts EVENT_SCREEN_SIZE_CHANGED.
    virtual void setScreenSize(int32_t width, int32_t height);
    // Filters of the texture bound on the active unit (TextureFilter values).
    virtual void setTextureFilter(int32_t min, int32_t mag) = 0;
    virtual ~Render();
    virtual bool init();
    // Whether the back-end has what it draws into (the Metal view's device); without it the renderer is taken down.
    virtual bool hasTarget() const { return true; }
    // Forgets the entities still registered and destroys the lock.
    virtual void destroy();
    virtual void setBlendMode(int32_t mode) = 0;
    virtual void setBlendFunc(int32_t src, int32_t dst) = 0;
    virtual void setDepthTest(bool enable, bool clearDepth) = 0;
    virtual void setDepthWrite(bool enable) = 0;
    virtual void setCullFace(bool enable) = 0;
    // False (logged, asserted) when the GPU reports an error.
    virtual bool checkError(const char* file, int line) = 0;

    // One frame: the sprite pass below the entity layer, a depth clear, the pass above it, statistics.
    void draw();

    // Size in points (pixels / content scale).
    void getScreenSize(float& width, float& height);
    int32_t getScreenWidthPixels();
    int32_t getScreenHeightPixels();
    // scale must be above 0; clip rectangles are rescaled with it.
    void setContentScale(float scale);
    float getContentScale();

    Camera2D* getCamera2D();
    Camera3D* getCamera3D();

    // Offset added to world positions; stored in pixels.
    void setViewOffset(float x, float y);
    void getViewOffset(float& x, float& y);

    void setLayerThresholds(int32_t lowest, int32_t highest);
    void getLayerThresholds(int32_t& lowest, int32_t& highest) const;
    void setShaking(bool shaking) { mShaking = shaking ? 1 : 0; }
    bool isShaking() const { return mShaking != 0; }
    void setEntityLayer(int32_t layer);
    int32_t getEntityLayer();

    // rect in points; -1 when the table is full. Ids are never reused.
    int32_t addClipRect(int32_t minLayer, int32_t maxLayer, float x, float y, float width, float height,
                        bool screenSpace);
    void removeClipRect(int32_t id);
    uint32_t getNumClipRects();
    ClipRect getClipRect(uint32_t index);

    int32_t addLayerScale(int32_t minLayer, int32_t maxLayer, float scale);
    void removeLayerScale(int32_t id);
    bool setLayerScale(int32_t id, float scale);
    // contentScale times every layer scale whose range holds the layer.
    float getLayerScaleFactor(int32_t layer);

    // list 0 or 1; an entity moves between the lists, a full list leaves it out.
    void addEntity(Entity* entity, int32_t list);
    void removeEntity(Entity* entity);
    uint32_t getNumEntities(int32_t list);

    // The bound-state cache (main thread only); each answers true when it changed the bound state.
    bool bindTexture(Texture* texture, uint32_t unit);
    bool setShader(Shader* shader, const void* vertexData);
    bool setMesh(Mesh* mesh);
    // Called as a texture, shader or mesh is destroyed: the cache must not call into it afterwards.
    void forgetBound(const void* object);
    Texture* getBoundTexture(uint32_t unit) const { return unit < kNumTextureUnits ? mBoundTexture[unit] : nullptr; }
    Shader* getBoundShader() const { return mBoundShader; }
    Mesh* getBoundMesh() const { return mBoundMesh; }

    RenderStats getStats();

protected:
    Render();

    CriticalSection* mLock = nullptr;
    int32_t mScreenWidth = 0;
    int32_t mScreenHeight = 0;
    Camera3D mCamera3D;
    Camera2D mCamera2D;
    float mContentScale = 1.0f;
    float mViewOffsetX = 0.0f;
    float mViewOffsetY = 0.0f;
    int32_t mLowestLayer = INT32_MIN;
    int32_t mHighestLayer = INT32_MAX;
    uint8_t mShaking = 0;
    int32_t mEntityLayer = 0;
    Texture* mBoundTexture[kNumTextureUnits] = {};
    Mesh* mBoundMesh = nullptr;
    Shader* mBoundShader = nullptr;
    int32_t mMinFilter = tfNotSet;
    int32_t mMagFilter = tfNotSet;
    int32_t mBlendMode = numBlendModes;
    int32_t mBlendSrc = -1;
    int32_t mBlendDst = -1;
    uint8_t mDepthTest = 1;
    uint8_t mDepthWrite = 1;
    SimpleArray<Entity*, kMaxEntities> mEntityLists[2];
    SimpleArray<ClipRect, kMaxClipRects> mClipRects;
    SimpleArray<LayerScale, kMaxLayerScales> mLayerScales;

private:
    // Sprite pass 0 or 1 over [minLayer, maxLayer]; answers the number of sprites placed.
    int32_t drawPass(int32_t minLayer, int32_t maxLayer, int32_t pass);
    void updateStats(uint64_t startTicks, int32_t numSprites);

    int32_t mCamPosX = 0;  // the 2D camera in whole pixels, for this frame's passes
    int32_t mCamPosY = 0;
    RenderStats mStats;
    double mTotalDrawMs = 0.0;
    uint64_t mWindowStartTicks = 0;
    double mWindowDrawMs = 0.0;
    int32_t mWindowFrames = 0;
    int64_t mWindowSprites = 0;
};

namespace render {

// Creates the renderer for the API (0 OpenGL ES, 1 Metal) and starts the graphics modules in their order;
// false for an unknown API, a second call or a back-end not built here. A back-end whose start answers false
// (a GPU error left pending, for one) stays in place and the false is answered; only a back-end without its
// target (no Metal view or device) is taken down again.
bool init(int32_t api);
// Closes the graphics modules and deletes the renderer.
void shutdown();
// The renderer, null before init and after shutdown.
Render* getRender();

}  // namespace render

// Checks the GPU error state at the caller's line.
#define RENDER_CHECK_ERROR(render) ((render)->checkError(__FILE__, __LINE__))
