#pragma once

#include <AL/alc.h>

#include "ZEVEngine/native/media/sound/OpenAL/SoundBufferOpenAL.h"
#include "ZEVEngine/native/media/sound/OpenAL/SoundSourceOpenAL.h"
#include "ZEVEngine/native/media/sound/SoundManager.h"
#include "ZEVEngine/native/tools/pool.h"

// Reads and clears alGetError; logs an error with the caller's file and line while the application is active.
bool checkError(const char* file, int line);
#define ZEV_AL_CHECK() checkError(__FILE__, __LINE__)

// The OpenAL sound manager: the device, its context and the pools of sources and buffers.
class SoundManagerOpenAL : public SoundManager {
public:
    SoundManagerOpenAL();
    ~SoundManagerOpenAL() override;

    int32_t getAPI() const override { return 0; }
    bool initManager() override;
    bool isDeviceValid() const override { return mDevice && mContext; }
    SoundSource* newSource(SoundBuffer* buffer) override;
    SoundBuffer* newBuffer(const char* name, SoundLoader* loader) override;
    void setActive(bool active) override;

    void releaseSource(SoundSourceOpenAL* source);
    void releaseBuffer(SoundBufferOpenAL* buffer);

private:
    bool initImpl();

    ALCdevice* mDevice = nullptr;
    ALCcontext* mContext = nullptr;
    bool mRetryInit = false;
    MemoryPool<SoundSourceOpenAL> mSourcePool{"sound_source"};
    MemoryPool<SoundBufferOpenAL> mBufferPool{"sound_buffer"};
};
