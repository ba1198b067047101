/*
 * Keeps one heap block with its size and a read/write position, and checks the bounds of moves,
 * reads and writes before touching bytes. Writes and moves past the end go through _grow and
 * reallocate when growing is allowed; other misuse ends in _refuse. A read is a peek plus an
 * advance. The position stays at or below the size, and the checks add in 64 bits so that sums
 * cannot wrap.
 */
#include "ZEVEngine/native/tools/MemoryBuffer.h"

#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

MemoryBuffer::MemoryBuffer(uint8_t flags) { mFlags = flags; }

MemoryBuffer::~MemoryBuffer() { _release(); }

void MemoryBuffer::_release() {
    if (mBuffer && hasFlag(fOwnsBuffer)) zev_free(mBuffer);
    mBuffer = nullptr;
    mSize = 0;
    mPos = 0;
    mFlags &= ~fOwnsBuffer;
}

// Answers false in both modes, so callers can return its result directly; only strict buffers
// raise the assert.
bool MemoryBuffer::_refuse(int line, const char* expression) const {
    if (!hasFlag(fSafeMode)) __zev_assert(__FILE__, line, expression);
    return false;
}

bool MemoryBuffer::allocate(uint32_t size, uint8_t flags) {
    _release();
    if (flags != kKeepFlags) mFlags = flags;
    mBuffer = static_cast<uint8_t*>(zev_malloc(size));
    if (!mBuffer) return false;
    mSize = size;
    mFlags |= fOwnsBuffer;
    return true;
}

// The source must not lie inside this buffer: allocate frees the old block before the copy.
bool MemoryBuffer::assign(const void* data, uint32_t size, uint8_t flags) {
    if (!data || !size) {
        _release();
        return _refuse(__LINE__, "hasFlag(fSafeMode)");
    }
    if (!allocate(size, flags)) return false;
    std::memcpy(mBuffer, data, size);
    return true;
}

bool MemoryBuffer::_grow(uint64_t neededSize) {
    uint64_t newSize;
    // Doubling keeps repeated small writes cheap: size 100 needing 150 becomes 200, needing 300
    // becomes 400, and an empty buffer needing 10 gets 1034.
    if (neededSize < uint64_t(mSize) * 2)
        newSize = uint64_t(mSize) * 2;
    else
        newSize = neededSize + mSize + (mSize == 0 ? 1024 : 0);
    if (newSize > UINT32_MAX) return false;
    return reallocate(static_cast<uint32_t>(newSize));
}

bool MemoryBuffer::reallocate(uint32_t newSize) {
    auto* block = static_cast<uint8_t*>(zev_malloc(newSize));
    // The old block is still untouched here, so a failed allocation leaves bytes, size and
    // position as they were.
    if (!block) {
        ZEV_LOG_ERROR("Fail to allocate memory buffer with size '%d'\n", static_cast<int>(newSize));
        return false;
    }
    if (mBuffer) {
        std::memcpy(block, mBuffer, mSize < newSize ? mSize : newSize);
        if (hasFlag(fOwnsBuffer)) zev_free(mBuffer);
    }
    mBuffer = block;
    mSize = newSize;
    // Shrinking can strand the position: at 80 in a block cut to 50, it moves to 50.
    if (mPos > mSize) mPos = mSize;
    mFlags |= fOwnsBuffer;
    return true;
}

bool MemoryBuffer::setPosition(uint32_t position) {
    if (position > mSize && hasFlag(fAutoGrow) && !_grow(position)) return _refuse(__LINE__, "hasFlag(fSafeMode)");
    if (position > mSize) return _refuse(__LINE__, "pos <= mSize || hasFlag(fSafeMode)");
    mPos = position;
    return true;
}

bool MemoryBuffer::movePosition(int32_t delta) {
    int64_t newPos = int64_t(mPos) + delta;
    if (newPos < 0) return _refuse(__LINE__, "newPos >= 0 || hasFlag(fSafeMode)");
    // Refused before the cast, which would otherwise wrap to a small position that looks valid.
    if (newPos > UINT32_MAX) return _refuse(__LINE__, "pos <= mSize || hasFlag(fSafeMode)");
    return setPosition(static_cast<uint32_t>(newPos));
}

bool MemoryBuffer::reset(bool zero) {
    mPos = 0;
    if (zero && mBuffer) std::memset(mBuffer, 0, mSize);
    return true;
}

bool MemoryBuffer::peek(void* destination, uint32_t count) const {
    if (uint64_t(mPos) + count > mSize || !mBuffer)
        return _refuse(__LINE__, "(mPos + size <= mSize && mBuffer) || hasFlag(fSafeMode)");
    if (count) std::memcpy(destination, mBuffer + mPos, count);
    return true;
}

bool MemoryBuffer::read(void* destination, uint32_t count) {
    if (!peek(destination, count)) return false;
    mPos += count;
    return true;
}

bool MemoryBuffer::write(const void* source, uint32_t count) {
    if (hasFlag(fReadOnly)) return _refuse(__LINE__, "!hasFlag(fReadOnly) || hasFlag(fSafeMode)");
    uint64_t newPos = uint64_t(mPos) + count;
    // Growth may move the block, so pointers taken from getData earlier are stale after a growing
    // write.
    if (hasFlag(fAutoGrow) && newPos > mSize && !_grow(newPos)) return _refuse(__LINE__, "hasFlag(fSafeMode)");
    if (newPos > mSize || !mBuffer) return _refuse(__LINE__, "(newPos <= mSize && mBuffer) || hasFlag(fSafeMode)");
    if (count) std::memcpy(mBuffer + mPos, source, count);
    mPos = static_cast<uint32_t>(newPos);
    return true;
}

uint8_t* MemoryBuffer::detach(uint32_t* length) {
    uint8_t* bytes = mBuffer;
    // The length is the position, not the allocated size, so spare room from growth is not
    // counted.
    if (length) *length = mPos;
    mFlags &= ~fOwnsBuffer;
    mBuffer = nullptr;
    mSize = 0;
    mPos = 0;
    return bytes;
}
