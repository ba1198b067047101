#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "ZEVEngine/native/tools/flag_set.h"
#include "ZEVEngine/native/tools/pool.h"

class Entity;
class Material;
class SpriteShaderInfo;
class SSISpriteColorMatrix;
struct StaticBatchInfo;

enum SpriteFlag : uint16_t {
    sfHidden = 0x0001,
    sfNearestFilter = 0x0002,
    sfScreenSpace = 0x0004,
    sfAnimLoop = 0x0008,
    sfAnimStopAtEnd = 0x0010,
    sfAnimKeepSize = 0x0020,
    sfFlipX = 0x0040,
    sfFlipY = 0x0080,
    sfAdditive = 0x0100,
    sfNearestUnlessShaking = 0x0200,
    sfOnScreen = 0x8000,
};

// The unit of 2D drawing: a textured, tinted quad on a layer. Every live sprite of every kind sits in one list
// kept in layer order (sorted incrementally by sortZLayers), which the renderer walks each frame. Plain sprites
// come from the pool "sprite"; the kinds derived from it have pools of their own, so script handles of those are
// ended by the live-object tokens.
class Sprite : public FlagSet<uint16_t, uint16_t>, public lifetime::LiveObject {
public:
    static constexpr uint32_t kPoolSize = 6144;

    // Back to the pool of the sprite's own kind.
    virtual void destroy();
    // Static batching of this sprite on or off; only sprites with the default set-up can be batched.
    virtual void setSBatchingEnabled(bool enabled);
    virtual bool isMeshSprite() const { return false; }
    virtual ~Sprite();

    // Module start and end, run by render::init and render::shutdown.
    static void init();
    static void shutdown();

    // A sprite over the material (sized to its frame) on the layer; null when the pool is exhausted or without
    // a material.
    static Sprite* create(Material* material, int32_t layer);
    static void remove(Sprite* sprite);
    // Head of the sprite list.
    static Sprite* getRoot();
    // Places every sprite marked since the last sort; afterwards the list is in layer order.
    static void sortZLayers();
    // Live sprites of every kind.
    static int32_t getNumObtained();
    static MemoryPool<Sprite>& pool();
    // The scripts' share of the pool: what they make comes from it (luaZevScriptMemory.h).
    static luaScriptMemory::PoolShare& scriptShare();

    bool isValid() const { return mValid; }
    Sprite* getNext() const { return mNext; }
    Sprite* getPrev() const { return mPrev; }
    int32_t getLayer() const { return mLayer; }
    Material* getMaterial() const { return mMaterial; }
    float getX() const { return mX; }
    float getY() const { return mY; }
    float getWidth() const { return mWidth; }
    float getHeight() const { return mHeight; }
    float getAngle() const { return mAngle; }
    float getScaleX() const { return mScaleX; }
    float getScaleY() const { return mScaleY; }
    float getColorR() const { return mColor[0]; }
    float getColorG() const { return mColor[1]; }
    float getColorB() const { return mColor[2]; }
    float getAlpha() const { return mColor[3]; }
    const float* getColor() const { return mColor; }
    uint32_t getColorARGB() const;
    SpriteShaderInfo* getShaderInfo() const { return mShaderInfo; }
    StaticBatchInfo* getSBatchEntry() const { return mSBatchEntry; }
    // The entity chain drawn where the sprite stands; null once that entity went, whoever removed it.
    Entity* getAttachedEntity() const;
    void setAttachedEntity(Entity* entity);
    bool isVisible() const { return !hasFlag(sfHidden); }
    bool needsSort() const { return mNeedsSort; }
    bool canStaticBatch() const;

    void setLayer(int32_t layer);
    // A null material is refused (the old one stays). With resize the sprite takes the material's frame size,
    // keeping its centre when it had a size.
    void setMaterial(Material* material, bool resize);
    void setMaterialByName(const char* name, bool resize);
    void setShaderInfo(SpriteShaderInfo* info);
    // The sprite's colour-matrix set-up, attached first when it has another kind; null when none can be made.
    SSISpriteColorMatrix* getColorMatrixShaderInfo();
    void setPosition(float x, float y);
    void setSize(float width, float height);
    void setScale(float x, float y);
    void setAngle(float angle);
    void setColorR(float value);
    void setColorG(float value);
    void setColorB(float value);
    void setAlpha(float value);
    // A negative alpha keeps the current one.
    void setColorRGBA(float r, float g, float b, float a);
    void setColorARGB(uint32_t argb);
    void setFlags(uint16_t bits);
    void addFlags(uint16_t bits);
    void clearFlags(uint16_t bits);
    void setFlag(uint16_t bits, bool on);
    void setVisible(bool visible);
    // Written by the renderer's visibility pass.
    void setOnScreen(bool on) { FlagSet::setFlag(sfOnScreen, on); }
    // What the sprite holds on the script memory account when a script made it.
    luaScriptMemory::Charge& scriptMemory() { return mScriptMemory; }

protected:
    // Over a material (plain and animated sprites) or without one (mesh sprites).
    Sprite(Material* material, int32_t layer);

private:
    void invalidate();
    // Marks the batch entry changed when the sprite is shown and a value moves by 0.001 or more.
    void invalidateOnChange(float before, float after);
    void link();
    void unlink();
    void insertAfter(Sprite* where);

    lifetime::TrackedRef<Entity> mAttachedEntity;
    Material* mMaterial = nullptr;
    int32_t mLayer = 0;
    float mX = 0.0f;
    float mY = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mAngle = 0.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    SpriteShaderInfo* mShaderInfo = nullptr;
    StaticBatchInfo* mSBatchEntry = nullptr;
    Sprite* mPrev = nullptr;
    Sprite* mNext = nullptr;
    bool mNeedsSort = true;
    bool mValid = false;
    luaScriptMemory::Charge mScriptMemory;
};

// The frame size of a material in pixels: its texture rectangle times the texture's size, truncated.
void materialFrameSize(const Material* material, float& width, float& height);
