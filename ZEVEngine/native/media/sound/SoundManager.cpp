/*
 * Owns the single sound manager, its list of playing sources and its cache of named sound buffers.
 * createSource finds a cached buffer or loads one, wraps it in a source and lists that source;
 * update then advances the sources and from time to time drops buffers nobody uses. Both lists are
 * guarded by mLock, which must be re-entrant, since methods holding it call others that take it
 * again. init comes before use, and shutdown destroys sources and buffers before the manager.
 */
#include "ZEVEngine/native/media/sound/SoundManager.h"

#include <cstring>

#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/media/sound/OpenAL/SoundManagerOpenAL.h"
#include "ZEVEngine/native/media/sound/SoundBuffer.h"
#include "ZEVEngine/native/media/sound/SoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundSource.h"
#include "ZEVEngine/native/tools/profiler.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

SoundManager* gInstance = nullptr;

}  // namespace

bool SoundManager::init(int32_t api) {
    if (gInstance) {
        ZEV_LOG_ERROR("Fail to initialize SoundManager instance, because there it's already exist!\n");
        return false;
    }
    if (api != 0) {
        ZEV_LOG_ERROR("Fail to initialize SoundManager instance, because API value is invalid: '%d'!\n", api);
        return false;
    }
    gInstance = new SoundManagerOpenAL();
    return gInstance->initManager();
}

void SoundManager::shutdown() {
    if (!gInstance) {
        ZEV_LOG_ERROR("Fail to deinitialize SoundManager instance, because there it's not exist!\n");
        return;
    }
    SoundManager* manager = gInstance;
    {
        // The inner scope releases the lock before the manager is deleted, because the destructor
        // destroys that lock.
        CriticalSectionLock lock(manager->mLock);
        // Each source takes itself out of the list.
        for (uint32_t guard = 0; !manager->mSources.empty() && guard < kMaxSources; ++guard)
            manager->mSources[0]->destroy();
        // Buffers go after the sources that were created on them.
        for (SoundBuffer* buffer : manager->mBuffers) buffer->destroy();
        manager->mBuffers.clear();
    }
    delete manager;
    gInstance = nullptr;
}

SoundManager* SoundManager::get() { return gInstance; }

// get() can return a manager whose device is not usable, so this tests both.
bool SoundManager::isValid() { return gInstance && gInstance->isDeviceValid(); }

SoundManager::SoundManager() {
    // The lock has to exist before the subscriptions, as onEvent takes it.
    mLock = createCriticalSection();
    event::subscribe(EVENT_APP_ACTIVATE, this);
    event::subscribe(EVENT_APP_DEACTIVATE, this);
}

SoundManager::~SoundManager() {
    // Subscriptions end before the lock is destroyed, since a later event would make onEvent use a
    // dead lock.
    event::unsubscribe(EVENT_APP_ACTIVATE, this);
    event::unsubscribe(EVENT_APP_DEACTIVATE, this);
    destroyCriticalSection(mLock);
    vary::removeFromQueue(this);
}

bool SoundManager::initManager() {
    const bool res = vary::addToQueue(this, app::kAppQueue);
    ZEV_ASSERT(res);
    return res;
}

bool SoundManager::update(float dt) {
    static ProfilerNode node("SoundManager::update");
    ProfilerSample timing(node);
    CriticalSectionLock lock(mLock);
    // A listener of event 70 may destroy the finished source: the last one moves into its place and is updated
    // on the next frame.
    for (uint32_t i = 0; i < mSources.size(); ++i) mSources[i]->update();
    mPurgeTimer -= dt;
    // releaseUnusedBuffers restarts the timer itself, so a purge started elsewhere also postpones
    // this one.
    if (mPurgeTimer <= 0.0f) releaseUnusedBuffers(false);
    return true;
}

void SoundManager::onEvent(unsigned char event, void*) {
    CriticalSectionLock lock(mLock);
    if (event == EVENT_APP_DEACTIVATE && mActive)
        setActive(false);
    else if (event == EVENT_APP_ACTIVATE && !mActive)
        setActive(true);
}

// Pauses what is playing on deactivation and resumes exactly those sources on activation. The flag
// tells them apart: with A playing and B already paused, only A is flagged, so only A starts again
// and B stays paused. While inactive, createSource returns null.
void SoundManager::setActive(bool active) {
    CriticalSectionLock lock(mLock);
    if (active == mActive) return;
    mActive = active;
    for (SoundSource* source : mSources) {
        if (active && source->hasFlag(SoundSource::sfPausedByDeactivation)) {
            source->setFlag(SoundSource::sfPausedByDeactivation, false);
            source->play();
        } else if (!active && source->getState() == SoundSource::ssPlaying) {
            source->setFlag(SoundSource::sfPausedByDeactivation, true);
            source->setPaused(true);
        }
    }
}

SoundSource* SoundManager::createSource(const char* name, const char* folder, bool play, bool stream) {
    CriticalSectionLock lock(mLock);
    if (!mActive) return nullptr;
    if (!name || !*name) {
        ZEV_LOG_ERROR("Couldn't create SoundSource, name is invalid!\n");
        return nullptr;
    }
    // Tested before loading, so no file is read for a source that could not be listed.
    if (!mSources.canAdd()) {
        ZEV_LOG_WARNING("Couldn't create SoundSource because limit was reached (%d)!\n", int(kMaxSources));
        return nullptr;
    }
    // A streamed sound skips the cache, because its loader hands out blocks in sequence and two
    // sources sharing it would take each other's data.
    SoundBuffer* buffer = stream ? nullptr : findBuffer(name);
    if (!buffer) {
        SoundLoader* loader = SoundLoader::load(name, folder, file::stData, stream);
        if (!loader) {
            ZEV_LOG_ERROR("Fail to load sound with name '%s'. Error is '%s'.\n", name, "null");
        } else if (loader->getError() != SoundLoader::eNoError) {
            ZEV_LOG_ERROR("Fail to load sound with name '%s'. Error is '%s'.\n", name,
                          SoundLoader::getErrorName(loader->getError()));
        } else {
            // The loader decides here, not the stream argument. A streaming buffer gets a
            // generated name so that findBuffer does not hand it out under the sound's name.
            const char* bufferName = loader->isStreaming() ? generateUniqueName("_stream_") : name;
            buffer = createBufferImpl(bufferName, loader, false);
        }
        // Drops the reference that load gave, on success and failure alike; a buffer that goes on
        // using the loader needs a reference of its own.
        if (loader) loader->release();
        if (!buffer) {
            ZEV_LOG_ERROR("Couldn't create SoundSource because couldn't create buffer with name '%s'!\n", name);
            return nullptr;
        }
    }
    SoundSource* source = newSource(buffer);
    if (!source) return nullptr;
    // Listed before play, so the source is already known to update and onSourceDestroyed when it
    // starts.
    mSources.add(source);
    source->setVolume(1.0f);
    if (play) source->play();
    return source;
}

bool SoundManager::createBuffer(const char* name, SoundLoader* loader, bool preloaded) {
    CriticalSectionLock lock(mLock);
    return createBufferImpl(name, loader, preloaded) != nullptr;
}

SoundBuffer* SoundManager::createBufferImpl(const char* name, SoundLoader* loader, bool preloaded) {
    if (!name || !*name || !loader) {
        ZEV_LOG_WARNING("Fail to preload SoundBuffer, because some params are invalid!\n");
        return nullptr;
    }
    if (loader->getError() != SoundLoader::eNoError) {
        ZEV_LOG_WARNING("Fail to preload SoundBuffer, sound loader error is '%s'!\n",
                        SoundLoader::getErrorName(loader->getError()));
        return nullptr;
    }
    if (!mBuffers.canAdd()) {
        // With a full list even preloaded buffers are given up, provided that nobody but the list
        // holds them.
        releaseUnusedBuffers(true);
        if (!mBuffers.canAdd()) {
            ZEV_LOG_WARNING("Couldn't create SoundBuffer because limit was reached (%d)!\n", int(kMaxBuffers));
            return nullptr;
        }
    }
    // Looked up after the purge above, which can shift the positions.
    const uint32_t where = lowerBound(name);
    if (where < mBuffers.size() && std::strcmp(mBuffers[where]->getName(), name) == 0) {
        mBuffers[where]->addRef();
        return mBuffers[where];
    }
    SoundBuffer* buffer = newBuffer(name, loader);
    if (!buffer) return nullptr;
    // Inserting at the lower bound keeps mBuffers sorted by name, which the binary search relies
    // on.
    mBuffers.insert(mBuffers.begin() + where, buffer);
    if (preloaded) buffer->setFlag(SoundBuffer::bfPreloaded);
    return buffer;
}

// Ends the preloaded state rather than deleting at once: a buffer still held by others stays until
// a later purge finds it unused. One that was not preloaded is left alone.
void SoundManager::removeBuffer(const char* name) {
    CriticalSectionLock lock(mLock);
    SoundBuffer* buffer = findBuffer(name);
    if (!buffer) {
        ZEV_LOG_ERROR("Fail to unload buffer with name '%s', it's not found!\n", name ? name : "");
        return;
    }
    if (!buffer->hasFlag(SoundBuffer::bfPreloaded)) return;
    buffer->setFlag(SoundBuffer::bfPreloaded, false);
    releaseUnusedBuffers(false);
}

// Binary search for the first buffer whose name is not below the given one, or the list size if
// there is none, so callers check the range before comparing. In a, c, e the name d moves low to 2
// after c, then high to 2 after e, and 2 is returned.
uint32_t SoundManager::lowerBound(const char* name) const {
    uint32_t low = 0;
    uint32_t high = mBuffers.size();
    while (low < high) {
        const uint32_t mid = (low + high) / 2;
        if (std::strcmp(mBuffers[mid]->getName(), name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// The returned pointer carries no new reference, so a caller that keeps it beyond the lock must
// add one before a purge can free it.
SoundBuffer* SoundManager::findBuffer(const char* name) {
    if (!name) return nullptr;
    CriticalSectionLock lock(mLock);
    const uint32_t where = lowerBound(name);
    if (where < mBuffers.size() && std::strcmp(mBuffers[where]->getName(), name) == 0) return mBuffers[where];
    return nullptr;
}

void SoundManager::releaseUnusedBuffers(bool force) {
    CriticalSectionLock lock(mLock);
    for (uint32_t i = 0; i < mBuffers.size();) {
        SoundBuffer* buffer = mBuffers[i];
        // A count of 1 means that only the list's own reference is left.
        if (buffer->getRefCount() == 1 && (force || !buffer->hasFlag(SoundBuffer::bfPreloaded))) {
            // Taken out before the release, so the list never holds a freed buffer. The next entry
            // moves into place i, which is why i does not advance here.
            mBuffers.removeAt(i);
            buffer->release();
        } else {
            ++i;
        }
    }
    mPurgeTimer = kPurgePeriod;
}

void SoundManager::onSourceDestroyed(SoundSource* source) {
    CriticalSectionLock lock(mLock);
    const int32_t index = mSources.indexOf(source);
    // Sources have no order to keep, so the fast removal will do here, unlike for the sorted
    // buffers.
    if (index >= 0) mSources.removeAtFast(static_cast<uint32_t>(index));
    // Frees the source's buffer right away if this was its last user; otherwise the timed purge in
    // update gets it later.
    releaseUnusedBuffers(false);
}
