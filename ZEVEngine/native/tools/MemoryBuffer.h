#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/flag_set.h"

// A byte buffer with a read/write position. Strict buffers assert on every misuse, safe ones answer false
// silently; growing buffers reallocate when a write or position goes beyond the allocated size.
class MemoryBuffer : public FlagSet<uint8_t> {
public:
    enum Flags : uint8_t {
        fReadOnly = 1,
        fSafeMode = 4,
        fOwnsBuffer = 8,
        fAutoGrow = 16,
    };
    static constexpr uint8_t kKeepFlags = 255;

    explicit MemoryBuffer(uint8_t flags = 0);
    ~MemoryBuffer();
    MemoryBuffer(const MemoryBuffer&) = delete;
    MemoryBuffer& operator=(const MemoryBuffer&) = delete;

    // Drops the old bytes and allocates `size` new ones.
    bool allocate(uint32_t size, uint8_t flags = kKeepFlags);
    // Drops the old bytes and takes a copy of `data`.
    bool assign(const void* data, uint32_t size, uint8_t flags = kKeepFlags);
    bool setPosition(uint32_t position);
    bool movePosition(int32_t delta);
    bool reset(bool zero);
    bool isEnd() const { return mPos == mSize; }
    bool read(void* destination, uint32_t count);
    bool peek(void* destination, uint32_t count) const;
    bool write(const void* source, uint32_t count);
    // Hands the bytes (a zev_malloc block) to the caller; the position becomes the length. The buffer is left empty.
    uint8_t* detach(uint32_t* length = nullptr);
    bool reallocate(uint32_t newSize);

    uint8_t* getData() const { return mBuffer; }
    uint32_t getSize() const { return mSize; }
    uint32_t getPosition() const { return mPos; }

private:
    void _release();
    bool _grow(uint64_t neededSize);
    bool _refuse(int line, const char* expression) const;

    uint8_t* mBuffer = nullptr;
    uint32_t mSize = 0;
    uint32_t mPos = 0;
};
