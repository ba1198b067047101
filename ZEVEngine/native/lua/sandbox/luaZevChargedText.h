#pragma once

#include <lua.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"

// A text a native function makes for the scripts piece by piece (in the library's buffer, above one slot of its
// own, so it uses the stack as luaL_Buffer does), charged to the running call's limits as it grows: long pieces go
// in slices, each charged, so making a long text reads the deadline as it goes and stops there.
class ChargedText {
public:
    explicit ChargedText(lua_State* L) : mL(L) {
        lua_pushnil(L);
        mSlot = lua_gettop(L);
        luaL_buffinit(L, &mBuffer);
    }
    ChargedText(const ChargedText&) = delete;
    ChargedText& operator=(const ChargedText&) = delete;

    // Adds bytes that stay in place until the text is made (an argument's, a table's text).
    void add(const char* text, size_t length) {
        while (length > 0) {
            const size_t slice = std::min(length, kBytesPerCharge);
            if (slice < LUAL_BUFFERSIZE) {
                luaL_addlstring(&mBuffer, text, slice);
            } else {
                lua_pushlstring(mL, text, slice);
                luaL_addvalue(&mBuffer);
            }
            text += slice;
            length -= slice;
            count(slice);
        }
    }

    // Adds the text or number on the top, which is popped; a long one is kept in the slot while its slices go in.
    void addValue() {
        size_t length = 0;
        const char* text = lua_tolstring(mL, -1, &length);
        if (length <= kBytesPerCharge) {
            luaL_addvalue(&mBuffer);
            count(length);
            return;
        }
        lua_replace(mL, mSlot);
        add(text, length);
    }

    // Pushes the text made in place of the slot.
    void push() {
        luaL_pushresult(&mBuffer);
        lua_replace(mL, mSlot);
        luaLimits::chargeCopy(mL, static_cast<int64_t>(mPending));
        mPending = 0;
    }

private:
    static constexpr size_t kBytesPerCharge = 64 * 1024;

    void count(size_t bytes) {
        mPending += bytes;
        if (mPending < kBytesPerCharge) return;
        luaLimits::chargeCopy(mL, static_cast<int64_t>(mPending));
        mPending = 0;
    }

    lua_State* mL;
    int mSlot = 0;
    luaL_Buffer mBuffer;
    size_t mPending = 0;
};
