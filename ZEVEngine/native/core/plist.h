#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/RefCount.h"

// Property lists: trees of typed elements with an XML text form and the engine's binary form ("ZAR3_PBH").
// Element objects come from one pool; names and storage come from the document's Allocator when it has room.
namespace plist {

enum ElementType {
    tBool = 0,
    tInt = 1,
    tFloat = 2,
    tData = 3,
    tString = 4,
    tArray = 5,
    tDict = 6,
    tNum = 7,
};

constexpr uint32_t kMaxNameLength = 255;
constexpr uint32_t kElementPoolCapacity = 131072;
// Containers nested deeper than this fail a read.
constexpr int kMaxReadDepth = 256;

// A bump arena shared by the elements of one document; every element made with it holds a reference.
class Allocator : public RefCount {
public:
    explicit Allocator(uint32_t capacity);
    ~Allocator() override;

    // Null for 0 bytes or when full; sizes are rounded up to 4 bytes.
    void* allocate(uint32_t size);
    // An element's name or storage: from the arena while it has room, else from zev_malloc; null when neither.
    virtual void* allocateMemory(uint32_t size);
    // Gives back what allocateMemory gave (the arena's own bytes stay until the arena goes).
    virtual void freeMemory(void* ptr);
    // Whether one more element may be made with the allocator; elementReleased follows each one that was.
    virtual bool admitElement() { return true; }
    virtual void elementReleased() {}
    void reset() { mUsed = 0; }
    bool owns(const void* ptr) const;
    uint32_t getCapacity() const { return mCapacity; }
    uint32_t getUsed() const { return mUsed; }

private:
    uint8_t* mBlock;
    uint32_t mCapacity;
    uint32_t mUsed = 0;
};

class Element {
public:
    // Elements are made by createElement (or a reader) in the element pool.
    Element(const char* name, uint32_t nameLength, Allocator* allocator);
    virtual ~Element();
    // Runs the destructor in place; releaseElement gives the object back to the pool.
    virtual void destroy();
    // Writes the payload only (no type byte or own tags); a null buffer only measures.
    virtual uint32_t write(uint8_t* buffer, bool binary, int depth) const = 0;
    // Reads the payload after the type byte or the opening tag.
    virtual bool read(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, int depth) = 0;
    virtual ElementType getType() const = 0;
    // Bytes of names and storage the element's subtree needs in an allocator.
    virtual uint32_t getMemorySize() const = 0;

    const char* getName() const { return mName; }
    Allocator* getAllocator() const { return mAllocator; }

protected:
    void* allocateMemory(uint32_t size);
    void freeMemory(void* ptr);

    char* mName = nullptr;
    union {
        bool b;
        int32_t i;
        float f;
        void* ptr;
    } mValue;
    Allocator* mAllocator;
};

class Bool : public Element {
public:
    using Element::Element;
    uint32_t write(uint8_t* buffer, bool binary, int depth) const override;
    bool read(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, int depth) override;
    ElementType getType() const override { return tBool; }
    uint32_t getMemorySize() const override { return 0; }
    bool getValue() const { return mValue.b; }
    void setValue(bool value) { mValue.b = value; }
};

class Int : public Element {
public:
    using Element::Element;
    uint32_t write(uint8_t* buffer, bool binary, int depth) const override;
    bool read(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, int depth) override;
    ElementType getType() const override { return tInt; }
    uint32_t getMemorySize() const override { return 0; }
    virtual int32_t getValue() const { return mValue.i; }
    virtual void setValue(int32_t value) { mValue.i = value; }
};

class Float : public Element {
public:
    using Element::Element;
    uint32_t write(uint8_t* buffer, bool binary, int depth) const override;
    bool read(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, int depth) override;
    ElementType getType() const override { return tFloat; }
    uint32_t getMemorySize() const override { return 0; }
    virtual float getValue() const { return mValue.f; }
    virtual void setValue(float value) { mValue.f = value; }
};

// Raw bytes in a block of a uint32 size and the bytes.
class Data : public Element {
public:
    using Element::Element;
    ~Data() override;
    uint32_t write(uint8_t* buffer, bool binary, int depth) const override;
    bool read(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, int depth) override;
    ElementType getType() const override { return tData; }
    uint32_t getMemorySize() const override;

    uint8_t* getData() const;
    uint32_t getSize() const;
    // Makes room for size bytes (old bytes are not kept when the block grows), optionally cleared.
    bool setSize(uint32_t size, bool zero);
    void setData(const void* bytes, uint32_t size);
    // Stores the text and its terminator; length -1 measures the text.
    void setString(const char* text, int32_t length = -1);
};

// Text stored with its terminator; the stored size counts it.
class String : public Data {
public:
    using Data::Data;
    ElementType getType() const override { return tString; }
    const char* getString() const;
};

// An ordered list of children, which it owns. A child handed to insert, add or set belongs to the array
// from then on: when it cannot be stored it is released.
class Array : public Element {
public:
    using Element::Element;
    ~Array() override;
    uint32_t write(uint8_t* buffer, bool binary, int depth) const override;
    bool read(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, int depth) override;
    ElementType getType() const override { return tArray; }
    uint32_t getMemorySize() const override;

    virtual Element* getElem(uint32_t index) const;
    virtual bool reserve(uint32_t capacity);
    virtual bool resize(uint32_t count);
    virtual void insert(Element* child, uint32_t index);
    virtual void add(Element* child);
    virtual void set(Element* child, uint32_t index);
    virtual bool remove(const char* name);
    virtual void removeAt(uint32_t index);
    virtual void removeAll();

    uint32_t getNumElems() const;
    uint32_t getCapacity() const;

protected:
    // The child block is 4-byte aligned inside an arena, so its pointers are copied rather than dereferenced.
    uint8_t* _slots() const;
    Element* _at(uint32_t index) const;
    void _put(uint32_t index, Element* child);
    void _setCount(uint32_t count);
    bool _growForOneMore();
    void _insertAt(Element* child, uint32_t index);
};

// Children kept in ascending name order (strcmp); lookups are binary searches.
class Dict : public Array {
public:
    using Array::Array;
    uint32_t write(uint8_t* buffer, bool binary, int depth) const override;
    ElementType getType() const override { return tDict; }
    void insert(Element* child, uint32_t index) override;
    void add(Element* child) override;
    void set(Element* child, uint32_t index) override;
    bool remove(const char* name) override;
    Element* find(const char* name) const;
    uint32_t getMemorySize() const override;

private:
    // The first child whose name is not smaller than name.
    uint32_t _lowerBound(const char* name) const;
};

void init();
void shutdown();

Element* createElement(int type, const char* name, Allocator* allocator);
void releaseElement(Element* elem);
uint32_t writeElement(const Element* elem, uint8_t* buffer, bool binary, int depth);
Element* readElement(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, bool inDict,
                     Allocator* allocator);

// Reads a document in either form; null for empty, unrecognised or malformed data.
Element* loadFromMemory(const void* data, uint32_t size, Allocator* allocator);
// Writes a document into a new zev_malloc buffer the caller frees; the text form's length counts its final NUL.
uint8_t* saveToMemory(const Element* root, bool binary, uint32_t* length);
bool isPlistData(const void* data, uint32_t size);

// A non-owning handle to an element; every operation holds the plist lock and answers a neutral value
// (the caller's default, null, 0) for a wrong type or a missing element.
class Elem {
public:
    Elem(Element* elem = nullptr) : mElem(elem) {}

    Element* get() const { return mElem; }
    bool isValid() const { return mElem != nullptr; }
    explicit operator bool() const { return mElem != nullptr; }

    ElementType getType() const;
    const char* getName() const;
    bool getBool(bool def) const;
    int32_t getInt(int32_t def) const;
    float getFloat(float def) const;
    const char* getString(const char* def) const;
    // Display text; numbers share one static text that the next call overwrites.
    const char* toString() const;
    const uint8_t* getData(uint32_t* size) const;
    Elem getElem(const char* name) const;
    Elem getElemByPath(const char* path) const;
    int32_t getNumElems() const;
    Elem getElemByIndex(int32_t index) const;

    Elem addArray(const char* name);
    Elem addDict(const char* name);
    Elem addBool(const char* name, bool value);
    Elem addInt(const char* name, int32_t value);
    Elem addFloat(const char* name, float value);
    Elem addString(const char* name, const char* text);
    void removeElem(const char* name);
    void removeElemAt(int32_t index);
    // Releases the tree the handle points to and invalidates the handle.
    void clear();

private:
    Elem _add(int type, const char* name);
    Element* mElem;
};

// The process-wide allocator used while an object writes itself into a new tree.
class Serializable {
public:
    static void setAllocator(Allocator* allocator);
    static Allocator* getAllocator();
    static bool addBool(Element* parent, bool value, const char* name);
    static bool addString(Element* parent, const char* text, const char* name);
    static bool addElement(Element* parent, Element* elem);
};

}  // namespace plist
