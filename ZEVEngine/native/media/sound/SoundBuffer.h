#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/RefCount.h"
#include "ZEVEngine/native/tools/flag_set.h"
#include "ZEVEngine/native/tools/simple_string.h"

class SoundLoader;

// A named piece of sound data handed to the back-end; a streaming buffer keeps its loader.
class SoundBuffer : public RefCount, public FlagSet<unsigned char, unsigned char> {
public:
    enum Flags : unsigned char { bfPreloaded = 1 << 0 };

    // Keeps a reference to the loader only when it streams.
    SoundBuffer(const char* name, SoundLoader* loader);
    ~SoundBuffer() override;

    virtual float getDuration() { return 0.0f; }

    const char* getName() const { return mName.c_str(); }
    SoundLoader* getStreamingLoader() const { return mStreamingLoader; }
    bool isStreamEnd() const;
    void rewind();

private:
    SoundLoader* mStreamingLoader = nullptr;
    SimpleString<64> mName;
};
