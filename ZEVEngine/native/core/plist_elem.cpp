/*
 * Gives callers a handle through which they read and build trees without knowing the element
 * classes. Each operation on the tree takes the plist lock, checks the element's type and only
 * then casts, so a mismatch yields a default instead of a bad cast. Some operations call others
 * while holding the lock, so it must allow the same thread to enter again. Additions pass through
 * _add, which creates the child, hands it to the parent and checks that it was kept. The
 * Serializable helpers do similar work on raw elements, using one shared allocator.
 */
#include <cstring>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/plist_internal.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/tools/simple_string.h"

namespace plist {

namespace {

// Guards the casts to Array below, which also fit a Dict because it derives from Array.
bool isContainer(const Element* elem) { return elem && (elem->getType() == tArray || elem->getType() == tDict); }

// Holds one reference, taken and dropped by setAllocator.
Allocator* gSerializableAllocator = nullptr;

}  // namespace

ElementType Elem::getType() const {
    CriticalSectionLock lock(_getLock());
    // tNum stands for no element here, as none of the element classes reports it.
    return mElem ? mElem->getType() : tNum;
}

const char* Elem::getName() const {
    CriticalSectionLock lock(_getLock());
    // An element without a name answers null; the empty string is the answer for an empty handle.
    return mElem ? mElem->getName() : "";
}

bool Elem::getBool(bool def) const {
    CriticalSectionLock lock(_getLock());
    return mElem && mElem->getType() == tBool ? static_cast<Bool*>(mElem)->getValue() : def;
}

int32_t Elem::getInt(int32_t def) const {
    CriticalSectionLock lock(_getLock());
    if (!mElem) return def;
    if (mElem->getType() == tInt) return static_cast<Int*>(mElem)->getValue();
    // The cast drops the fraction, so 2.9 gives 2 and -2.9 gives -2.
    if (mElem->getType() == tFloat) return static_cast<int32_t>(static_cast<Float*>(mElem)->getValue());
    return def;
}

float Elem::getFloat(float def) const {
    CriticalSectionLock lock(_getLock());
    if (!mElem) return def;
    if (mElem->getType() == tFloat) return static_cast<Float*>(mElem)->getValue();
    // A float holds whole numbers exactly only up to 2^24, so 16777217 comes back as 16777216.
    if (mElem->getType() == tInt) return static_cast<float>(static_cast<Int*>(mElem)->getValue());
    return def;
}

// The text belongs to the element: the pointer dies when the element is released or its text
// outgrows the block.
const char* Elem::getString(const char* def) const {
    CriticalSectionLock lock(_getLock());
    return mElem && mElem->getType() == tString ? static_cast<String*>(mElem)->getString() : def;
}

const char* Elem::toString() const {
    static SimpleString<32> number;
    CriticalSectionLock lock(_getLock());
    if (!mElem) return nullptr;
    switch (mElem->getType()) {
        case tBool: return static_cast<Bool*>(mElem)->getValue() ? "true" : "false";
        case tInt: number.format("%d", static_cast<Int*>(mElem)->getValue()); return number.c_str();
        case tFloat: number.format("%f", static_cast<Float*>(mElem)->getValue()); return number.c_str();
        case tData: return "[data]";
        case tString: return static_cast<String*>(mElem)->getString();
        case tArray: return "[array]";
        case tDict: return "[dict]";
        default: return nullptr;
    }
}

const uint8_t* Elem::getData(uint32_t* size) const {
    CriticalSectionLock lock(_getLock());
    // The exact type test shuts out String although it derives from Data. On this path size is
    // left unwritten, so callers must look at the pointer first.
    if (!mElem || mElem->getType() != tData) return nullptr;
    if (size) *size = static_cast<Data*>(mElem)->getSize();
    return static_cast<Data*>(mElem)->getData();
}

Elem Elem::getElem(const char* name) const {
    CriticalSectionLock lock(_getLock());
    return mElem && mElem->getType() == tDict ? static_cast<Dict*>(mElem)->find(name) : nullptr;
}

// Walks one dictionary per dot: "ui.font.size" looks up "ui", then "font" in it, then "size". A
// missing step gives an empty handle, whose lookups are empty too, so the loop needs no check of
// its own. A name that contains a dot cannot be reached this way.
Elem Elem::getElemByPath(const char* path) const {
    CriticalSectionLock lock(_getLock());
    if (!path) return nullptr;
    Elem current = *this;
    const char* parsePos = path;
    while (const char* dotPos = std::strchr(parsePos, '.')) {
        char elemName[64];
        // One byte is kept for the terminator, so a name before a dot may have at most 63
        // characters. The last name is used in place and has no such limit.
        if (size_t(dotPos - parsePos) >= sizeof(elemName) / sizeof(elemName[0])) {
            __zev_assert(__FILE__, __LINE__, "dotPos-parsePos < (sizeof(elemName)/sizeof(elemName[0]))");
            return nullptr;
        }
        std::memcpy(elemName, parsePos, dotPos - parsePos);
        elemName[dotPos - parsePos] = 0;
        current = current.getElem(elemName);
        parsePos = dotPos + 1;
    }
    return current.getElem(parsePos);
}

int32_t Elem::getNumElems() const {
    CriticalSectionLock lock(_getLock());
    return isContainer(mElem) ? static_cast<int32_t>(static_cast<Array*>(mElem)->getNumElems()) : 0;
}

Elem Elem::getElemByIndex(int32_t index) const {
    CriticalSectionLock lock(_getLock());
    if (!isContainer(mElem) || index < 0) return nullptr;
    auto* array = static_cast<Array*>(mElem);
    // Checked here so that a bad index quietly gives an empty handle instead of reaching the
    // assert in Array::getElem.
    return uint32_t(index) < array->getNumElems() ? array->getElem(uint32_t(index)) : nullptr;
}

// The caller holds the lock. The child uses its parent's allocator, so a tree built through
// handles keeps to one arena.
Elem Elem::_add(int type, const char* name) {
    if (!isContainer(mElem)) return nullptr;
    auto* parent = static_cast<Array*>(mElem);
    Element* child = _createElement(type, name, name ? static_cast<uint32_t>(std::strlen(name)) : 0,
                                    mElem->getAllocator());
    if (!child) return nullptr;
    // The parent owns the child from here on and may already have released it, so the check below
    // compares addresses and never looks inside child.
    parent->add(child);
    // A refused child has been released by the parent.
    bool stored = parent->getType() == tDict ? name && static_cast<Dict*>(parent)->find(name) == child
                                             : parent->getNumElems() && parent->getElem(parent->getNumElems() - 1) == child;
    return stored ? child : nullptr;
}

Elem Elem::addArray(const char* name) {
    CriticalSectionLock lock(_getLock());
    return _add(tArray, name);
}

Elem Elem::addDict(const char* name) {
    CriticalSectionLock lock(_getLock());
    return _add(tDict, name);
}

Elem Elem::addBool(const char* name, bool value) {
    CriticalSectionLock lock(_getLock());
    Elem child = _add(tBool, name);
    if (child) static_cast<Bool*>(child.get())->setValue(value);
    return child;
}

Elem Elem::addInt(const char* name, int32_t value) {
    CriticalSectionLock lock(_getLock());
    Elem child = _add(tInt, name);
    if (child) static_cast<Int*>(child.get())->setValue(value);
    return child;
}

Elem Elem::addFloat(const char* name, float value) {
    CriticalSectionLock lock(_getLock());
    Elem child = _add(tFloat, name);
    if (child) static_cast<Float*>(child.get())->setValue(value);
    return child;
}

Elem Elem::addString(const char* name, const char* text) {
    CriticalSectionLock lock(_getLock());
    Elem child = _add(tString, name);
    // Null text is stored as an empty string, because setString asserts on null and stores
    // nothing.
    if (child) static_cast<String*>(child.get())->setString(text ? text : "");
    return child;
}

void Elem::removeElem(const char* name) {
    CriticalSectionLock lock(_getLock());
    // The qualified call skips Dict's binary search and scans the children in order; both ways end
    // in removeAt.
    if (mElem && mElem->getType() == tDict) static_cast<Array*>(mElem)->Array::remove(name);
}

void Elem::removeElemAt(int32_t index) {
    CriticalSectionLock lock(_getLock());
    // A negative index turns into a huge unsigned one (-1 becomes 4294967295), which removeAt
    // rejects as out of range.
    if (isContainer(mElem)) static_cast<Array*>(mElem)->removeAt(static_cast<uint32_t>(index));
}

// Meant for roots: a parent is not told and would keep a pointer to the released child. Other
// handles to the same tree are not reset either.
void Elem::clear() {
    CriticalSectionLock lock(_getLock());
    _releaseElement(mElem);
    mElem = nullptr;
}

void Serializable::setAllocator(Allocator* allocator) {
    // The new reference is taken before the old one is dropped, so setting the current allocator
    // again cannot destroy it in between.
    if (allocator) allocator->addRef();
    if (gSerializableAllocator) gSerializableAllocator->release();
    gSerializableAllocator = allocator;
}

Allocator* Serializable::getAllocator() { return gSerializableAllocator; }

bool Serializable::addBool(Element* parent, bool value, const char* name) {
    Element* elem = createElement(tBool, name, gSerializableAllocator);
    if (elem) static_cast<Bool*>(elem)->setValue(value);
    // A failed creation needs no check of its own, as addElement answers false for a null element.
    return addElement(parent, elem);
}

bool Serializable::addString(Element* parent, const char* text, const char* name) {
    Element* elem = createElement(tString, name, gSerializableAllocator);
    if (elem) static_cast<String*>(elem)->setString(text ? text : "");
    return addElement(parent, elem);
}

// Takes over elem whatever the outcome. True means it was handed to a container, not that it was
// kept: a dictionary releases a child without a name.
bool Serializable::addElement(Element* parent, Element* elem) {
    if (parent && elem && isContainer(parent)) {
        CriticalSectionLock lock(_getLock());
        static_cast<Array*>(parent)->add(elem);
        return true;
    }
    releaseElement(elem);
    return false;
}

}  // namespace plist
