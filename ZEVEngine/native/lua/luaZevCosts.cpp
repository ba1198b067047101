/*
 * Wraps or replaces standard script functions so that their work counts against the running call's
 * limit. Where the cost follows from the arguments it is charged before the work; where it shows
 * only in the results or during a table walk, it is charged then. The wrappers end in
 * callLibraryFunction, which expects the stack to hold just the script's arguments.
 */
#include "ZEVEngine/native/lua/luaZevCosts.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ZEVEngine/native/lua/luaZevLimits.h"

namespace {

// Heap bytes a full collection is charged one unit for: about the time of one instruction.
constexpr int64_t kCollectedBytesPerUnit = 4;
// Entries counted before they are charged, for the functions that walk a table.
constexpr int64_t kEntriesPerCharge = 1024;

// An integer argument within the int range (a table position); NaN, infinity and larger numbers are refused.
int64_t positionArg(lua_State* L, int index) {
    const lua_Number value = luaL_checknumber(L, index);
    // Written as a negated range test because NaN fails both comparisons and so is refused too. A
    // fraction is later cut toward zero: 2.9 becomes 2.
    if (!(value >= static_cast<lua_Number>(INT_MIN) && value <= static_cast<lua_Number>(INT_MAX)))
        luaL_argerror(L, index, "number out of range");
    return static_cast<int64_t>(value);
}

int64_t optPositionArg(lua_State* L, int index, int64_t fallback) {
    return lua_isnoneornil(L, index) ? fallback : positionArg(L, index);
}

// Slides the library function under the arguments and calls it. The call consumes them all, so
// whatever remains on the stack is the results, and the top is their count.
int callLibraryFunction(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

}  // namespace

namespace luaCosts {

int unpack(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const int64_t first = optPositionArg(L, 2, 1);
    const int64_t last = optPositionArg(L, 3, static_cast<int64_t>(lua_objlen(L, 1)));
    if (first > last) return 0;
    // 64-bit arithmetic keeps the widest range, INT_MIN to INT_MAX, from overflowing. Positions 2
    // to 4 give 3.
    const int64_t count = last - first + 1;
    if (count >= INT_MAX || !lua_checkstack(L, static_cast<int>(count)))
        return luaL_error(L, "too many results to unpack");
    luaLimits::chargeWork(L, count);
    for (int64_t i = first; i <= last; ++i) lua_rawgeti(L, 1, static_cast<int>(i));
    return static_cast<int>(count);
}

int tableInsert(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    if (lua_gettop(L) == 3) {
        const int64_t position = positionArg(L, 2);
        luaL_argcheck(L, position >= 1, 2, "position out of bounds");
        const auto end = static_cast<int64_t>(lua_objlen(L, 1)) + 1;
        // With 5 elements and position 2, end is 6 and the charge is 4, for elements 2 to 5 moving
        // up. An append moves nothing and costs nothing here.
        if (position < end) luaLimits::chargeWork(L, end - position);
    }
    return callLibraryFunction(L);
}

int tableRemove(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const auto size = static_cast<int64_t>(lua_objlen(L, 1));
    const int64_t position = optPositionArg(L, 2, size);
    // Removing position 2 of 5 charges 3, for elements 3 to 5 moving down.
    if (position >= 1 && position < size) luaLimits::chargeWork(L, size - position);
    return callLibraryFunction(L);
}

int tableMaxn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_Number largest = 0;
    int64_t entries = 0;
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        // Drops the value but keeps the key, which lua_next needs to find the next entry.
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > largest) largest = lua_tonumber(L, -1);
        // A table of 2500 entries is charged as 1024, 1024 and, after the loop, 452.
        if (++entries == kEntriesPerCharge) {
            luaLimits::chargeWork(L, entries);
            entries = 0;
        }
    }
    luaLimits::chargeWork(L, entries);
    lua_pushnumber(L, largest);
    return 1;
}

int chargeFirstText(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING) luaLimits::chargeWork(L, static_cast<int64_t>(lua_objlen(L, 1)));
    return callLibraryFunction(L);
}

int chargeTextResults(lua_State* L) {
    const int results = callLibraryFunction(L);
    int64_t bytes = 0;
    for (int i = 1; i <= results; ++i) {
        // The type test also matters because lua_objlen would turn a number result into a string
        // in place.
        if (lua_type(L, i) == LUA_TSTRING) bytes += static_cast<int64_t>(lua_objlen(L, i));
    }
    luaLimits::chargeCopy(L, bytes);
    return results;
}

int collectGarbage(lua_State* L) {
    static const char* const kOptions[] = {"collect", "step", "count", nullptr};
    const int option = luaL_checkoption(L, 1, "collect", kOptions);
    if (option == 2) {
        // Whole kilobytes plus the remaining bytes as a fraction: 2 KB and 512 bytes give 2.5.
        lua_pushnumber(L, lua_gc(L, LUA_GCCOUNT, 0) + lua_gc(L, LUA_GCCOUNTB, 0) / 1024.0);
        return 1;
    }
    // Widened before multiplying so that a large heap cannot overflow an int. A heap of 1000 KB is
    // 1024000 bytes, charged as 256000 units, for a step as for a full collection.
    const int64_t heapBytes = int64_t{lua_gc(L, LUA_GCCOUNT, 0)} * 1024;
    luaLimits::chargeWork(L, heapBytes / kCollectedBytesPerUnit);
    if (option == 0) {
        lua_gc(L, LUA_GCCOLLECT, 0);
        lua_pushinteger(L, 0);
        return 1;
    }
    const lua_Number size = luaL_optnumber(L, 2, 0);
    // Negative sizes and NaN become 0 and large ones stop at INT_MAX, since converting a double
    // outside the int range is undefined.
    const int stepSize = size > 0 ? (size < INT_MAX ? static_cast<int>(size) : INT_MAX) : 0;
    lua_pushboolean(L, lua_gc(L, LUA_GCSTEP, stepSize));
    return 1;
}

int setEnvironment(lua_State* L) {
    luaL_argcheck(L, !(lua_type(L, 1) == LUA_TNUMBER && lua_tonumber(L, 1) == 0), 1,
                  "the thread's globals are not for scripts to replace");
    return callLibraryFunction(L);
}

int doNothing(lua_State*) { return 0; }

}  // namespace luaCosts
