// Random bytes as a script module of the data: the loader reads "scripts/<name>.lua" as the client does (plain
// source, a packed container, or a precompiled chunk it refuses) and parses it; a chunk that loads runs under the
// client's limits and its own stop path (no instruction count: the watchdog stops bytecode past the deadline), one
// frame per input.
#include <lua.hpp>

#include <cstdint>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"
#include "fuzz/support/fuzz_storage.h"
#include "fuzz/support/played_answers.h"

namespace {

bool start() {
    if (!fuzz_support::startGameSession()) return false;
    luaZev::create([](const char*) {});
    return luaZev::getLuaState() != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = start();
    if (!ready || size > (1u << 16)) return 0;
    if (!fuzz_support::storage().write(file::stData, "scripts/fuzz_module.lua", data, size)) return 0;
    lua_State* L = luaZev::getLuaState();
    // A frame starts, as the client's does before its scripts run.
    luaLimits::startFrame();
    // The module as require finds it: the program's loader gives the chunk, or the name when it does not load.
    lua_getglobal(L, "zev_loadfile");
    lua_pushliteral(L, "fuzz_module");
    if (lua_pcall(L, 1, 1, 0) == 0 && lua_isfunction(L, -1)) {
        lua_setglobal(L, "fuzz_chunk");
        callLuaProc(nullptr, "fuzz_chunk");
        lua_pushnil(L);
        lua_setglobal(L, "fuzz_chunk");
    }
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
