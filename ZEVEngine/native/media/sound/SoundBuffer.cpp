/*
 * Names a sound and, for a stream, holds a counted reference to its loader, to which the end test
 * and rewind are passed on.
 */
#include "ZEVEngine/native/media/sound/SoundBuffer.h"

#include "ZEVEngine/native/media/sound/SoundLoader.h"

SoundBuffer::SoundBuffer(const char* name, SoundLoader* loader) : mName(name) {
    // A whole-file loader is not kept, so a null mStreamingLoader also marks the sound as not
    // streamed.
    if (loader && loader->isStreaming()) {
        loader->addRef();
        mStreamingLoader = loader;
    }
}

SoundBuffer::~SoundBuffer() {
    if (mStreamingLoader) mStreamingLoader->release();
}

bool SoundBuffer::isStreamEnd() const { return mStreamingLoader && mStreamingLoader->isStreamEnd(); }

void SoundBuffer::rewind() {
    if (mStreamingLoader) mStreamingLoader->rewind();
}
