/*
 * Manages the memory behind the elements: a document's arena, their names, byte blocks and child
 * lists. Data and Array each keep one block behind mValue.ptr, a small header followed by the
 * contents, and the pointer stays null until something is stored. Growing means taking a new block
 * and freeing the old one, which inside an arena recovers nothing until the arena itself goes.
 * Containers own their children and release them through _releaseElement, which does no locking,
 * so callers must hold the plist lock. Dict uses the same child block as Array and adds only the
 * name order.
 */
#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/plist_internal.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace plist {

namespace {

// Sits directly before the bytes. It records the size in use, not the room in the block: after
// shrinking from 100 to 10, a request for 50 allocates again.
struct DataBlock {
    uint32_t size;
};

// The child pointers follow this 8-byte header.
struct ChildBlock {
    uint32_t capacity;
    uint32_t count;
};

constexpr uint32_t kChildBlockHeader = sizeof(ChildBlock);
constexpr uint32_t kFirstCapacity = 4;

}  // namespace

// Allocator

Allocator::Allocator(uint32_t capacity) {
    mBlock = capacity ? static_cast<uint8_t*>(zev_malloc(capacity)) : nullptr;
    // When the block could not be had the capacity is 0, so allocate refuses each request and
    // allocateMemory goes to zev_malloc.
    mCapacity = mBlock ? capacity : 0;
}

Allocator::~Allocator() { zev_free(mBlock); }

void* Allocator::allocate(uint32_t size) {
    // The sum is made in 64 bits, so a huge size cannot wrap round and seem to fit.
    if (!size || uint64_t(mUsed) + size > mCapacity) return nullptr;
    void* ptr = mBlock + mUsed;
    // Rounding keeps the next block on a 4-byte step, and the limit keeps mUsed within the arena.
    // With capacity 10 and 8 used, a request for 2 fits; 10 rounds up to 12 and is cut back to 10.
    mUsed = static_cast<uint32_t>(std::min<uint64_t>(mCapacity, round4(mUsed + size)));
    return ptr;
}

void* Allocator::allocateMemory(uint32_t size) {
    if (void* ptr = allocate(size)) return ptr;
    return zev_malloc(size);
}

// Needs no record of where a block came from: an address inside the arena is left alone, and
// others came from zev_malloc.
void Allocator::freeMemory(void* ptr) {
    if (ptr && !owns(ptr)) zev_free(ptr);
}

bool Allocator::owns(const void* ptr) const {
    auto p = static_cast<const uint8_t*>(ptr);
    return mBlock && p >= mBlock && p < mBlock + mCapacity;
}

// Element

Element::Element(const char* name, uint32_t nameLength, Allocator* allocator) : mAllocator(allocator) {
    // No other member of the union is larger than the pointer, so this clears the value whatever
    // the element's type.
    mValue.ptr = nullptr;
    // Taken before the early returns below, so the release in the destructor has a matching
    // reference even for an element without a name.
    if (mAllocator) mAllocator->addRef();
    // An empty name (no bytes, or a first byte 0) is no name.
    if (!name || !nameLength || name[0] == '\0') return;
    // Too long a name is dropped, not cut. The element exists without it, and a Dict will refuse
    // it.
    if (nameLength > kMaxNameLength) {
        __zev_assert(__FILE__, __LINE__, "(nameLen < 256)");
        return;
    }
    mName = static_cast<char*>(allocateMemory(nameLength + 1));
    if (!mName) return;
    std::memcpy(mName, name, nameLength);
    mName[nameLength] = 0;
}

Element::~Element() {
    // The name goes back while the allocator is still referenced, as the release below may destroy
    // it. The same order protects derived classes, whose destructors run before this one.
    freeMemory(mName);
    if (mAllocator) mAllocator->release();
}

void Element::destroy() { this->~Element(); }

void* Element::allocateMemory(uint32_t size) { return mAllocator ? mAllocator->allocateMemory(size) : zev_malloc(size); }

// Must make the same choice as allocateMemory, or arena bytes would be passed to zev_free.
void Element::freeMemory(void* ptr) {
    if (!ptr) return;
    if (mAllocator)
        mAllocator->freeMemory(ptr);
    else
        zev_free(ptr);
}

// Data and String

Data::~Data() { freeMemory(mValue.ptr); }

uint8_t* Data::getData() const {
    return mValue.ptr ? static_cast<uint8_t*>(mValue.ptr) + sizeof(DataBlock) : nullptr;
}

uint32_t Data::getSize() const { return mValue.ptr ? static_cast<DataBlock*>(mValue.ptr)->size : 0; }

// An element without a block counts 4, the size of its header. Five bytes of data count round4(5 +
// 4) = 12.
uint32_t Data::getMemorySize() const { return mValue.ptr ? round4(getSize() + 4) : 4; }

bool Data::setSize(uint32_t size, bool zero) {
    // A block that is large enough is reused in place. Otherwise the old one is freed first, so a
    // failed allocation leaves the element empty.
    if (!mValue.ptr || getSize() < size) {
        freeMemory(mValue.ptr);
        // Refuses sizes for which adding the 4-byte header would wrap past 32 bits.
        mValue.ptr = size <= UINT32_MAX - sizeof(DataBlock) ? allocateMemory(size + sizeof(DataBlock)) : nullptr;
        if (!mValue.ptr) {
            __zev_assert(__FILE__, __LINE__, "mPtr != __null");
            return false;
        }
    }
    static_cast<DataBlock*>(mValue.ptr)->size = size;
    if (zero) std::memset(getData(), 0, size);
    return true;
}

// The bytes must not come from this element's own block, which is cleared or freed before the
// copy. With null bytes the element holds size zeros.
void Data::setData(const void* bytes, uint32_t size) {
    if (setSize(size, true) && bytes && size) std::memcpy(getData(), bytes, size);
}

void Data::setString(const char* text, int32_t length) {
    if (!text) {
        __zev_assert(__FILE__, __LINE__, "str");
        return;
    }
    uint32_t n = length < 0 ? static_cast<uint32_t>(std::strlen(text)) : static_cast<uint32_t>(length);
    // The largest n is refused because n + 1 would wrap to 0. For "abc" n is 3 and the stored size
    // is 4.
    if (n == UINT32_MAX || !setSize(n + 1, false)) return;
    std::memcpy(getData(), text, n);
    getData()[n] = 0;
}

const char* String::getString() const {
    return mValue.ptr ? reinterpret_cast<const char*>(getData()) : "";
}

// Array

Array::~Array() {
    // Children go first, because the block freed next is the only record of them.
    removeAll();
    freeMemory(mValue.ptr);
}

// Valid only once a block exists; callers check the count or reserve first.
uint8_t* Array::_slots() const { return static_cast<uint8_t*>(mValue.ptr) + kChildBlockHeader; }

Element* Array::_at(uint32_t index) const {
    Element* child;
    std::memcpy(&child, _slots() + sizeof(Element*) * index, sizeof(child));
    return child;
}

void Array::_put(uint32_t index, Element* child) {
    std::memcpy(_slots() + sizeof(Element*) * index, &child, sizeof(child));
}

uint32_t Array::getNumElems() const { return mValue.ptr ? static_cast<ChildBlock*>(mValue.ptr)->count : 0; }

uint32_t Array::getCapacity() const { return mValue.ptr ? static_cast<ChildBlock*>(mValue.ptr)->capacity : 0; }

void Array::_setCount(uint32_t count) {
    if (mValue.ptr) static_cast<ChildBlock*>(mValue.ptr)->count = count;
}

// Counts the header, a pointer per child and the children's own needs; names are left to Dict.
// With 8-byte pointers, two Int children give 8 + 16 = 24. A sum too large for 32 bits gives 0.
uint32_t Array::getMemorySize() const {
    if (!mValue.ptr) return 8;
    uint64_t size = kChildBlockHeader + uint64_t(sizeof(Element*)) * getNumElems();
    for (uint32_t i = 0; i < getNumElems(); ++i)
        if (Element* child = _at(i)) size += child->getMemorySize();
    return size > UINT32_MAX - 3 ? 0 : round4(static_cast<uint32_t>(size));
}

Element* Array::getElem(uint32_t index) const {
    if (index >= getNumElems()) {
        __zev_assert(__FILE__, __LINE__, "index < numElems");
        return nullptr;
    }
    return _at(index);
}

bool Array::reserve(uint32_t capacity) {
    // Never shrinks. The pointer test matters for capacity 0, which on an array without a block
    // still creates one.
    if (mValue.ptr && getCapacity() >= capacity) return true;
    uint64_t bytes = kChildBlockHeader + uint64_t(sizeof(Element*)) * capacity;
    void* newData = bytes <= UINT32_MAX ? allocateMemory(static_cast<uint32_t>(bytes)) : nullptr;
    if (!newData) {
        __zev_assert(__FILE__, __LINE__, "newData");
        return false;
    }
    uint32_t count = getNumElems();
    auto* block = static_cast<ChildBlock*>(newData);
    block->capacity = capacity;
    block->count = count;
    if (count) std::memcpy(static_cast<uint8_t*>(newData) + kChildBlockHeader, _slots(), sizeof(Element*) * count);
    // The old block is freed only after the copy, so a failed allocation above leaves the list as
    // it was.
    freeMemory(mValue.ptr);
    mValue.ptr = newData;
    return true;
}

bool Array::resize(uint32_t count) {
    uint32_t current = getNumElems();
    if (mValue.ptr && count == current) return true;
    if (!reserve(count)) return false;
    for (uint32_t i = count; i < current; ++i) _releaseElement(_at(i));
    // A fresh block is not cleared, so new slots get null explicitly. This is why code that walks
    // the children has to allow for null ones.
    for (uint32_t i = current; i < count; ++i) _put(i, nullptr);
    _setCount(count);
    return true;
}

bool Array::_growForOneMore() {
    uint32_t capacity = getCapacity();
    if (mValue.ptr && getNumElems() < capacity) return true;
    // Capacity runs 4, 8, 16 and so on. A block made with capacity 0 also starts at 4, since
    // doubling 0 would gain nothing.
    bool res = reserve(!mValue.ptr || capacity == 0 ? kFirstCapacity : capacity * 2);
    if (!res) __zev_assert(__FILE__, __LINE__, "res");
    return res;
}

// Takes over child and releases it when there is no room. The caller makes sure index is at most
// the count.
void Array::_insertAt(Element* child, uint32_t index) {
    if (!_growForOneMore()) {
        _releaseElement(child);
        return;
    }
    uint32_t count = getNumElems();
    uint8_t* slots = _slots();
    // The ranges overlap, hence memmove. With 5 children and index 2, slots 2 to 4 move to 3 to 5
    // and slot 2 is free for the child.
    std::memmove(slots + sizeof(Element*) * (index + 1), slots + sizeof(Element*) * index,
                 sizeof(Element*) * (count - index));
    _put(index, child);
    _setCount(count + 1);
}

void Array::insert(Element* child, uint32_t index) {
    if (index > getNumElems()) {
        __zev_assert(__FILE__, __LINE__, "index <= getNumElems()");
        _releaseElement(child);
        return;
    }
    _insertAt(child, index);
}

void Array::add(Element* child) { _insertAt(child, getNumElems()); }

void Array::set(Element* child, uint32_t index) {
    if (index >= getNumElems()) {
        __zev_assert(__FILE__, __LINE__, "index < getNumElems()");
        _releaseElement(child);
        return;
    }
    // The old child is released before the new one is stored, so child must not be the element
    // already at this index.
    _releaseElement(_at(index));
    _put(index, child);
}

bool Array::remove(const char* name) {
    if (!name) return false;
    for (uint32_t i = 0; i < getNumElems(); ++i) {
        Element* child = _at(i);
        if (child && child->getName() && std::strcmp(child->getName(), name) == 0) {
            removeAt(i);
            return true;
        }
    }
    return false;
}

void Array::removeAt(uint32_t index) {
    uint32_t count = getNumElems();
    // Removing from an empty array is quietly ignored; a bad index in a filled one asserts.
    if (!count) return;
    if (index >= count) {
        __zev_assert(__FILE__, __LINE__, "index < numElems");
        return;
    }
    _releaseElement(_at(index));
    uint8_t* slots = _slots();
    std::memmove(slots + sizeof(Element*) * index, slots + sizeof(Element*) * (index + 1),
                 sizeof(Element*) * (count - index - 1));
    _setCount(count - 1);
}

void Array::removeAll() {
    // Runs from last to first and resets the count afterwards. The block and its capacity stay for
    // reuse.
    for (uint32_t i = getNumElems(); i > 0; --i) _releaseElement(_at(i - 1));
    _setCount(0);
}

// Dict

namespace {

// Gives null and nameless children the name "", which sorts before all others, so comparisons need
// no null checks.
const char* nameOf(const Element* elem) { return elem && elem->getName() ? elem->getName() : ""; }

}  // namespace

// Halves the range until low meets high. Looking for "d" among "a", "c", "e": the middle "c" is
// smaller, so low becomes 2; "e" is not, so high becomes 2, and 2 is returned. The result equals
// the count when all names are smaller, so callers test it before reading.
uint32_t Dict::_lowerBound(const char* name) const {
    uint32_t low = 0, high = getNumElems();
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (std::strcmp(nameOf(_at(middle)), name) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Names stay unique: a child whose name is already there replaces and releases the old one. The
// name must not change afterwards, or the binary searches would miss it.
void Dict::add(Element* child) {
    if (!(child && child->getName())) {
        __zev_assert(__FILE__, __LINE__, "v && v->getName()");
        _releaseElement(child);
        return;
    }
    uint32_t count = getNumElems();
    // Sorted input appends: check the last child before searching.
    uint32_t index = count && std::strcmp(nameOf(_at(count - 1)), child->getName()) < 0
                         ? count
                         : _lowerBound(child->getName());
    if (index < count && std::strcmp(nameOf(_at(index)), child->getName()) == 0)
        Array::set(child, index);
    else
        _insertAt(child, index);
}

// The index is ignored, because honouring it could break the name order that lookups depend on.
void Dict::insert(Element* child, uint32_t) {
    ZEV_LOG_INFO("!!!Trying to insert elem in DictElem at concrete index! Inserting by name will be performed...");
    add(child);
}

void Dict::set(Element* child, uint32_t) {
    ZEV_LOG_INFO("!!!Trying to setValue elem in DictElem at concrete index! Inserting by name will be performed...");
    add(child);
}

bool Dict::remove(const char* name) {
    if (!name) return false;
    uint32_t index = _lowerBound(name);
    if (index >= getNumElems() || std::strcmp(nameOf(_at(index)), name) != 0) return false;
    removeAt(index);
    return true;
}

Element* Dict::find(const char* name) const {
    if (!name) return nullptr;
    uint32_t index = _lowerBound(name);
    if (index >= getNumElems() || std::strcmp(nameOf(_at(index)), name) != 0) return nullptr;
    return _at(index);
}

uint32_t Dict::getMemorySize() const {
    uint32_t size = Array::getMemorySize();
    for (uint32_t i = 0; i < getNumElems(); ++i) {
        uint32_t nameLen = static_cast<uint32_t>(std::strlen(nameOf(_at(i))));
        if (nameLen > kMaxNameLength) {
            __zev_assert(__FILE__, __LINE__, "nameLen < 256");
            return 0;
        }
        // Never less than the name takes in the arena: "speed" counts round4(5 + 2) = 8, and its 6
        // bytes with the terminator also round to 8.
        size += round4(nameLen + 2);
    }
    return size;
}

}  // namespace plist
