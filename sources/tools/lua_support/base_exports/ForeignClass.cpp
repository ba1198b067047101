#include "sources/tools/lua_support/base_exports/ForeignClass.h"

#include <cstring>

#include "ZEVEngine/native/lua/luaZevRaw.h"

namespace {

// "__gc" of a class made here: a handle lets go of its object's live cell.
int releaseHandle(lua_State* L) {
    if (lua_type(L, 1) != LUA_TUSERDATA) return 0;
    if (auto* container = static_cast<LuaPtrContainer*>(lua_touserdata(L, 1))) container->release();
    return 0;
}

}  // namespace

namespace foreign_class {

void ensureClassTable(lua_State* L, const char* metatable) {
    if (!luaPushClassTable(L, metatable)) {
        lua_pop(L, 1);
        return;
    }
    luaSetClassMethod(L, metatable, "__gc", releaseHandle);
    const char* scriptName = std::strncmp(metatable, "luaL_", 5) == 0 ? metatable + 5 : metatable;
    luaRawSetGlobal(L, scriptName);
}

}  // namespace foreign_class
