/*
 * Turns sound files into blocks of sample data, read whole or in chunks as a stream, and reuses
 * loader objects through a free list. load builds the path; loadFile chooses the loader and calls
 * setData or openStream, which rely on a subclass to parse the header and decode. In a stream,
 * blocks circulate between a free and a filled list: nextBlock gives back the used one, reads a
 * chunk and has decodeStreamData decode it into another. init must run first, as it creates the
 * lock and the ADPCM tables.
 */
#include "ZEVEngine/native/media/sound/SoundLoader.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/media/sound/SoundLoaders/PCMSoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundLoaders/WAVSoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundLoaders/codecs/ImaAdpcmDecoder.h"
#include "ZEVEngine/native/tools/simple_string.h"

namespace {

CriticalSection* gLock = nullptr;
SimpleArray<SoundLoader*, SoundLoader::kMaxFreeLoaders> gFreeLoaders;
const char* const kDefaultExtension = ".wav";

const char* const kErrorNames[SoundLoader::numErrors] = {
    "OK", "File not found", "Error while opening file", "File has invalid format", "Invalid file data",
    "Not enough memory", "File read error", "Unknown"};

}  // namespace

void SoundLoader::init() {
    if (!gLock) gLock = createCriticalSection();
    ImaAdpcmDecoder::initTables();
}

void SoundLoader::shutdown() {
    {
        CriticalSectionLock lock(gLock);
        for (SoundLoader* loader : gFreeLoaders) delete loader;
        gFreeLoaders.clear();
    }
    destroyCriticalSection(gLock);
    gLock = nullptr;
}

SoundLoader* SoundLoader::createLoader(uint32_t type) {
    ZEV_ASSERT(type < numTypes);
    if (type >= numTypes) return nullptr;
    {
        CriticalSectionLock lock(gLock);
        for (uint32_t i = 0; i < gFreeLoaders.size(); ++i) {
            SoundLoader* loader = gFreeLoaders[i];
            if (loader->getType() != type) continue;
            // destroy() has reset the loader before listing it, so only the free mark and the
            // reference count need setting up. The search ends here, so a change of order in the
            // list does no harm.
            gFreeLoaders.removeAtFast(i);
            loader->mFree = false;
            loader->mRefCount = 1;
            return loader;
        }
    }
    switch (type) {
        case ltPCM: return new PCMSoundLoader();
        case ltWAV: return new WAVSoundLoader();
        default:
            ZEV_LOG_ERROR("Couldn't create loader, unknown type ('%d')!\n", static_cast<int>(type));
            return nullptr;
    }
}

SoundLoader* SoundLoader::load(const char* name, const char* folder, file::StorageType storage, bool stream) {
    SimpleString<256> path;
    if (folder && *folder) {
        path.appendFormat("%s", folder);
        if (folder[std::strlen(folder) - 1] != '/') path.appendFormat("/");
    }
    path.appendFormat("%s", name ? name : "");
    // The extension is added only when the name has no dot at all: "step" in folder "snd" gives
    // "snd/step.wav", while "step.v2" stays as it is.
    if (!name || !std::strchr(name, '.')) path.appendFormat("%s", kDefaultExtension);
    return loadFile(path.c_str(), storage, stream);
}

SoundLoader* SoundLoader::loadFile(const char* path, file::StorageType storage, bool stream) {
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    SoundLoader* loader = createLoader(dot && std::strcmp(dot, kDefaultExtension) == 0 ? ltWAV : ltOther);
    if (!loader) return nullptr;
    if (!file::isExists(storage, path)) {
        // A failure after this point is reported through the error of a returned loader; null
        // means that no loader could be made at all.
        loader->mError = eFileNotFound;
        return loader;
    }
    const int32_t fileSize = file::getFileSize(storage, path);
    // A file no larger than one chunk is read whole even when a stream was asked for, and so is
    // one for which streamOpen answers 0.
    if (stream && fileSize > 0 && loader->getStreamChunkSize() < static_cast<uint32_t>(fileSize)) {
        int32_t streamSize = 0;
        const int32_t handle = file::streamOpen(storage, path, &streamSize);
        if (handle != 0) {
            if (loader->openStream(handle, static_cast<uint32_t>(std::max(streamSize, 0)))) loader->reportCut(path);
            return loader;
        }
    }
    uint32_t size = 0;
    char* data = file::readData(storage, path, &size);
    if (data && size > 0) {
        // setData takes over the file buffer only when it succeeds; otherwise the buffer is still
        // owned here and has to be freed.
        if (!loader->setData(reinterpret_cast<uint8_t*>(data), size))
            zev_free(data);
        else
            loader->reportCut(path);
        return loader;
    }
    zev_free(data);
    loader->mError = eFileOpenError;
    return loader;
}

void SoundLoader::reportCut(const char* path) const {
    if (mClaimedDataSize > mDataSize) {
        ZEV_LOG_WARNING("Sound '%s' is cut short: its data claims %u bytes and the file holds %u; those are played\n",
                        path, mClaimedDataSize, mDataSize);
    }
}

const char* SoundLoader::getErrorName(uint32_t error) {
    return error < numErrors ? kErrorNames[error] : "Unknown error code!";
}

SoundLoader::~SoundLoader() {
    freeBlocks();
    if (mStream) file::streamClose(mStream);
    zev_free(mReadBuffer);
}

// The object is not deleted: its buffers and stream are dropped, and it waits in the free list for
// createLoader.
void SoundLoader::destroy() {
    resetFormat();
    reset();
    recycle();
}

void SoundLoader::freeBlocks() {
    // mCurrentData points into one of these blocks and must not be used once they are freed.
    if (mOwnsData) {
        for (const Block& block : mFilledBlocks) zev_free(block.data);
        for (uint8_t* block : mFreeBlocks) zev_free(block);
    }
    mFilledBlocks.clear();
    mFreeBlocks.clear();
    mOwnsData = false;
}

void SoundLoader::reset() {
    CriticalSectionLock lock(gLock);
    mError = eNoError;
    mCurrentData = nullptr;
    mCurrentSize = 0;
    freeBlocks();
    mBlockCapacity = 0;
    if (mStream) file::streamClose(mStream);
    mStream = 0;
    mStreaming = false;
    zev_free(mReadBuffer);
    mReadBuffer = nullptr;
    mReadBufferSize = 0;
    mPending = 0;
    mHeaderValid = false;
    mChannels = mBitsPerSample = mSampleRate = mAudioFormat = mDataOffset = mDataSize = mFileSize = 0;
    mClaimedDataSize = 0;
}

void SoundLoader::recycle() {
    CriticalSectionLock lock(gLock);
    ZEV_ASSERT(!mFree);
    if (mFree) return;
    // A full list deletes its first loader to make room, so the number of idle loaders stays
    // bounded.
    if (!gFreeLoaders.canAdd()) {
        delete gFreeLoaders[0];
        gFreeLoaders.removeAt(0);
    }
    mFree = true;
    gFreeLoaders.add(this);
}

// Failing here makes setData and openStream stop before they reach decode, so a format works only
// through a subclass that overrides this.
bool SoundLoader::parseHeader(const uint8_t*, uint32_t) { return false; }

uint32_t SoundLoader::decode(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t* consumed, bool) {
    if (consumed) *consumed = 0;
    return UINT32_MAX;
}

// 0 means that the data needs no decoding: setData then keeps the file buffer itself, and stream
// blocks take the size of the read buffer.
uint32_t SoundLoader::getDecodedSize(uint32_t) const { return 0; }

// Stands in for a decoder when samples are used as they are. With a null target it only reports
// the size needed; otherwise it copies what fits, so 1000 bytes with room for 600 consume 600 and
// leave 400 to the caller.
uint32_t SoundLoader::copyDecode(const uint8_t* source, uint32_t sourceSize, uint8_t* target, uint32_t room,
                                 uint32_t* consumed) {
    if (!target) {
        *consumed = sourceSize;
        return sourceSize;
    }
    const uint32_t count = std::min(sourceSize, room);
    if (count) std::memcpy(target, source, count);
    *consumed = count;
    return count;
}

bool SoundLoader::setData(uint8_t* data, uint32_t size) {
    CriticalSectionLock lock(gLock);
    mFileSize = size;
    if (!parseHeader(data, size)) return false;
    if (!mHeaderValid) {
        mError = eUnknown;
        return false;
    }
    const uint32_t decodedSize = getDecodedSize(mDataSize);
    // Decoded samples get a block of their own. Without decoding the file buffer becomes the
    // block, and the current data starts mDataOffset bytes into it, past the header.
    if (decodedSize > 0) {
        auto* block = static_cast<uint8_t*>(zev_malloc(decodedSize));
        if (!block) {
            mError = eNotEnoughMemory;
            return false;
        }
        mOwnsData = true;
        mBlockCapacity = decodedSize;
        uint32_t consumed = 0;
        const uint32_t produced = decode(data + mDataOffset, mDataSize, block, decodedSize, &consumed, true);
        mFilledBlocks.add({block, produced});
        mCurrentData = block;
        mCurrentSize = produced;
    } else {
        mOwnsData = true;
        mBlockCapacity = size;
        mFilledBlocks.add({data, size});
        mCurrentData = data + mDataOffset;
        mCurrentSize = mDataSize;
    }
    // A decoded block that came out empty stays in the list, where freeBlocks releases it later.
    if (!mCurrentData || mCurrentSize == 0) {
        // The file buffer stays the caller's to free.
        if (mFilledBlocks[0].data == data) mFilledBlocks.clear();
        mCurrentData = nullptr;
        mCurrentSize = 0;
        mError = eUnknown;
        return false;
    }
    // After decoding the file buffer is no longer needed; without decoding it is the block being
    // played and must stay.
    if (mFilledBlocks[0].data != data) zev_free(data);
    return true;
}

bool SoundLoader::openStream(int32_t handle, uint32_t fileSize) {
    if (handle == 0) {
        mError = eUnknown;
        return false;
    }
    mStreaming = true;
    // Taken over before the steps that can fail, so reset or the destructor closes the stream even
    // after an error.
    mStream = handle;
    mFileSize = fileSize;
    mReadBufferSize = getStreamChunkSize();
    mReadBuffer = static_cast<uint8_t*>(zev_malloc(mReadBufferSize));
    if (!mReadBuffer) {
        mError = eNotEnoughMemory;
        return false;
    }
    // This first chunk serves only to parse the header, so parseHeader has to manage with what it
    // holds. The rewind below moves to mDataOffset, and samples already in the chunk are read
    // again.
    const int32_t got = file::streamRead(mStream, mReadBuffer, static_cast<int32_t>(mReadBufferSize));
    if (got < 1) {
        mError = eReadError;
        return false;
    }
    if (!parseHeader(mReadBuffer, static_cast<uint32_t>(got)) || !allocStreamBlocks()) return false;
    rewind();
    return true;
}

bool SoundLoader::allocStreamBlocks() {
    if (!mHeaderValid || !mFreeBlocks.empty()) {
        mError = eUnknown;
        return false;
    }
    mOwnsData = true;
    const uint32_t decodedSize = getDecodedSize(mReadBufferSize);
    // A block has room for what one full read buffer decodes to, or for its raw bytes when nothing
    // is decoded.
    mBlockCapacity = decodedSize ? decodedSize : mReadBufferSize;
    for (uint32_t i = 0; i < kNumBlocks; ++i) {
        auto* block = static_cast<uint8_t*>(zev_malloc(mBlockCapacity));
        if (!block) {
            mError = eNotEnoughMemory;
            return false;
        }
        mFreeBlocks.add(block);
    }
    return true;
}

// Filled blocks go back to the free list and undecoded input is dropped, so that nothing from the
// old position is played after the jump. A whole-file loader keeps its data.
void SoundLoader::rewind() {
    if (!mStreaming) return;
    mCurrentData = nullptr;
    mCurrentSize = 0;
    mPending = 0;
    for (const Block& block : mFilledBlocks) mFreeBlocks.add(block.data);
    mFilledBlocks.clear();
    file::streamSetPosition(mStream, static_cast<int32_t>(mDataOffset));
}

int32_t SoundLoader::getStreamPosition() const {
    int32_t size = 0;
    return file::streamGetPosition(mStream, &size);
}

// Gives back the block handed out last, tops up the filled ones from the file and makes the first
// of them current. The earlier current data may be overwritten by this, so it has to be used or
// copied before the call.
bool SoundLoader::nextBlock() {
    if (mCurrentData && !mFilledBlocks.empty()) {
        mFreeBlocks.add(mFilledBlocks[0].data);
        mFilledBlocks.removeAt(0);
    }
    mCurrentData = nullptr;
    mCurrentSize = 0;
    if (mStreaming && mHeaderValid && mReadBuffer) {
        const uint32_t reads = kNumBlocks - mFilledBlocks.size();
        for (uint32_t i = 0; i < reads; ++i) {
            const int32_t position = getStreamPosition();
            // Reading ends at getDataEnd() and not at the end of the file, so bytes stored after
            // the samples are not played.
            const uint32_t left =
                position >= 0 && static_cast<uint32_t>(position) < getDataEnd() ? getDataEnd() - position : 0;
            // New bytes go behind those the decoder left over: a 4096-byte buffer with 100 pending
            // has room for 3996.
            const uint32_t wanted = std::min(left, mReadBufferSize - mPending);
            int32_t got = 0;
            if (wanted > 0) got = std::max(file::streamRead(mStream, mReadBuffer + mPending, int32_t(wanted)), 0);
            const uint32_t available = mPending + static_cast<uint32_t>(got);
            if (available == 0) break;
            // A short read means the file ended early: what is left is the tail.
            const bool final = static_cast<uint32_t>(got) == left || static_cast<uint32_t>(got) < wanted;
            const uint32_t produced = decodeStreamData(available, final);
            // No output and no new input: another round would meet the same bytes and change
            // nothing.
            if (produced == 0 && got == 0) break;
        }
    }
    if (mFilledBlocks.empty()) return false;
    mCurrentData = mFilledBlocks[0].data;
    mCurrentSize = mFilledBlocks[0].size;
    return mCurrentSize > 0;
}

// Decodes the start of the read buffer into the last filled block or a new one and keeps the bytes
// the decoder did not use for the next call.
uint32_t SoundLoader::decodeStreamData(uint32_t available, bool final) {
    if (available == 0) return 0;
    const uint32_t filled = mFilledBlocks.size();
    // A new block is needed when there is none, when the only one is already current and must not
    // grow, or when the output may not fit: 6000 bytes held and 3000 to come exceed a capacity of
    // 8192.
    const bool needBlock = filled == 0 || (filled == 1 && mCurrentData) ||
                           uint64_t(mFilledBlocks[filled - 1].size) + getDecodedSize(available) >= mBlockCapacity;
    if (needBlock) {
        if (!mFilledBlocks.canAdd() || mFreeBlocks.empty()) {
            // With no block to spare the input is kept whole as pending, so it is decoded later
            // and not lost.
            mPending = available;
            return 0;
        }
        mFilledBlocks.add({mFreeBlocks[0], 0});
        mFreeBlocks.removeAt(0);
    }
    Block& block = mFilledBlocks[mFilledBlocks.size() - 1];
    uint32_t consumed = 0;
    const uint32_t produced =
        decode(mReadBuffer, available, block.data + block.size, mBlockCapacity - block.size, &consumed, final);
    ZEV_ASSERT(consumed <= available);
    consumed = std::min(consumed, available);
    block.size += produced;
    // A new block without samples goes back to the free list, since an empty first block would
    // make nextBlock return false as if the stream had ended.
    if (needBlock && block.size == 0) {
        mFreeBlocks.add(block.data);
        mFilledBlocks.removeLast();
    }
    mPending = available - consumed;
    // Moves the unused tail to the front, where the next read continues behind it: with 1000 bytes
    // available and 960 consumed, 40 move. The ranges can overlap, hence memmove.
    if (mPending && consumed) std::memmove(mReadBuffer, mReadBuffer + consumed, mPending);
    return produced;
}

// True only when the filled blocks, the pending bytes and the file's samples are all used up; a
// negative position counts as the end. The last block is still listed while it is current, so this
// turns true only after a further nextBlock has dropped it. A looping source relies on it to tell
// the end from a failed read.
bool SoundLoader::isStreamEnd() const {
    if (!mFilledBlocks.empty() || !mStreaming) return false;
    if (mPending > 0) return false;
    const int32_t position = getStreamPosition();
    return position < 0 || static_cast<uint32_t>(position) >= getDataEnd();
}
