/*
 * Owns the program's single Lua state, from creation to closing, and loads script text into it.
 * create opens the libraries, installs the module loader, runs the registration lists and then
 * starts scripts/init.lua if present. Modules reached through require and files run by loadScript
 * meet in loadScript_with_data, which unpacks, checks and parses them. The lists outlive a state,
 * so a later create registers the same entries again.
 */
#include "ZEVEngine/native/lua/luaZev.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/lua/luaZevRaw.h"
#include "ZEVEngine/native/lua/luaZevRepeats.h"
#include "ZEVEngine/native/lua/sandbox/luaZevSafeLibs.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptFunctions.h"
#include "ZEVEngine/native/tools/compression/compression.h"
#include "ZEVEngine/native/tools/simple_string.h"

namespace {

// Null before create, after destroy and when creation failed; callers of getLuaState have to
// expect that.
lua_State* gLuaState = nullptr;
luaZev::ErrorCallback gLuaErrorCallback = nullptr;

constexpr size_t kModuleNameCapacity = 256;
constexpr size_t kPathCapacity = 512;
constexpr size_t kParseErrorCapacity = 2048;
constexpr size_t kNotFoundCapacity = 512;
constexpr int kInitialStackSlots = 128;
constexpr size_t kReservedCallbacks = 128;

// Loads "scripts/<name>.lua" from the data storage as a function on the stack top; false, with
// nothing pushed, when the file is missing or does not load.
bool loadModule(lua_State* L, const char* name) {
    const SimpleString<kModuleNameCapacity> moduleName(name);
    SimpleString<kPathCapacity> path;
    // Dots in the name are kept: "ui.menu" is looked up as scripts/ui.menu.lua, whereas Lua's own
    // path search would turn the dot into a directory separator.
    path.format("scripts/%s.lua", moduleName.c_str());
    uint32_t size = 0;
    char* data = file::readData(file::stData, path, &size);
    if (!data) {
        zev_log(elError, __FILE__, "custom_load", __LINE__, "no file with name '%s' and path '%s'\n",
                moduleName.c_str(), path.c_str());
        return false;
    }
    const bool loaded = loadScript_with_data(L, data, size, moduleName);
    // The parsed function no longer needs the source buffer, so it is released on success and
    // failure alike.
    zev_free(data);
    return loaded;
}

// zev_loadfile: the program's loader, first in package.loaders. A missing module gives its name,
// so that require asks the next loader and names the module in its message.
int custom_load(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    if (!loadModule(L, name)) lua_pushstring(L, name);
    return 1;
}

// zev_loadfileToEnvironment(name, env): the loaded function with env as its environment, or env
// itself when the script does not load.
int loadfileToEnvironment(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    if (!loadModule(L, name)) {
        lua_pushvalue(L, 2);
        return 1;
    }
    lua_pushvalue(L, 2);
    // The function sits just below the pushed table; lua_setfenv pops the table and leaves the
    // function on top as the result.
    lua_setfenv(L, -2);
    return 1;
}

// A state closed from inside one of its own calls (a script's export that restarts the game) is closed at the
// graveyard's next sweep: the program's frames below the call still run on it until they return.
void closeState() {
    if (!gLuaState) return;
    // Flushed while the state and the error callback are still set. Both are cleared before the
    // closing starts, so finalizers that ask getLuaState during it get null.
    flushRepeatedLuaErrors();
    lua_State* L = gLuaState;
    gLuaState = nullptr;
    gLuaErrorCallback = nullptr;
    if (luaLimits::isInCall(L))
        graveyard::bury(L, [](void* state) { luaLimits::closeState(static_cast<lua_State*>(state)); });
    else
        luaLimits::closeState(L);
}

void setPackagePath(lua_State* L) {
    SimpleString<kPathCapacity> path;
    // Replaces the search path instead of extending it, so Lua's own file loader looks only in the
    // data folder's scripts directory.
    path.format("%s/scripts/?.lua", app::getInitParams()->dataPath);
    luaRawGetGlobal(L, "package");
    lua_pushstring(L, path.c_str());
    luaRawSetField(L, -2, "path");
    lua_pop(L, 1);
}

}  // namespace

LuaRegList::LuaRegList(const char* name) : mName(name) { mEntries.reserve(kReservedCallbacks); }

void LuaRegList::add(const LuaRegEntry& entry) {
    // registerAll calls each entry's callback without testing it, so a null one must not enter the
    // list.
    if (!entry.callback) {
        __zev_assert(__FILE__, __LINE__, "regF");
        return;
    }
    mEntries.push_back(entry);
}

void LuaRegList::moveTail(int first, int to) {
    if (to < 0 || to > first || first > size()) {
        __zev_assert(__FILE__, __LINE__, "to >= 0 && to <= first && first <= size()");
        return;
    }
    // Moves the entries from first to the end in front of position to, keeping the order inside
    // both groups. With A B C D E, first 3 and to 1 give A D E B C. When first equals size() the
    // tail is empty and nothing changes.
    std::rotate(mEntries.begin() + to, mEntries.begin() + first, mEntries.end());
}

void registerAll(const LuaRegList& list) {
    ZEV_LOG_INFO("Registering %d lua %s\n", list.size(), list.getName());
    lua_State* L = luaZev::getLuaState();
    if (!L) return;
    for (int i = 0; i < list.size(); ++i) list[i].callback(L, list[i]);
}

// On success exactly one function is left on the stack; on failure the stack is as before. The
// caller keeps ownership of data, while the unpacked copy is freed here on every way out.
bool loadScript_with_data(lua_State* L, char* data, uint32_t size, const char* chunkName) {
    uint8_t* unpacked = nullptr;
    if (zeva_isPacked(data, size)) {
        uint32_t unpackedSize = 0;
        unpacked = zeva_decompress(reinterpret_cast<uint8_t*>(data), size, &unpackedSize);
        if (!unpacked || unpackedSize == 0) {
            zev_free(unpacked);
            ZEV_LOG_ERROR("Lua script '%s' was failed to decompress\n", chunkName);
            return false;
        }
        // From here on the unpacked bytes stand in for the input, so the check for precompiled
        // code also covers a chunk that arrived packed.
        data = reinterpret_cast<char*>(unpacked);
        size = unpackedSize;
    }
    // Precompiled chunks are not checked by the library and can break the state: source text only.
    if (size > 0 && data[0] == LUA_SIGNATURE[0]) {
        zev_free(unpacked);
        ZEV_LOG_ERROR("Lua script '%s' is precompiled; only source text is loaded\n", chunkName);
        return false;
    }
    const int result = luaL_loadbuffer(L, data, size, chunkName);
    // The error message, if there is one, is a Lua string on the stack and does not depend on this
    // buffer. For input that was not packed the pointer is null.
    zev_free(unpacked);
    if (result == 0) return true;
    if (result == LUA_ERRSYNTAX) {
        const char* message = lua_tostring(L, -1);
        ZEV_LOG_ERROR("Fail to parse lua script: [%s]\n", chunkName);
        ZEV_LOG_ERROR("%s\n", message);
        // Only syntax errors reach the callback; other failures, such as lack of memory, are just
        // logged. The message belongs to Lua and is popped at the end, so it has to be used before
        // that. Longer texts are cut to the buffer size.
        if (gLuaErrorCallback) {
            char text[kParseErrorCapacity];
            std::snprintf(text, sizeof(text), "Fail to parse lua script: [%s]\n%s", chunkName, message);
            gLuaErrorCallback(text);
        }
    } else {
        ZEV_LOG_ERROR("Lua script '%s' was failed with result '%d'\n", chunkName, result);
    }
    lua_pop(L, 1);
    return false;
}

namespace luaZev {

void init() { ZEV_LOG_INFO("LUA init\n"); }

void shutdown() { ZEV_LOG_INFO("LUA shutdown\n"); }

void create(ErrorCallback errorCallback) {
    ZEV_LOG_INFO("luaZev::create\n");
    if (gLuaState) {
        ZEV_LOG_ERROR("already initLua!  old lua_state will be destroyed\n");
        shutdown();
        closeState();
    }
    // Set after the old state is closed, because closeState clears the callback.
    gLuaErrorCallback = errorCallback;
    gLuaState = luaLimits::newState();
    if (!gLuaState) {
        __zev_assert(__FILE__, __LINE__, "gLuaState != __null");
        ZEV_LOG_ERROR("Fail to create Lua state! Couldn't initialize LUA library!\n");
        return;
    }
    lua_State* L = gLuaState;
    lua_checkstack(L, kInitialStackSlots);
    // The libraries come before the loader is installed, as that line of script uses table and
    // package, and zev_loadfile must already be a global.
    luaOpenSafeLibs(L);
    lua_register(L, "zev_loadfileToEnvironment", loadfileToEnvironment);
    lua_register(L, "zev_loadfile", custom_load);
    if (luaL_dostring(L, "table.insert(package.loaders, 1, zev_loadfile)") != 0) {
        ZEV_LOG_ERROR("Fail to install the script loader: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    setPackagePath(L);

    // The order matters: remember runs when the engine's lists are registered but before init.lua
    // can define or replace anything, and init.lua runs last so that it finds everything in place.
    registerAll(getFuncsList());
    registerAll(getClassesList());
    registerAll(getEnumsList());
    luaScriptFunctions::remember(L);
    prerequisites::setScriptStackProvider(luaCurrentScriptStack);

    // A missing init.lua is not an error, and a failing one does not undo the creation.
    if (file::isExists(file::stData, "scripts/init.lua")) loadScript("scripts/init.lua", file::stData);
}

void destroy() { closeState(); }

lua_State* getLuaState() { return gLuaState; }

ErrorCallback getErrorCallback() { return gLuaErrorCallback; }

// Returns true only if the file was read, parsed and run without an error. The script gets no
// arguments and its results are discarded.
bool loadScript(const char* path, file::StorageType storage) {
    if (!path || !*path) return false;
    lua_State* L = gLuaState;
    if (!L) {
        ZEV_LOG_ERROR("first call initLua!\n");
        return false;
    }
    uint32_t size = 0;
    char* data = file::readData(storage, path, &size);
    if (!data) {
        ZEV_LOG_ERROR("file not found [%s]\n", path);
        if (gLuaErrorCallback) {
            char text[kNotFoundCapacity];
            std::snprintf(text, sizeof(text), "file not found [%s]", path);
            gLuaErrorCallback(text);
        }
        return false;
    }
    const bool loaded = loadScript_with_data(L, data, size, path);
    zev_free(data);
    if (!loaded) return false;
    // A script file's first run (the start-up's, a page's) has the load's budget, for the rest of this frame.
    luaLimits::startLoad(path);
    if (callLuaProtected(L, 0, 0) != 0) {
        ZEV_LOG_ERROR("Something went wrong during execution: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
        return false;
    }
    return true;
}

void beginLoad(const char* load) { luaLimits::startLoad(load); }

// The list is built on the first call, so static initialisers in other source files can add
// entries whatever order they run in. The same holds for the two lists below.
LuaRegList& getFuncsList() {
    static LuaRegList list("funcs");
    return list;
}

LuaRegList& getClassesList() {
    static LuaRegList list("classes");
    return list;
}

LuaRegList& getEnumsList() {
    static LuaRegList list("enums");
    return list;
}

}  // namespace luaZev
