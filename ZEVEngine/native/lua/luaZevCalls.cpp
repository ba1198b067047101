#include "ZEVEngine/native/lua/luaZevCalls.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"
#include "ZEVEngine/native/lua/luaZevRepeats.h"

namespace script_call_observer {

namespace {

const Observer kDefault{[](lua_State*, const char*, const char*, int) {}};
Observer gObserver = kDefault;

}  // namespace

void install(const Observer& observer) { gObserver = observer; }
void remove() { gObserver = kDefault; }
const Observer& current() { return gObserver; }

}  // namespace script_call_observer

namespace {

constexpr int kTracebackFirstLevels = 10;
constexpr int kTracebackLastLevels = 11;
constexpr size_t kWarningCapacity = 512;

// Native lookups run inside the protected call, so a lookup on a value that is not a table is a
// script error, not a panic. Stack: table name or nil, name, arguments.
// Admits the lookup of `name` (in the global table `table`, when given) by the key "table.name", which counts its
// stops as a function's; false when it is no longer made.
bool admitLookup(lua_State* L, const char* table, const char* name) {
    if (table)
        lua_pushfstring(L, "%s.%s", table, name);
    else
        lua_pushstring(L, name);
    const bool admitted = luaLimits::admitCall(L, lua_gettop(L), table, name);
    lua_pop(L, 1);
    return admitted;
}

// The trampolines check their arguments as any native function does (scripts are given none of them): a table name
// or nil, and a name.
void checkNames(lua_State* L) {
    luaL_checkstring(L, 2);
    if (!lua_isnil(L, 1)) luaL_checkstring(L, 1);
}

int callByName(lua_State* L) {
    checkNames(L);
    const char* name = lua_tostring(L, 2);
    if (!admitLookup(L, lua_tostring(L, 1), name)) return 0;
    bool found = false;
    if (!lua_isnil(L, 1)) {
        lua_pushvalue(L, 1);
        lua_gettable(L, LUA_GLOBALSINDEX);
        if (!lua_isnil(L, -1)) {
            lua_getfield(L, -1, name);
            lua_remove(L, -2);
            found = true;
        } else {
            lua_pop(L, 1);
        }
    }
    if (!found) lua_getfield(L, LUA_GLOBALSINDEX, name);
    if (!luaLimits::admitCall(L, lua_gettop(L), lua_tostring(L, 1), name)) return 0;
    script_call_observer::current().onCall(L, lua_tostring(L, 1), name, 0);
    lua_replace(L, 1);
    lua_remove(L, 2);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Stack: reference, method name, arguments; calls the method with the referenced table first. The reference is an
// integer, the name a text.
int callByRef(lua_State* L) {
    const lua_Number given = luaL_checknumber(L, 1);
    luaL_argcheck(L, given >= INT_MIN && given <= INT_MAX, 1, "not a reference");
    const int ref = static_cast<int>(given);
    luaL_checkstring(L, 2);
    const int numArgs = lua_gettop(L) - 2;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    // The method's lookup counts its stops under the table.
    if (!luaLimits::admitCall(L, lua_gettop(L), nullptr, lua_tostring(L, 2))) return 0;
    lua_getfield(L, -1, lua_tostring(L, 2));
    if (!luaLimits::admitCall(L, lua_gettop(L), nullptr, lua_tostring(L, 2))) return 0;
    script_call_observer::current().onCall(L, nullptr, lua_tostring(L, 2), ref);
    lua_replace(L, 1);
    lua_replace(L, 2);
    lua_call(L, numArgs + 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Stack: table name or nil, name. A value that cannot be indexed has no field; a script's __index runs as script
// code, inside the protected call.
int hasByName(lua_State* L) {
    checkNames(L);
    const char* name = lua_tostring(L, 2);
    if (!admitLookup(L, lua_tostring(L, 1), name)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    if (lua_isnil(L, 1)) {
        lua_getfield(L, LUA_GLOBALSINDEX, name);
    } else {
        lua_pushvalue(L, 1);
        lua_gettable(L, LUA_GLOBALSINDEX);
        if (lua_istable(L, -1) || lua_isuserdata(L, -1))
            lua_getfield(L, -1, name);
        else
            lua_pushnil(L);
    }
    lua_pushboolean(L, !lua_isnil(L, -1));
    return 1;
}

bool isCallTrampoline(lua_CFunction f) { return f == callByName || f == callByRef; }

// Pushes the state's one closure of the native function, made on first use and kept in the registry under the
// function's address, so that calls made every frame allocate no closure.
void pushKeptFunction(lua_State* L, lua_CFunction f) {
    void* key = reinterpret_cast<void*>(f);
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    lua_pushcfunction(L, f);
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

bool isTrampolineLevel(lua_State* L1, int level) {
    lua_Debug ar;
    if (!lua_getstack(L1, level, &ar)) return false;
    lua_getinfo(L1, "f", &ar);
    const bool trampoline = isCallTrampoline(lua_tocfunction(L1, -1));
    lua_pop(L1, 1);
    return trampoline;
}


// Appends one level's text to the traceback text on the top of L.
void appendLevel(lua_State* L, lua_State* L1, int level) {
    lua_Debug ar;
    if (!lua_getstack(L1, level, &ar)) return;
    lua_getinfo(L1, "Slnf", &ar);
    if (L1 != L) lua_xmove(L1, L, 1);
    const int fnIndex = lua_gettop(L);
    if (isCallTrampoline(lua_tocfunction(L, fnIndex))) {
        lua_pop(L, 1);
        return;
    }
    lua_pushfstring(L, "\n\t[ %s ]:", ar.short_src);
    if (ar.currentline > 0) lua_pushfstring(L, "%d:", ar.currentline);
    lua_pushliteral(L, " in ");
    if (*ar.namewhat != '\0') {
        lua_pushfstring(L, "function '%s'", ar.name);
    } else if (*ar.what == 'm') {
        lua_pushliteral(L, "main chunk");
    } else if (*ar.what == 'C') {
        if (!luaZevDetail::pushGlobalFuncName(L, fnIndex)) lua_pushliteral(L, "?");
    } else {
        lua_pushfstring(L, "function <[ %s ]:%d>", ar.short_src, ar.linedefined);
    }
    const int pieces = lua_gettop(L) - fnIndex;
    lua_remove(L, fnIndex);
    lua_concat(L, pieces + 1);
}

}  // namespace

int pcallMessageHandler(lua_State* L) {
    if (!lua_isstring(L, 1)) lua_pushliteral(L, "no error message");
    lua_pushliteral(L, "\n");
    luaTraceback(L, L);
    lua_concat(L, 3);
    return 1;
}

void reportLuaError(lua_State* L) {
    luaZev::ErrorCallback callback = luaZev::getErrorCallback();
    if (!callback) return;
    callback(lua_isstring(L, -1) ? lua_tostring(L, -1) : "<no error string>");
}

namespace {

// The name a refused call is logged by: the names a trampoline was given, else the global that holds the function.
std::string nameOfCall(lua_State* L, int fn) {
    const lua_CFunction f = lua_tocfunction(L, fn);
    const char* name = lua_tostring(L, fn + 2);
    if ((f == callByName || f == hasByName) && name) {
        const char* table = lua_tostring(L, fn + 1);
        return table ? std::string(table) + "." + name : std::string(name);
    }
    if (f == callByRef && name) return std::string("<object>:") + name;
    if (luaZevDetail::pushGlobalFuncName(L, fn)) {
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    return "<function>";
}

}  // namespace

int callLuaProtected(lua_State* L, int numArgs, int numResults) {
    const int handler = lua_gettop(L) - numArgs;
    // Pushed before the call is entered: a push of the program's own between calls is never refused for the script
    // memory limit (made on first use, the handler's closure allocates), and it stands outside the protected call.
    pushKeptFunction(L, pcallMessageHandler);
    lua_insert(L, handler);
    if (!luaLimits::enterScriptCall(L)) {
        luaLimits::logRefusedCall(nameOfCall(L, handler + 1).c_str());
        lua_settop(L, handler - 1);
        for (int i = 0; i < numResults; ++i) lua_pushnil(L);
        return 0;
    }
    const int status = lua_pcall(L, numArgs, numResults, handler);
    // Left first: the explanation's push stands outside the protected call, where the limit must not refuse it.
    luaLimits::leaveScriptCall(L);
    if (status == LUA_ERRMEM) luaLimits::explainMemoryError(L);
    lua_remove(L, handler);
    if (status != 0) {
        for (int i = 0; i < numResults; ++i) {
            lua_pushnil(L);
            lua_insert(L, -2);
        }
        reportLuaError(L);
    }
    return status;
}

void luaTraceback(lua_State* L, lua_State* L1) {
    lua_checkstack(L, 16);
    int count = luaZevDetail::countLevels(L1);
    if (count > 0 && isTrampolineLevel(L1, count)) --count;  // the program's own call, not a script level
    lua_pushliteral(L, "stack traceback:");
    for (int level = 1; level <= count; ++level) {
        if (count > kTracebackFirstLevels + kTracebackLastLevels + 1 && level == kTracebackFirstLevels + 1) {
            lua_pushliteral(L, "\n\t...");
            lua_concat(L, 2);
            level = count - kTracebackFirstLevels;
        }
        appendLevel(L, L1, level);
    }
}

namespace {

void scriptWarning(lua_State* L, int argument, const char* function, const char* format, va_list args) {
    char text[kWarningCapacity];
    std::vsnprintf(text, sizeof(text), format, args);
    luaTraceback(L, L);
    const char* traceback = lua_tostring(L, -1);
    if (isNewLuaWarning(text, traceback, argument)) {
        zev_log(elWarning, __FILE__, function, __LINE__, "%s", text);
        zev_log(elWarning, __FILE__, "debugPrintLuaTraceback", __LINE__, "%s\n", traceback);
    }
    lua_pop(L, 1);
}

}  // namespace

void luaScriptWarning(lua_State* L, const char* function, const char* format, ...) {
    va_list args;
    va_start(args, format);
    scriptWarning(L, 0, function, format, args);
    va_end(args);
}

void luaArgumentWarning(lua_State* L, int index, const char* function, const char* format, ...) {
    va_list args;
    va_start(args, format);
    scriptWarning(L, index, function, format, args);
    va_end(args);
}

std::string luaCurrentScriptStack() {
    lua_State* L = luaZev::getLuaState();
    lua_Debug ar;
    if (!L || !lua_getstack(L, 1, &ar)) return std::string();
    luaTraceback(L, L);
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
}

bool hasLuaProc(const char* table, const char* name) {
    lua_State* L = luaZev::getLuaState();
    if (!L || !name) return false;
    const int top = lua_gettop(L);
    pushKeptFunction(L, hasByName);
    LuaConvert<const char*>::to(L, table);
    lua_pushstring(L, name);
    bool has = false;
    if (callLuaProtected(L, 2, 1) != 0)
        luaZevDetail::logCallFailure(L, elWarning, "hasLuaProc", "%s %s\n", name);
    else
        has = lua_toboolean(L, -1);
    lua_settop(L, top);
    return has;
}

namespace luaZevDetail {

int countLevels(lua_State* L1) {
    lua_Debug ar;
    int existing = 0;
    int missing = 1;
    while (lua_getstack(L1, missing, &ar)) {
        existing = missing;
        missing *= 2;
    }
    while (missing - existing > 1) {
        const int middle = (existing + missing) / 2;
        if (lua_getstack(L1, middle, &ar))
            existing = middle;
        else
            missing = middle;
    }
    return existing;
}

bool pushGlobalFuncName(lua_State* L, int fnIndex) {
    const int base = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX)) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            if (lua_rawequal(L, -1, fnIndex)) {
                lua_pushfstring(L, "function '%s'", lua_tostring(L, -2));
                lua_replace(L, base + 1);
                lua_settop(L, base + 1);
                return true;
            }
            if (lua_type(L, -1) == LUA_TTABLE) {
                lua_pushnil(L);
                while (lua_next(L, -2)) {
                    if (lua_type(L, -2) == LUA_TSTRING && lua_rawequal(L, -1, fnIndex)) {
                        lua_pushfstring(L, "function '%s.%s'", lua_tostring(L, base + 1), lua_tostring(L, -2));
                        lua_replace(L, base + 1);
                        lua_settop(L, base + 1);
                        return true;
                    }
                    lua_pop(L, 1);
                }
            }
        }
        lua_pop(L, 1);
    }
    return false;
}

void pushNamedCall(lua_State* L, const char* table, const char* name) {
    pushKeptFunction(L, callByName);
    LuaConvert<const char*>::to(L, table);
    lua_pushstring(L, name ? name : "");
}

void pushRefCall(lua_State* L, int ref, const char* name) {
    pushKeptFunction(L, callByRef);
    lua_pushinteger(L, ref);
    lua_pushstring(L, name ? name : "");
}

void logCallFailure(lua_State* L, int level, const char* function, const char* format, const char* name) {
    const char* text = lua_tostring(L, -1);
    if (!text) text = "";
    if (!isNewLuaFailure(function, name, text)) {
        lua_pop(L, 1);
        return;
    }
    if (name)
        zev_log(level, __FILE__, function, __LINE__, format, name, text);
    else
        zev_log(level, __FILE__, function, __LINE__, format, text);
    lua_pop(L, 1);
}

}  // namespace luaZevDetail
