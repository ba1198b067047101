#pragma once

#include <cstdint>

// Base of shared engine resources: the count is 1 after construction and the last release calls destroy.
class RefCount {
public:
    RefCount() = default;
    RefCount(const RefCount&) = delete;
    RefCount& operator=(const RefCount&) = delete;

    // Ends the object once its count reaches 0: deletes it, or returns it to its registry or pool.
    virtual void destroy();
    virtual ~RefCount() = default;

    void addRef() { ++mRefCount; }
    // A release without a reference left raises "mRefCount > 0" and does nothing more.
    void release();
    int32_t getRefCount() const { return mRefCount; }

protected:
    int32_t mRefCount = 1;
};

// Holds one reference (or none) and releases it on reset and destruction.
class RefHolder {
public:
    RefHolder() = default;
    // Takes over a reference the caller already holds.
    explicit RefHolder(RefCount* ref) : mRef(ref) {}
    RefHolder(RefHolder&& other) noexcept : mRef(other.mRef) { other.mRef = nullptr; }
    RefHolder& operator=(RefHolder&& other) noexcept;
    RefHolder(const RefHolder&) = delete;
    RefHolder& operator=(const RefHolder&) = delete;
    ~RefHolder() { reset(); }

    // Releases the held reference, if any, and holds none.
    void reset();
    // Releases the held reference and takes over ref.
    void reset(RefCount* ref);
    RefCount* get() const { return mRef; }
    explicit operator bool() const { return mRef != nullptr; }

private:
    RefCount* mRef = nullptr;
};
