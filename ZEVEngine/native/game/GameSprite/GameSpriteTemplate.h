#pragma once

#include <cstdint>

#include "ZEVEngine/native/game/GameSprite/GameSprite.h"
#include "ZEVEngine/native/tools/pool.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/simple_string.h"

class Material;

// A named recipe for game sprites: materials or animation frame storages to pick from, the layer, the flags of
// the sprite and of the game sprite, the queue, a frame rate and prototype affectors. Templates live in a
// registry sorted by name; from the pool "game_sprite_template". Listed as an endable "game sprite template"
// until it is removed; the registry ends it as GameSpriteTemplate_remove does.
class GameSpriteTemplate : public lifetime::Registered {
public:
    static constexpr uint32_t kMaxTemplates = 64;
    static constexpr uint32_t kMaxEntries = 12;
    using Name = SimpleString<32>;

    virtual ~GameSpriteTemplate();

    // Run by GameSprite::init and GameSprite::shutdown.
    static void initRegistry();
    static void shutdownRegistry();

    // Null (logged) for an empty name, a full registry or a name already used.
    static GameSpriteTemplate* create(const char* name, int16_t layer, uint8_t gameSpriteFlags, int32_t queue);
    static GameSpriteTemplate* get(const char* name);
    static void remove(GameSpriteTemplate* tmpl);
    static void removeAll();
    static MemoryPool<GameSpriteTemplate>& pool();
    // The scripts' share of the pool: what they make comes from it (luaZevScriptMemory.h).
    static luaScriptMemory::PoolShare& scriptShare();
    // A game sprite made from the template (one random pick), or null.
    static GameSprite* obtain(GameSpriteTemplate* tmpl);

    bool addMaterial(Material* material);
    bool addAnimFrame(int32_t frameStorage);
    bool addAffector(GameSprite::Affector* affector);
    bool addAffectorFromWrapper(const GameSprite::AffectorWrapper* wrapper);

    const char* getName() const { return mName.c_str(); }
    void setAnimFrameRate(int32_t framesPerSecond) { mFrameRate = framesPerSecond; }
    void setSpriteFlags(uint16_t flags) { mSpriteFlags = flags; }
    void setQueue(int32_t queue) { mQueue = queue; }
    int16_t getLayer() const { return mLayer; }
    luaScriptMemory::Charge& scriptMemory() { return mScriptMemory; }

private:
    GameSpriteTemplate(const char* name, int16_t layer, uint8_t gameSpriteFlags, int32_t queue);
    // The sprite of one obtain: an animated sprite of a picked storage, else a plain sprite of a picked material.
    Sprite* makeSprite() const;

    Name mName;
    SimpleArray<Material*, kMaxEntries> mMaterials;
    SimpleArray<int32_t, kMaxEntries> mAnimFrames;
    int32_t mFrameRate = -1;
    int16_t mLayer = 0;
    uint8_t mGameSpriteFlags = 0;
    uint16_t mSpriteFlags = 0;
    int32_t mQueue = -1;
    SimpleArray<GameSprite::Affector*, kMaxEntries> mAffectors;
    luaScriptMemory::Charge mScriptMemory;
};
