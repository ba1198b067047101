/*
 * Converts a property-list tree to Lua values by recursion, leaving exactly one value on the stack
 * for each element. Scalars are pushed directly, while containers become a table that is filled
 * child by child.
 */
#include "sources/tools/lua_support/plist_to_lua.h"

#include <lua.hpp>

namespace {

// The root has depth 0, so a container at depth 64 is still converted and its children become nil.
constexpr int kMaxDepth = 64;

void push(lua_State* L, plist::Elem elem, int depth) {
    // Three slots cover the table, a key and a child's value. A nil is pushed even on failure,
    // because the caller's lua_settable counts on a value.
    if (!elem.isValid() || depth > kMaxDepth || !lua_checkstack(L, 3)) {
        lua_pushnil(L);
        return;
    }
    switch (elem.getType()) {
        case plist::tBool: lua_pushboolean(L, elem.getBool(false)); break;
        case plist::tInt: lua_pushinteger(L, elem.getInt(0)); break;
        case plist::tFloat: lua_pushnumber(L, elem.getFloat(0)); break;
        case plist::tString: lua_pushstring(L, elem.getString("")); break;
        case plist::tData: {
            uint32_t size = 0;
            const uint8_t* bytes = elem.getData(&size);
            // The explicit length keeps zero bytes inside the data.
            lua_pushlstring(L, reinterpret_cast<const char*>(bytes), bytes ? size : 0);
            break;
        }
        case plist::tArray:
        case plist::tDict: {
            const bool dict = elem.getType() == plist::tDict;
            const int32_t count = elem.getNumElems();
            lua_createtable(L, dict ? 0 : count, dict ? count : 0);
            for (int32_t i = 0; i < count; ++i) {
                const plist::Elem child = elem.getElemByIndex(i);
                if (dict)
                    lua_pushstring(L, child.getName() ? child.getName() : "");
                else
                    lua_pushinteger(L, i + 1);
                push(L, child, depth + 1);
                // Pops key and value, so the table is on top again for the next child. A nil child
                // leaves its key absent.
                lua_settable(L, -3);
            }
            break;
        }
        default: lua_pushnil(L); break;
    }
}

}  // namespace

void pushPlistToLua(lua_State* L, plist::Elem elem) { push(L, elem, 0); }
