/*
 * Turns exported functions, classes and constants into list entries, and holds the callbacks that
 * write such entries into a Lua state. Exporting touches no state: it only adds an entry with its
 * callback to the luaZev list for its kind. The callback later gets a state and the entry, and
 * sets the globals raw, so no script metamethod runs.
 */
#include "ZEVEngine/native/lua/luaZevExport.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevRaw.h"

namespace {

void registerFunction(lua_State* L, const LuaRegEntry& entry) {
    lua_pushcfunction(L, entry.function);
    luaRawSetGlobal(L, entry.name);
}

// The class table is the global <name>, its own __index and what getmetatable gives for the class's userdata;
// their metatable is the registry entry "luaL_<name>".
void registerClass(lua_State* L, const LuaRegEntry& entry) {
    const auto* cls = static_cast<const LuaClassExport*>(entry.payload);
    const char* metatable = cls->info->metatable;
    luaPushClassTable(L, metatable);
    for (const luaL_Reg* reg = cls->methods.getRegs(); reg->name; ++reg)
        luaSetClassMethod(L, metatable, reg->name, reg->func);
    // The metatable is pushed above the class table only to receive the class info; the pop brings
    // the class table back to the top, where luaRawSetGlobal takes its value.
    luaL_getmetatable(L, metatable);
    luaSetClassInfo(L, -1, *cls->info);
    lua_pop(L, 1);
    luaRawSetGlobal(L, cls->info->scriptName);
}

void registerConstant(lua_State* L, const LuaRegEntry& entry) {
    if (!entry.table) {
        lua_pushnumber(L, entry.value);
        luaRawSetGlobal(L, entry.name);
        return;
    }
    luaRawGetGlobal(L, entry.table);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
    } else if (!lua_istable(L, -1)) {
        ZEV_LOG_ERROR("Fail to register constant '%s': global '%s' is not a table\n", entry.name, entry.table);
        // The global keeps its non-table value and this constant is dropped.
        lua_pop(L, 1);
        return;
    }
    lua_pushnumber(L, entry.value);
    luaRawSetField(L, -2, entry.name);
    // Needed for a table made above, which no global holds yet; an existing table is just stored
    // again.
    luaRawSetGlobal(L, entry.table);
}

}  // namespace

void LuaMethodTable::addMethod(const char* name, lua_CFunction function) {
    // One slot stays free for the closing null pair: the 223rd method goes to index 222 and the
    // pair to 223, the last of 224.
    if (mNumRegs >= kCapacity - 1) {
        __zev_assert(__FILE__, __LINE__, "numRegs < (128+64+32)-1");
        return;
    }
    mRegs[mNumRegs++] = {name, function};
    mRegs[mNumRegs] = {nullptr, nullptr};
}

namespace luaZevDetail {

LuaPtrContainer* selfContainer(lua_State* L, const char* metatable) {
    if (lua_type(L, 1) == LUA_TTABLE) return nullptr;
    // A mismatch raises a script error and does not return, so null from here means only a table.
    return static_cast<LuaPtrContainer*>(luaL_checkudata(L, 1, metatable));
}

void warnGoneSelf(lua_State* L, const char* metatable) {
    luaScriptWarning(L, "luaMethod", "method called on a gone object of [%s]\n", metatable);
}

void appendClass(LuaClassExport& cls) {
    LuaRegEntry entry;
    entry.callback = registerClass;
    entry.name = cls.info->scriptName;
    // Only the address is kept, so cls must outlive the entry; luaClassExport provides a static
    // object.
    entry.payload = &cls;
    luaZev::getClassesList().add(entry);
}

}  // namespace luaZevDetail

void luaExportFunctions(std::initializer_list<luaL_Reg> functions) {
    for (const luaL_Reg& function : functions) {
        LuaRegEntry entry;
        entry.callback = registerFunction;
        entry.name = function.name;
        entry.function = function.func;
        luaZev::getFuncsList().add(entry);
    }
}

void luaExportConstants(const char* table, std::initializer_list<LuaConstant> constants) {
    for (const LuaConstant& constant : constants) {
        LuaRegEntry entry;
        entry.callback = registerConstant;
        entry.name = constant.name;
        entry.table = table;
        entry.value = constant.value;
        luaZev::getEnumsList().add(entry);
    }
}
