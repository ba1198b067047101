#pragma once

#include <cstdint>

#include "ZEVEngine/native/graphics/2d/Sprite.h"

// A sprite that shows the frames of a frame storage one after another at a frame rate. Frame storages are
// shared lists of materials, found by index (0..2047). A sprite whose storage is removed has no frames from then
// on (it keeps showing its frame), whatever storage takes the index next. From the pool "anim_sprite".
class AnimSprite : public Sprite {
public:
    static constexpr uint32_t kPoolSize = 8192;
    static constexpr int32_t kMaxFrameStorages = 2048;
    static constexpr float kDefaultFrameRate = 32.0f;

    void destroy() override;
    ~AnimSprite() override;

    static void init();
    static void shutdown();

    // An animated sprite showing frame 0 of the storage; null for a free or unknown storage or a full pool.
    static AnimSprite* create(int32_t frameStorage, int32_t layer);
    static void remove(AnimSprite* sprite);
    static MemoryPool<AnimSprite>& pool();
    // The scripts' share of the pool: what they make comes from it (luaZevScriptMemory.h).
    static luaScriptMemory::PoolShare& scriptShare();
    static int32_t getNumLive();

    // Advances by dt seconds; false when a non-looping animation without stop-at-end has ended.
    bool update(float dt);
    void setFrame(int32_t index);
    // A negative rate counts as 0 (stopped).
    void setFrameRate(float framesPerSecond);
    float getFrameRate() const { return mFrameRate; }
    int32_t getCurFrame() const { return mCurFrame; }
    int32_t getNumFrames() const;
    void changeFrames(int32_t frameStorage, bool force);
    int32_t getFrameStorageId() const { return mFrameStorage; }
    bool isFinished() const;

    // The index of a new storage holding the materials in order (each referenced), or -1.
    static int32_t addFramesStorage(Material* const* materials, int32_t count);
    static void removeFramesStorage(int32_t index);
    static Material* getStorageFrame(int32_t storage, int32_t frame);

private:
    AnimSprite(Material* firstFrame, int32_t frameStorage, int32_t layer);
    // Shows frame i when it exists.
    void showFrame(int32_t index);

    int32_t mFrameStorage = -1;
    uint32_t mStorageGeneration = 0;  // of the storage when the sprite took it
    int16_t mCurFrame = 0;
    float mFrameTime = 0.0f;
    float mFrameRate = kDefaultFrameRate;
};
