/*
 * Opens the OpenAL device and context on top of the platform audio session and builds sources and
 * buffers inside memory pools. Start-up goes from session to device to context, and a failure is
 * noted so that a later setActive can try again if the device or context is lacking. Sources and
 * buffers come back through their own destroy(), which runs the destructor before it returns the
 * memory.
 */
#include "ZEVEngine/native/media/sound/OpenAL/SoundManagerOpenAL.h"

#include <AL/al.h>

#include <new>

#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/media/sound/OpenAL/SoundPlatformOpenAL.h"

bool checkError(const char* file, int line) {
    const ALenum error = alGetError();
    // An error met while the application is inactive is still cleared by the read above, but it
    // counts as none.
    if (error == AL_NO_ERROR || !app::isActive()) return true;
    ZEV_LOG_ERROR("Error has occurred: 0x%x, file: '%s' at line '%d'\n", error, file, line);
    return false;
}

SoundManagerOpenAL::SoundManagerOpenAL() {
    mSourcePool.create(kMaxSources);
    mBufferPool.create(kMaxBuffers);
}

SoundManagerOpenAL::~SoundManagerOpenAL() {
    if (mContext) {
        // The order matters: a context must not be current when it is destroyed, and a device
        // cannot be closed while it still has a context.
        if (alcGetCurrentContext() == mContext) alcMakeContextCurrent(nullptr);
        alcDestroyContext(mContext);
    }
    if (mDevice && !alcCloseDevice(mDevice)) {
        const ALCenum error = alcGetError(mDevice);
        ZEV_LOG_ERROR("Fail to close OpenAL device! Error is '%d'('0x%x')\n", error, error);
    }
    mContext = nullptr;
    mDevice = nullptr;
    mSourcePool.destroy();
    mBufferPool.destroy();
}

bool SoundManagerOpenAL::initImpl() {
    int32_t status = sound_platform::sessionInitialize();
    if (status != 0) {
        ZEV_LOG_ERROR("Couldn't initialize Audio Session with error: %d\n", status);
        return false;
    }
    status = sound_platform::sessionSetAmbientCategory();
    if (status != 0) {
        ZEV_LOG_ERROR("Couldn't set Audio Session property with error: %d\n", status);
        return false;
    }
    status = sound_platform::sessionSetActive(true);
    if (status != 0) {
        // Unpacks the status as four characters, lowest byte first: 0x64636261 is logged as
        // 'abcd'.
        const char code[5] = {char(status & 0xFF), char((status >> 8) & 0xFF), char((status >> 16) & 0xFF),
                              char((status >> 24) & 0xFF), 0};
        ZEV_LOG_ERROR("Couldn't set Audio Session active with error: '%s'\n", code);
        return false;
    }
    // A device or context made by an earlier attempt is kept, so a retry creates only what is
    // lacking.
    if (!mDevice) {
        mDevice = sound_platform::openDevice();
        if (!mDevice) {
            const ALCenum error = alcGetError(nullptr);
            ZEV_LOG_ERROR("Couldn't open OpenAL device! Error is '%d'('0x%x')\n", error, error);
            return false;
        }
    }
    if (!mContext) {
        mContext = alcCreateContext(mDevice, sound_platform::contextAttributes());
        if (!mContext) {
            const ALCenum error = alcGetError(mDevice);
            ZEV_LOG_ERROR("Couldn't create OpenAL context! Error is '%d'('0x%x')\n", error, error);
            return false;
        }
    }
    if (!alcMakeContextCurrent(mContext)) {
        const ALCenum error = alcGetError(mDevice);
        ZEV_LOG_ERROR("Couldn't make OpenAL context current! Error is '%d'('0x%x')\n", error, error);
        return false;
    }
    ZEV_AL_CHECK();
    return true;
}

bool SoundManagerOpenAL::initManager() {
    // A failed start does not end initialisation: the result is the base class's, and setActive
    // makes the second attempt.
    if (!initImpl()) mRetryInit = true;
    return SoundManager::initManager();
}

SoundSource* SoundManagerOpenAL::newSource(SoundBuffer* buffer) {
    // Without room in the pool the answer is null, which the caller has to handle.
    if (!mSourcePool.canObtain()) return nullptr;
    return new (mSourcePool.obtain()) SoundSourceOpenAL(buffer);
}

SoundBuffer* SoundManagerOpenAL::newBuffer(const char* name, SoundLoader* loader) {
    if (!mBufferPool.canObtain()) return nullptr;
    return new (mBufferPool.obtain()) SoundBufferOpenAL(name, loader);
}

// destroy() has already run the destructor when it calls this, so the pointer stands for memory to
// give back and no longer for a usable object. The same holds for releaseBuffer.
void SoundManagerOpenAL::releaseSource(SoundSourceOpenAL* source) { mSourcePool.remove(source); }

void SoundManagerOpenAL::releaseBuffer(SoundBufferOpenAL* buffer) { mBufferPool.remove(buffer); }

void SoundManagerOpenAL::setActive(bool active) {
    CriticalSectionLock lock(mLock);
    if (!isDeviceValid()) {
        if (active && mRetryInit) {
            // Cleared before the attempt, so a failed start is tried again only once.
            mRetryInit = false;
            initImpl();
        } else {
            ZEV_LOG_ERROR("Fail to activate Sound Manager, OpenAL Device not exists!\n");
        }
        return;
    }
    if (active) {
        sound_platform::sessionSetAmbientCategory();
        sound_platform::sessionSetActive(true);
        if (mContext) {
            alcMakeContextCurrent(mContext);
            alcProcessContext(mContext);
        }
        SoundManager::setActive(true);
    } else {
        // The base class is deactivated while the context is still current, and activated only
        // after it is current again, so OpenAL calls made on the way have a context to work on.
        SoundManager::setActive(false);
        sound_platform::sessionSetActive(false);
        alcMakeContextCurrent(nullptr);
        if (mContext) alcSuspendContext(mContext);
    }
}
