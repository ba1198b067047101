#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"

struct CriticalSection;

// Unlocked forms of the tree-wide operations, for callers that already hold the plist lock.
namespace plist {

CriticalSection* _getLock();
Element* _createElement(int type, const char* name, uint32_t nameLength, Allocator* allocator);
void _releaseElement(Element* elem);
uint32_t _writeElement(const Element* elem, uint8_t* buffer, bool binary, int depth);
Element* _readElement(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, bool inDict,
                      Allocator* allocator, int depth);
// True once since the last call when a binary write met a dictionary child without a name, which that form cannot
// hold; the write then fails as a whole. Called under the plist lock.
bool _takeNamelessChildMet();
// Logs why a read failed where no element reader reports it (nesting, counts, the pool); the read then fails.
bool _readFailed(const char* reason, uint32_t pos);

inline uint32_t round4(uint32_t n) { return (n + 3u) & ~3u; }

// The little-endian 32-bit number at bytes.
inline uint32_t loadU32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

// Output that either writes or only counts.
struct Output {
    uint8_t* buffer;
    uint32_t length = 0;

    void put(const void* bytes, uint32_t count);
    void put(char c) {
        if (buffer) buffer[length] = static_cast<uint8_t>(c);
        ++length;
    }
    void putText(const char* text);
    void putU32(uint32_t value);
    void putTabs(int depth);
    // Text with "<" and "&" written as entities.
    void putEscaped(const char* text, uint32_t count);
    uint8_t* cursor() const { return buffer ? buffer + length : nullptr; }
};

}  // namespace plist
