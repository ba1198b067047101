/*
 * Creates and releases the elements of a property list and converts whole documents between bytes
 * and trees. The entry points take gLock and pass the work to functions with a leading underscore,
 * which expect the lock to be held already. Loading tells the two forms apart by the leading tag,
 * finds where the root starts and reads from there; saving measures the tree, allocates one buffer
 * and then writes into it. The element pool and the loan list are shared by all documents. init
 * must run before the rest, because it creates both the lock and the pool.
 */
#include "ZEVEngine/native/core/plist.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ZEVEngine/native/core/plist_internal.h"
#include "ZEVEngine/native/core/plist_loans.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/pool.h"

namespace plist {

namespace {

// Every element class has the same size, so one pool serves them all.
struct alignas(Array) ElementSlot {
    // Raw storage only: construct builds the real object here with placement new, and
    // _releaseElement runs its destructor before the slot goes back.
    unsigned char bytes[sizeof(Array)];
};
// Array is missing from the list because the slot is sized from it. A field added to just one
// class stops the build here instead of letting construct write past a slot.
static_assert(sizeof(Bool) == sizeof(ElementSlot) && sizeof(Int) == sizeof(ElementSlot) &&
                  sizeof(Float) == sizeof(ElementSlot) && sizeof(Data) == sizeof(ElementSlot) &&
                  sizeof(String) == sizeof(ElementSlot) && sizeof(Dict) == sizeof(ElementSlot),
              "element classes share one object size");

MemoryPool<ElementSlot> gElementPool("plist_elements");
// Exists only between init and shutdown, and is null outside that span.
CriticalSection* gLock = nullptr;

// Callers hold the number rather than the pointer, so a root that has since been released is
// answered with null instead of a dangling address.
struct Loan {
    uint32_t number;
    Element* root;
};
// Few at a time: most loans last one script call.
std::vector<Loan> gLoans;
// Starts at 1 because openLoan answers 0 for a null root.
uint32_t gNextLoan = 1;

// One root may be lent several times, so all entries with that root go, not just the first. The
// caller holds the lock.
void endLoansOf(const Element* elem) {
    gLoans.erase(std::remove_if(gLoans.begin(), gLoans.end(), [elem](const Loan& loan) { return loan.root == elem; }),
                 gLoans.end());
}

constexpr char kBinaryTag[] = "ZAR3_PBH";
constexpr uint32_t kBinaryTagLength = 8;
// The 8 tag bytes plus a 4-byte memory size; the root element follows at offset 12.
constexpr uint32_t kBinaryHeaderSize = 12;
constexpr char kTextHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
// sizeof counts the terminating NUL, which must not end up in the middle of the document.
constexpr uint32_t kTextHeaderLength = sizeof(kTextHeader) - 1;
constexpr char kTextFooter[] = "\n</plist>";
constexpr uint32_t kTextFooterLength = sizeof(kTextFooter) - 1;
// A binary document needs at most a few bytes of names and storage per byte of input; a header asking for
// more than this is not believed and the arena is sized by the input instead.
constexpr uint64_t kMaxMemoryPerInputByte = 8;

template <typename T>
Element* construct(void* slot, const char* name, uint32_t nameLength, Allocator* allocator) {
    return new (slot) T(name, nameLength, allocator);
}

using CreateFunc = Element* (*)(void*, const char*, uint32_t, Allocator*);
// Indexed by ElementType, so the order must match the enum: 0 makes a Bool, 6 a Dict. tNum (7)
// lies past the end and is refused by _createElement.
constexpr CreateFunc createFuncs[] = {
    &construct<Bool>, &construct<Int>, &construct<Float>, &construct<Data>,
    &construct<String>, &construct<Array>, &construct<Dict>,
};

// The reading position of a text document: the first "<" after the "<plist ...>" tag; false when missing.
bool findTextRoot(const uint8_t* data, uint32_t size, uint32_t& pos) {
    // Each search starts at the previous hit and is bounded by the bytes left, so the input needs
    // no terminator. In <plist version="1.0"><dict> the tag starts at 0, its ">" is at 20 and pos
    // becomes 21.
    const auto* plistTag = static_cast<const uint8_t*>(memmem(data, size, "<plist", 6));
    if (!plistTag) return false;
    const auto* close = static_cast<const uint8_t*>(std::memchr(plistTag, '>', data + size - plistTag));
    if (!close) return false;
    const auto* root = static_cast<const uint8_t*>(std::memchr(close, '<', data + size - close));
    if (!root) return false;
    pos = static_cast<uint32_t>(root - data);
    return true;
}

}  // namespace

CriticalSection* _getLock() { return gLock; }

// The result is false in all cases, so a reader can log and fail in a single return statement.
bool _readFailed(const char* reason, uint32_t pos) {
    ZEV_LOG_ERROR("Fail to read plist element: %s (offset %u)\n", reason, pos);
    return false;
}

void init() {
    gLock = createCriticalSection();
    gElementPool.create(kElementPoolCapacity);
}

void shutdown() {
    // Loans point at pool elements, so they are dropped before the pool is destroyed.
    gLoans.clear();
    gElementPool.destroy();
    destroyCriticalSection(gLock);
    gLock = nullptr;
}

// The allocator is asked for admission before a slot is taken, so a refusal leaves the pool
// untouched. Null means a bad type, a refused admission or no free slot. The caller holds the
// lock.
Element* _createElement(int type, const char* name, uint32_t nameLength, Allocator* allocator) {
    if (type < 0 || type >= int(sizeof(createFuncs) / sizeof(createFuncs[0]))) {
        __zev_assert(__FILE__, __LINE__, "type < (sizeof(createFuncs)/sizeof(createFuncs[0]))");
        return nullptr;
    }
    if (allocator && !allocator->admitElement()) return nullptr;
    ElementSlot* slot = gElementPool.obtain();
    if (!slot) {
        // Gives back the admission just granted, keeping the allocator's admissions and releases
        // paired.
        if (allocator) allocator->elementReleased();
        return nullptr;
    }
    return createFuncs[type](slot, name, nameLength, allocator);
}

void _releaseElement(Element* elem) {
    if (!elem) return;
    // Children are released through here too, so a loan of a subtree ends with the tree around it.
    if (!gLoans.empty()) endLoansOf(elem);
    // Must come before destroy: the destructor drops the element's reference, which may be the
    // last one keeping the allocator alive.
    if (Allocator* allocator = elem->getAllocator()) allocator->elementReleased();
    // For a container this releases the children, which come back through _releaseElement one by
    // one.
    elem->destroy();
    gElementPool.remove(reinterpret_cast<ElementSlot*>(elem));
}

uint32_t openLoan(Element* root) {
    if (!root) return 0;
    CriticalSectionLock lock(gLock);
    gLoans.push_back({gNextLoan, root});
    return gNextLoan++;
}

// The lock is gone once this returns, so the pointer is good only until the root is released.
Element* loanRoot(uint32_t loan) {
    CriticalSectionLock lock(gLock);
    for (const Loan& open : gLoans)
        if (open.number == loan) return open.root;
    return nullptr;
}

void endLoan(uint32_t loan) {
    CriticalSectionLock lock(gLock);
    gLoans.erase(std::remove_if(gLoans.begin(), gLoans.end(), [loan](const Loan& open) { return open.number == loan; }),
                 gLoans.end());
}

Element* createElement(int type, const char* name, Allocator* allocator) {
    CriticalSectionLock lock(gLock);
    // A null name is passed with length 0, which gives an element without a name.
    return _createElement(type, name, name ? static_cast<uint32_t>(std::strlen(name)) : 0, allocator);
}

void releaseElement(Element* elem) {
    CriticalSectionLock lock(gLock);
    _releaseElement(elem);
}

uint32_t writeElement(const Element* elem, uint8_t* buffer, bool binary, int depth) {
    CriticalSectionLock lock(gLock);
    return _writeElement(elem, buffer, binary, depth);
}

Element* readElement(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, bool inDict,
                     Allocator* allocator) {
    CriticalSectionLock lock(gLock);
    return _readElement(buffer, pos, size, binary, inDict, allocator, 0);
}

bool isPlistData(const void* data, uint32_t size) {
    // The minimum size also keeps the 8-byte tag comparison inside the data. A true answer is no
    // promise that loading works: a binary document of 12 bytes or fewer passes here and is
    // refused by loadFromMemory.
    if (!data || size < 9) return false;
    return std::memcmp(data, kBinaryTag, kBinaryTagLength) == 0 || memmem(data, size, "<plist", 6) != nullptr;
}

Element* loadFromMemory(const void* data, uint32_t size, Allocator* allocator) {
    if (!data || !size) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    bool isBinary = size >= kBinaryTagLength && std::memcmp(bytes, kBinaryTag, kBinaryTagLength) == 0;
    uint32_t dataPos = 0;
    uint32_t memorySize = 0;
    if (isBinary) {
        if (size <= kBinaryHeaderSize) return nullptr;
        memorySize = loadU32(bytes + kBinaryTagLength);
        // The constant makes the product 64-bit, so it cannot wrap. For 100 bytes of input the
        // limit is 100 * 8 + 1024 = 1824, so a header asking for 5000 gets 1824. Too small an
        // arena does not fail the read, since allocateMemory falls back to zev_malloc.
        memorySize = static_cast<uint32_t>(std::min<uint64_t>(memorySize, size * kMaxMemoryPerInputByte + 1024));
        dataPos = kBinaryHeaderSize;
    } else {
        // The text ends at its first NUL.
        if (const void* nul = std::memchr(bytes, 0, size)) size = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - bytes);
        if (!findTextRoot(bytes, size, dataPos)) return nullptr;
    }

    CriticalSectionLock lock(gLock);
    // Made only when the caller brings no allocator. Text documents, and binary ones whose header
    // says 0, get an arena as large as the input.
    Allocator* ownAllocator = allocator ? nullptr : new Allocator(memorySize ? memorySize : size);
    Element* root = _readElement(bytes, dataPos, size, isBinary, false, allocator ? allocator : ownAllocator, 0);
    // A text document without its closing tag is reported and still loads.
    if (root && !isBinary && !(size - dataPos >= 8 && std::memcmp(bytes + dataPos, "</plist>", 8) == 0))
        __zev_assert(__FILE__, __LINE__, "isBinary || !strncmp((char*)data + dataPos, \"</plist>\", 8)");
    // Each element took its own reference when constructed, so the arena lives on with the tree
    // after this one is dropped.
    if (ownAllocator) ownAllocator->release();
    return root;
}

uint8_t* saveToMemory(const Element* root, bool binary, uint32_t* length) {
    if (length) *length = 0;
    CriticalSectionLock lock(gLock);
    if (!root) return nullptr;
    // The answer is thrown away on purpose: it clears what an earlier write may have left, so the
    // check below concerns this measuring pass alone.
    _takeNamelessChildMet();
    uint32_t n = _writeElement(root, nullptr, binary, 0);
    if (_takeNamelessChildMet()) {
        ZEV_LOG_ERROR("Couldn't save plist: a dictionary holds a child without a name\n");
        return nullptr;
    }
    // Added in 64 bits so that a huge tree cannot wrap to a small buffer. Text adds 61 header
    // bytes, 9 footer bytes and a NUL, so a payload of 100 takes 171; binary takes 112.
    uint64_t total = uint64_t(n) + (binary ? kBinaryHeaderSize : kTextHeaderLength + kTextFooterLength + 1);
    auto* buf = total <= UINT32_MAX ? static_cast<uint8_t*>(zev_malloc(static_cast<uint32_t>(total))) : nullptr;
    if (!buf) {
        __zev_assert(__FILE__, __LINE__, "buf");
        return nullptr;
    }
    std::memset(buf, 0, total);
    Output out{buf};
    if (binary) {
        out.put(kBinaryTag, kBinaryTagLength);
        // loadFromMemory reads this number back to size the arena for the new tree.
        out.putU32(root->getMemorySize());
        // The element writes straight into the buffer at the cursor and returns its byte count, so
        // the length has to be moved on here.
        out.length += _writeElement(root, out.cursor(), true, 0);
    } else {
        out.put(kTextHeader, kTextHeaderLength);
        out.length += _writeElement(root, out.cursor(), false, 0);
        out.put(kTextFooter, kTextFooterLength);
        out.put('\0');
    }
    if (length) *length = out.length;
    return buf;
}

}  // namespace plist
