#include "sources/tools/lua_support/game_constants/gameConstants.h"

#include <cstdio>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/lua/luaZevRaw.h"
#include "sources/tools/lua_support/game_constants/gameConstantsTable.h"

namespace game_constants {

namespace {

// Pushes the class table of `name`: the global when the class is registered, else the class table of the
// metatable "luaL_" + name (made when missing), stored as the global.
void pushClassTable(lua_State* L, const char* name) {
    luaRawGetGlobal(L, name);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    char metatable[64];
    std::snprintf(metatable, sizeof(metatable), "luaL_%s", name);
    luaPushClassTable(L, metatable);
    lua_pushvalue(L, -1);
    luaRawSetGlobal(L, name);
}

// Pushes a plain table: the global, or a new empty one.
void pushPlainTable(lua_State* L, const char* name) {
    luaRawGetGlobal(L, name);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
}

template <void (*PushTable)(lua_State*, const char*)>
void registerConstant(lua_State* L, const LuaRegEntry& entry) {
    PushTable(L, entry.table);
    if (!lua_istable(L, -1)) {
        ZEV_LOG_ERROR("Fail to register constant '%s': global '%s' is not a table\n", entry.name, entry.table);
        lua_pop(L, 1);
        return;
    }
    lua_pushnumber(L, entry.value);
    luaRawSetField(L, -2, entry.name);
    luaRawSetGlobal(L, entry.table);
}

}  // namespace

void registerAll() {
    for (size_t i = 0; i < kNumConstants; ++i) {
        const Constant& constant = kConstants[i];
        LuaRegEntry entry;
        entry.callback = isClassTable(constant.table) ? registerConstant<pushClassTable>
                                                      : registerConstant<pushPlainTable>;
        entry.name = constant.name;
        entry.table = constant.table;
        entry.value = constant.value;
        luaZev::getEnumsList().add(entry);
    }
}

}  // namespace game_constants
