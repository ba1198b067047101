/*
 * Lends the Lua state's own allocator to the property-list trees of scripts and counts their
 * elements against a fixed share. allocatorOf keeps one TreeMemory in gMemory and swaps it when
 * another state asks; trees then draw blocks through allocateMemory and report elements through
 * admitElement and elementReleased. stateClosing cuts the tie to the state, and admit tests
 * beforehand whether a change would fit.
 */
#include "ZEVEngine/native/lua/luaZevTreeMemory.h"

#include <lua.hpp>

#include <cstring>

#include "ZEVEngine/native/core/zev_log.h"

namespace {

// Each block carries its size ahead of it: the state's allocator is told the size of what it frees.
constexpr size_t kHeader = 8;

class TreeMemory final : public plist::Allocator {
public:
    explicit TreeMemory(lua_State* L) : plist::Allocator(0), mState(L) {}

    // For 24 bytes the state gives 32; the total 32 is stored in front and the caller gets the
    // address 8 bytes in, from which freeMemory steps back.
    void* allocateMemory(uint32_t size) override {
        if (!mState || !size) return nullptr;
        void* ud = nullptr;
        lua_Alloc alloc = lua_getallocf(mState, &ud);
        auto* block = static_cast<uint8_t*>(alloc(ud, nullptr, 0, kHeader + size));
        if (!block) return nullptr;
        const uint64_t total = kHeader + size;
        std::memcpy(block, &total, sizeof(total));
        return block + kHeader;
    }

    void freeMemory(void* ptr) override {
        if (!ptr || !mState) return;
        uint8_t* block = static_cast<uint8_t*>(ptr) - kHeader;
        uint64_t total = 0;
        std::memcpy(&total, block, sizeof(total));
        void* ud = nullptr;
        lua_Alloc alloc = lua_getallocf(mState, &ud);
        alloc(ud, block, static_cast<size_t>(total), 0);
    }

    bool admitElement() override {
        if (mElements < luaTreeMemory::kElementShare) {
            ++mElements;
            // A success rearms the log, so each run of refusals logs once.
            mShareRefused = false;
            return true;
        }
        if (!mShareRefused)
            ZEV_LOG_ERROR("Script property lists hold their share of %u elements; no more are made\n",
                          luaTreeMemory::kElementShare);
        mShareRefused = true;
        return false;
    }

    void elementReleased() override { --mElements; }

    lua_State* getState() const { return mState; }
    // From here allocateMemory gives null and freeMemory does nothing, so a late release never
    // calls into a closed state.
    void close() { mState = nullptr; }
    uint32_t getElements() const { return mElements; }

private:
    lua_State* mState;
    uint32_t mElements = 0;
    bool mShareRefused = false;
};

// One state at a time: the allocator of the current one.
TreeMemory* gMemory = nullptr;

}  // namespace

namespace luaTreeMemory {

plist::Allocator* allocatorOf(lua_State* L) {
    if (gMemory && gMemory->getState() != L) {
        gMemory->close();
        gMemory->release();
        gMemory = nullptr;
    }
    if (!gMemory) gMemory = new TreeMemory(L);
    return gMemory;
}

void stateClosing(lua_State* L) {
    if (!gMemory || gMemory->getState() != L) return;
    gMemory->close();
    gMemory->release();
    gMemory = nullptr;
}

bool admit(lua_State* L, uint64_t bytes, const char* what) {
    // Capped so the cast to size_t cannot truncate where size_t is 32 bits.
    if (bytes > SIZE_MAX / 2) bytes = SIZE_MAX / 2;
    void* ud = nullptr;
    lua_Alloc alloc = lua_getallocf(L, &ud);
    // Calling the allocator directly reports failure as null instead of raising a Lua error; the
    // probe is freed at once.
    void* probe = alloc(ud, nullptr, 0, static_cast<size_t>(bytes));
    if (!probe) {
        ZEV_LOG_WARNING("%s refused: %llu bytes more would pass the script memory limit\n", what,
                        static_cast<unsigned long long>(bytes));
        return false;
    }
    alloc(ud, probe, static_cast<size_t>(bytes), 0);
    return true;
}

uint32_t elementsHeld() { return gMemory ? gMemory->getElements() : 0; }

}  // namespace luaTreeMemory
