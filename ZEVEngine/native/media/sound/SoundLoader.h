#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/tools/RefCount.h"
#include "ZEVEngine/native/tools/simple_array.h"

// Sound loaders: sound files turned into 8- or 16-bit PCM samples, whole or a block at a time through a ring of
// four data blocks. Releasing the last reference resets a loader and puts it on the free list (at most 8).
class SoundLoader : public RefCount {
public:
    enum Type { ltWAV = 0, ltPCM = 1, ltOther = 2, numTypes };

    enum Error {
        eNoError = 0,
        eFileNotFound = 1,
        eFileOpenError = 2,
        eInvalidFormat = 3,
        eInvalidData = 4,
        eNotEnoughMemory = 5,
        eReadError = 6,
        eUnknown = 7,
        numErrors
    };

    static constexpr uint32_t kNumBlocks = 4;
    static constexpr uint32_t kMaxFreeLoaders = 8;

    // Creates the loader lock and the IMA ADPCM tables.
    static void init();
    // Deletes every free loader and the lock.
    static void shutdown();

    // A loader of the type with one reference: a recycled one when free, else a new one; null for ltOther.
    static SoundLoader* createLoader(uint32_t type);
    // Folder, "/" when needed, the name and ".wav" when the name has no dot; then loadFile.
    static SoundLoader* load(const char* name, const char* folder, file::StorageType storage, bool stream);
    // A loader (carrying its error) for a ".wav" path, or null for another extension.
    static SoundLoader* loadFile(const char* path, file::StorageType storage, bool stream);
    static const char* getErrorName(uint32_t error);

    void destroy() override;
    virtual void rewind();
    virtual uint32_t getStreamChunkSize() const { return 32768; }
    virtual uint32_t getType() const { return ltOther; }
    ~SoundLoader() override;

    uint32_t getError() const { return mError; }
    bool isHeaderValid() const { return mHeaderValid; }
    uint32_t getChannels() const { return mChannels; }
    uint32_t getBitsPerSample() const { return mBitsPerSample; }
    uint32_t getSampleRate() const { return mSampleRate; }
    uint32_t getAudioFormat() const { return mAudioFormat; }
    uint32_t getDataOffset() const { return mDataOffset; }
    uint32_t getDataSize() const { return mDataSize; }
    const uint8_t* getCurrentData() const { return mCurrentData; }
    uint32_t getCurrentSize() const { return mCurrentSize; }
    bool isStreaming() const { return mStreaming; }

    // Whole-file set-up over a zev_malloc file buffer the loader takes on success.
    bool setData(uint8_t* data, uint32_t size);
    // Stream set-up over an open file stream of `fileSize` bytes; the loader closes it.
    bool openStream(int32_t handle, uint32_t fileSize);
    // Hands the next decoded block out as the current data; false when the stream has nothing more.
    bool nextBlock();
    bool isStreamEnd() const;

protected:
    SoundLoader() = default;

    virtual bool parseHeader(const uint8_t* data, uint32_t size);
    // Decodes raw bytes into target (room bytes); reports the raw bytes used. Without a target only the use is
    // reported. `final` says that no raw data follows these bytes.
    virtual uint32_t decode(const uint8_t* source, uint32_t sourceSize, uint8_t* target, uint32_t room,
                            uint32_t* consumed, bool final);
    // Bytes that decoding `rawBytes` produces at most; 0 when the data is used as it is.
    virtual uint32_t getDecodedSize(uint32_t rawBytes) const;
    // Clears the loader's own fields before it is recycled.
    virtual void resetFormat() {}

    // Plain copy of min(source, room) bytes.
    static uint32_t copyDecode(const uint8_t* source, uint32_t sourceSize, uint8_t* target, uint32_t room,
                               uint32_t* consumed);

    // Header fields, cleared together.
    bool mHeaderValid = false;
    uint32_t mChannels = 0;
    uint32_t mBitsPerSample = 0;
    uint32_t mSampleRate = 0;
    uint32_t mAudioFormat = 0;
    uint32_t mDataOffset = 0;
    uint32_t mDataSize = 0;
    // Size of the whole file the header describes (the data chunk is clamped to it).
    uint32_t mFileSize = 0;
    // The data size a header claims beyond what its file holds; 0 for a whole file.
    uint32_t mClaimedDataSize = 0;

    uint32_t mError = eNoError;

private:
    // Logs a file whose header claims more data than it holds.
    void reportCut(const char* path) const;

    struct Block {
        uint8_t* data = nullptr;
        uint32_t size = 0;
    };

    void reset();
    void recycle();
    bool allocStreamBlocks();
    // Decodes the raw bytes waiting in the read buffer into the ring; answers the bytes produced.
    uint32_t decodeStreamData(uint32_t available, bool final);
    uint32_t getDataEnd() const { return mDataOffset + mDataSize; }
    int32_t getStreamPosition() const;
    void freeBlocks();

    SimpleArray<uint8_t*, kNumBlocks> mFreeBlocks;
    SimpleArray<Block, kNumBlocks> mFilledBlocks;
    uint32_t mBlockCapacity = 0;
    bool mOwnsData = false;
    const uint8_t* mCurrentData = nullptr;
    uint32_t mCurrentSize = 0;
    bool mStreaming = false;
    int32_t mStream = 0;
    uint8_t* mReadBuffer = nullptr;
    uint32_t mReadBufferSize = 0;
    uint32_t mPending = 0;
    bool mFree = false;
};
