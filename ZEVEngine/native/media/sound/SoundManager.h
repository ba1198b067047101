#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/tools/simple_array.h"

class SoundBuffer;
class SoundLoader;
class SoundSource;
struct CriticalSection;

// The one owner of the sound device and the registry of live sources and named buffers. Lives in update
// queue 0 and makes sources only while the application is active (events 1 and 2).
class SoundManager : public Vary, public event::Listener {
public:
    static constexpr uint32_t kMaxSources = 32;
    static constexpr uint32_t kMaxBuffers = 128;
    static constexpr float kPurgePeriod = 10.0f;

    // Back-end 0 is OpenAL; any other number, or a second call, is refused.
    static bool init(int32_t api);
    static void shutdown();
    static SoundManager* get();
    // An instance exists and its device works.
    static bool isValid();

    ~SoundManager() override;

    bool update(float dt) override;
    void onRemovedFromQueue() override {}
    virtual int32_t getAPI() const = 0;
    virtual bool initManager();
    virtual bool isDeviceValid() const = 0;
    void onEvent(unsigned char event, void* data) override;
    virtual SoundSource* newSource(SoundBuffer* buffer) = 0;
    virtual SoundBuffer* newBuffer(const char* name, SoundLoader* loader) = 0;
    virtual void setActive(bool active);

    // A source over the named sound with one reference for the caller, or null (inactive, limits, load failure).
    SoundSource* createSource(const char* name, const char* folder, bool play, bool stream);
    // A buffer of that name exists afterwards (found with one more reference, or made from the loader).
    bool createBuffer(const char* name, SoundLoader* loader, bool preloaded);
    SoundBuffer* createBufferImpl(const char* name, SoundLoader* loader, bool preloaded);
    // Clears the preloaded mark and drops the buffer when nobody uses it.
    void removeBuffer(const char* name);
    SoundBuffer* findBuffer(const char* name);
    // Destroys buffers only the list holds: those not preloaded, or all of them with force.
    void releaseUnusedBuffers(bool force);
    void onSourceDestroyed(SoundSource* source);

    bool isActive() const { return mActive; }
    uint32_t getNumSources() const { return mSources.size(); }
    uint32_t getNumBuffers() const { return mBuffers.size(); }
    SoundBuffer* getBuffer(uint32_t index) const { return mBuffers[index]; }

protected:
    SoundManager();

    CriticalSection* mLock = nullptr;
    bool mActive = false;
    SimpleArray<SoundSource*, kMaxSources> mSources;
    SimpleArray<SoundBuffer*, kMaxBuffers> mBuffers;
    float mPurgeTimer = 0.0f;

private:
    // Index of the first buffer whose name is not below `name`.
    uint32_t lowerBound(const char* name) const;
};
