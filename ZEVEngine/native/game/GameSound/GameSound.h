#pragma once

#include <cstddef>
#include <cstdint>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/tools/RefCount.h"
#include "ZEVEngine/native/tools/flag_set.h"
#include "ZEVEngine/native/tools/simple_array.h"

class GameSoundGroup;

// A sound game code and scripts play: made from a template by name, optionally placed on the map, changed over
// time by affectors, limited and attenuated by its group. Playing sounds sit in the active list (at most 128),
// which holds a reference to each; a sound that ends leaves it and EVENT_GAME_SOUND_FINISHED is posted.
class GameSound : public RefCount, public FlagSet<unsigned char, unsigned char>, public lifetime::LiveObject {
public:
    enum State : int32_t { gsPlaying = 1, gsPaused = 2, gsStopped = 3, gsInitial = 4 };
    enum Flags : unsigned char {
        gfLoop = 1 << 0,
        gfPosition = 1 << 1,
        gfVolumeDirty = 1 << 2,
        gfListed = 1 << 3,
        gfSpeedDirty = 1 << 4,
        gfStopWithAffectors = 1 << 5,
    };
    static constexpr uint32_t kMaxActive = 128;
    static constexpr uint32_t kMaxAffectors = 4;

    // Changes a sound over time through setVolume and setSpeed; the battle code makes the kinds.
    class Affector : public RefCount {
    public:
        // False once it has finished.
        virtual bool update(GameSound* sound, float dt) = 0;
        virtual Affector* clone() const = 0;
        // Bytes the affector object takes (a concrete class gives its own size).
        virtual size_t memoryBytes() const { return sizeof(Affector); }
        // What the affector holds on the script memory account when a script made it.
        luaScriptMemory::Charge& scriptMemory() { return mScriptMemory; }

    private:
        luaScriptMemory::Charge mScriptMemory;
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

    virtual float getDuration() = 0;
    // Each answers whether the value changed.
    virtual bool setVolume(float volume);
    virtual bool setSpeed(float speed);
    virtual bool setLoop(bool loop);
    virtual bool setPosition(const Vec2& position);
    ~GameSound() override;
    // False when the sound has ended and is to leave the active list.
    virtual bool update(float dt);

    // Entering gsPlaying joins the active list; false when the state does not change or the list is full.
    bool setState(int32_t state);
    bool play() { return setState(gsPlaying); }
    bool setPaused(bool paused) { return setState(paused ? gsPaused : gsPlaying); }
    bool stop();
    void setGroup(GameSoundGroup* group);
    GameSoundGroup* getGroup() const { return mGroup; }
    // The volume with the group's distance factor, handed to the sound.
    void updateVolume();
    void setStopWithAffectors(bool stop) { setFlag(gfStopWithAffectors, stop); }
    bool addAffector(Affector* affector);
    bool addAffectorFromWrapper(const AffectorWrapper* wrapper);

    int32_t getState() const { return mState; }
    bool isPlaying() const { return mState == gsPlaying; }
    bool isLoop() const { return hasFlag(gfLoop); }
    float getVolume() const { return mVolume; }
    float getSpeed() const { return mSpeed; }
    const Vec2& getPosition() const { return mPosition; }
    uint32_t getNumAffectors() const { return mAffectors.size(); }

    // Registers the update of the active list on queue 0 and the template types "single", "sequence", "random".
    static void init();
    // Destroys the active sounds, then every other sound still made (the scripts' own), the groups and the
    // templates.
    static void shutdown();
    // A new sound of the template with one reference for the caller; null for no template, mute or a refusal.
    // Listed as an endable "sound" (ended as remove does) until it goes.
    static GameSound* create(const char* templateName, const Vec2* position);
    // Makes, plays and lets go of a sound; the active list keeps it until it ends.
    static bool playByName(const char* templateName, const Vec2* position);
    // Destroys the sound at once whatever holds it; no finish event. The sound stands (null does nothing): a
    // holder that may outlive it keeps a lifetime::TrackedRef and hands over what that resolves to.
    static void remove(GameSound* sound);
    // Empties the active list and destroys every sound that was in it.
    static void removeAll();
    static void mute();
    static void unmute();
    static bool isMute();
    // Groups first, then templates; either element may be missing.
    static bool loadAll(plist::Elem templates, plist::Elem groups);
    static void updateAll(float dt);
    static uint32_t getNumActive();
    // The scripts' share of the active list: the sounds they make come from it (luaZevScriptMemory.h).
    static luaScriptMemory::PoolShare& scriptShare();

    // What the sound holds on the script memory account when a script made it.
    luaScriptMemory::Charge& scriptMemory() { return mScriptMemory; }
    // Bytes the sound itself takes, with the sounds it owns (what its template shares is not counted).
    virtual size_t memoryBytes() const = 0;

protected:
    GameSound();
    virtual void onStateChanged(int32_t state) = 0;
    virtual void applyVolume(float volume) = 0;
    virtual void applySpeed(float speed) = 0;

    int32_t mState = gsInitial;
    float mVolume = 1.0f;
    float mSpeed = 1.0f;
    Vec2 mPosition{0.0f, 0.0f};
    SimpleArray<Affector*, kMaxAffectors> mAffectors;
    GameSoundGroup* mGroup = nullptr;
    luaScriptMemory::Charge mScriptMemory;
};
