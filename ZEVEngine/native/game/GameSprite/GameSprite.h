#pragma once

#include <cstddef>
#include <cstdint>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/tools/RefCount.h"
#include "ZEVEngine/native/tools/flag_set.h"
#include "ZEVEngine/native/tools/pool.h"
#include "ZEVEngine/native/tools/simple_array.h"



enum GameSpriteFlag : uint8_t {
    gsOwnsSprite = 0x01,
    gsHideSpriteAtEnd = 0x02,
    gsAnimSprite = 0x04,
    gsPaused = 0x08,
    gsWaitAnimFinish = 0x10,
};

// A sprite brought to life for a while: it sits in an update queue, advances its sprite's animation, runs up to
// 12 affectors and ends by itself when nothing is left to do, telling its listener. From the pool "game_sprite".
// Listed as an endable "game sprite" until it is removed or freed; the registry ends it as GameSprite_remove does.
class GameSprite : public Vary, public FlagSet<uint8_t, uint8_t>, public lifetime::Registered {
public:
    static constexpr uint32_t kPoolSize = 2048;
    static constexpr uint32_t kMaxAffectors = 12;

    // One step of an effect (move, fade, tint...); made with one reference, returned to its pool by the last
    // release.
    class Affector : public RefCount {
    public:
        // True while it wants to run on.
        virtual bool update(GameSprite* gameSprite, float dt) = 0;
        // A new affector with one reference and this one's parameters and state.
        virtual Affector* clone() const = 0;
        // Bytes the affector object takes (a concrete class gives its own size).
        virtual size_t memoryBytes() const { return sizeof(Affector); }
        // What the affector holds on the script memory account when a script made it.
        luaScriptMemory::Charge& scriptMemory() { return mScriptMemory; }

    private:
        luaScriptMemory::Charge mScriptMemory;
    };

    class Listener {
    public:
        // The game sprite ended by itself.
        virtual void onGameSpriteFinish(GameSprite* gameSprite) = 0;

    protected:
        ~Listener() = default;
    };

    // The script payload holding one affector (a reference of its own).
    class AffectorWrapper {
    public:
        AffectorWrapper() = default;
        explicit AffectorWrapper(Affector* affector);
        AffectorWrapper(const AffectorWrapper& other);
        AffectorWrapper& operator=(const AffectorWrapper& other);
        ~AffectorWrapper();
        Affector* get() const { return mAffector; }

    private:
        Affector* mAffector = nullptr;
    };

    // The queue (queue index of game effects) used when none is given; makes the pool and the template registry.
    static void init(int32_t defaultQueue);
    // Removes every template, then frees the pool.
    static void shutdown();
    // A queued game sprite over the sprite, or null (a full pool, no sprite, a plain sprite under gsAnimSprite,
    // a missing or full queue); an owned sprite is destroyed on failure. queue < 0: the default queue.
    static GameSprite* create(Sprite* sprite, uint8_t flags, Listener* listener, int32_t queue);
    // Ends it at once without telling the listener; clears the pointer.
    static void destroy(GameSprite*& gameSprite);
    // Ends it softly: affectors released, its sprite destroyed (owned) or hidden; its next update ends it.
    static void remove(GameSprite* gameSprite);
    static MemoryPool<GameSprite>& pool();
    // The scripts' share of the pool: what they make comes from it (luaZevScriptMemory.h).
    static luaScriptMemory::PoolShare& scriptShare();

    bool update(float dt) override;
    void onRemovedFromQueue() override;
    ~GameSprite() override;

    // Moves the sprite by the change of position and stores it.
    void setPosition(float x, float y);
    const Vec2& getPosition() const { return mPosition; }
    // The sprite, or null once it ended: a script may destroy it while the game sprite runs on.
    Sprite* getSprite() const { return mSprite.get(); }
    float getElapsedTime() const { return mElapsedTime; }
    bool isValid() const { return mGameSpriteIsValid; }
    uint32_t getNumAffectors() const { return mAffectors.size(); }
    Listener* getListener() const { return mListener; }
    void setListener(Listener* listener) { mListener = listener; }

    // Runs the affector once with dt 0 and keeps it (with a reference of its own) when it wants to go on.
    bool addAffector(Affector* affector);
    bool addAffectorFromWrapper(const AffectorWrapper* wrapper);
    // Releases every affector, last first.
    void clearAffectors();

private:
    GameSprite(Sprite* sprite, Listener* listener);
    void endSoftly();
    // Destroys an owned sprite or hides one under gsHideSpriteAtEnd, and forgets it.
    void letGoOfSprite();

    // The sprite is held by tracked reference, so a sprite destroyed by someone else is never mistaken for the
    // one that takes its slot next.
    lifetime::TrackedRef<Sprite> mSprite;
    Vec2 mPosition{0.0f, 0.0f};
    float mElapsedTime = 0.0f;
    SimpleArray<Affector*, kMaxAffectors> mAffectors;
    Listener* mListener = nullptr;
    bool mGameSpriteIsValid = true;
    luaScriptMemory::Charge mScriptMemory;

public:
    // What the game sprite holds on the script memory account when a script made it.
    luaScriptMemory::Charge& scriptMemory() { return mScriptMemory; }
};
