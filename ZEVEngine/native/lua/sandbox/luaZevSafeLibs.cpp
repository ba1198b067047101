#include "ZEVEngine/native/lua/sandbox/luaZevSafeLibs.h"

#include <lua.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/sandbox/luaZevCosts.h"
#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"
#include "ZEVEngine/native/lua/sandbox/luaZevWriteQuota.h"

namespace {

// Slots of the io library's environment table that hold the default files.
constexpr int kDefaultInput = 1;
constexpr int kDefaultOutput = 2;

// Registry key of the table (weak keys) of the files opened for writing, with their storage roots.
const char kWritableFilesKey = 0;
// Registry key of the table of the standard output and error files, with their names.
const char kStandardStreamsKey = 0;

// A script path as a storage and a path inside it: a path below a storage root (the longest root that
// holds it), else a relative path of the data storage. False for anything that leaves the roots.
bool resolvePath(const char* path, file::StorageType& storage, const char*& relative) {
    size_t bestLength = 0;
    for (int s = 0; s < file::numStorageTypes; ++s) {
        const auto candidate = static_cast<file::StorageType>(s);
        if (candidate == file::stNone) continue;
        const char* root = file::getStorageRoot(candidate);
        const size_t length = std::strlen(root);
        if (length == 0 || length <= bestLength || std::strncmp(path, root, length) != 0 || path[length] != '/')
            continue;
        if (!file::isSafeRelativePath(path + length + 1)) return false;
        storage = candidate;
        relative = path + length + 1;
        bestLength = length;
    }
    if (bestLength > 0) return true;
    if (!file::isSafeRelativePath(path)) return false;
    storage = file::stData;
    relative = path;
    return true;
}

// Pushes the refusal message, logged with its reason; answers false.
bool refuse(lua_State* L, const char* path, const char* reason) {
    ZEV_LOG_ERROR("Script file access refused: '%s' %s\n", path, reason);
    lua_pushfstring(L, "%s: access refused (%s)", path, reason);
    return false;
}

// Pushes nil below the error message on the top; answers 2.
int failWithMessage(lua_State* L) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// The storage, relative and full path of a script path; false with the refusal message pushed.
bool fullPathFor(lua_State* L, const char* path, bool writing, file::StorageType& storage, const char*& relative,
                 file::PathText& out) {
    if (!resolvePath(path, storage, relative)) return refuse(L, path, "is outside the storage roots");
    if (writing && !file::isWritable(storage)) return refuse(L, path, "is in a read-only storage");
    if (!file::getFullPath(storage, relative, out)) return refuse(L, path, "has no full path");
    return true;
}

// Notes the file on the top as opened for writing at `relative` in `storage`.
void rememberWritableFile(lua_State* L, file::StorageType storage, const char* relative) {
    lua_pushlightuserdata(L, const_cast<char*>(&kWritableFilesKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, -2);
    lua_createtable(L, 2, 0);
    lua_pushinteger(L, storage);
    lua_rawseti(L, -2, 1);
    lua_pushstring(L, relative);
    lua_rawseti(L, -2, 2);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Pushes the path a file (at index) was opened for writing at, with its storage; false, nothing pushed, for any
// other file.
bool pushWritableFilePath(lua_State* L, int index, file::StorageType& storage) {
    lua_pushlightuserdata(L, const_cast<char*>(&kWritableFilesKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return false;
    }
    lua_rawgeti(L, -1, 1);
    storage = static_cast<file::StorageType>(lua_tointeger(L, -1));
    lua_rawgeti(L, -2, 2);
    lua_replace(L, -4);
    lua_pop(L, 2);
    return true;
}

// "r", "w" or "a", then an optional "+", then only "b".
bool isValidMode(const char* mode) {
    if (!*mode || !std::strchr("rwa", *mode)) return false;
    ++mode;
    if (*mode == '+') ++mode;
    return std::strspn(mode, "b") == std::strlen(mode);
}

// Opens a file of the storage roots as an io library file (the calling function's environment is the
// library's, so the file closes like its own); pushes the file, or the error message and answers false.
bool openFile(lua_State* L, const char* path, const char* mode) {
    const bool writing = *mode != 'r' || std::strchr(mode, '+');
    file::StorageType storage = file::stData;
    const char* relative = nullptr;
    file::PathText fullPath;
    if (!fullPathFor(L, path, writing, storage, relative, fullPath)) return false;
    auto* handle = static_cast<FILE**>(lua_newuserdata(L, sizeof(FILE*)));
    *handle = nullptr;
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_setmetatable(L, -2);
    *handle = std::fopen(fullPath.c_str(), mode);
    if (*handle) {
        if (writing) rememberWritableFile(L, storage, relative);
        if (*mode == 'w') scriptWriteQuota::giveBack(storage, relative);
        return true;
    }
    const int error = errno;
    lua_pop(L, 1);
    lua_pushfstring(L, "%s: %s", path, std::strerror(error));
    return false;
}

// Iterator of io.lines over a file it opened: the next line, and the file closed at its end.
int linesStep(lua_State* L) {
    if (lua_isnil(L, lua_upvalueindex(1))) return luaL_error(L, "file is already closed");
    lua_getfield(L, lua_upvalueindex(1), "read");
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushliteral(L, "*l");
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_getfield(L, lua_upvalueindex(1), "close");
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_call(L, 1, 0);
    lua_pushnil(L);
    lua_replace(L, lua_upvalueindex(1));
    return 0;
}

// Calls method `name` of the file on the top with no further arguments; one result.
int callFileMethod(lua_State* L, const char* name) {
    lua_getfield(L, -1, name);
    lua_insert(L, -2);
    lua_call(L, 1, 1);
    return 1;
}

// io.input and io.output: a name opens a file of the storage roots, a file is taken as it is.
int defaultFile(lua_State* L, int slot, const char* mode) {
    if (!lua_isnoneornil(L, 1)) {
        if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
            if (!openFile(L, lua_tostring(L, 1), mode)) return lua_error(L);
        } else {
            auto* handle = static_cast<FILE**>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
            if (!*handle) return luaL_error(L, "attempt to use a closed file");
            lua_pushvalue(L, 1);
        }
        lua_rawseti(L, LUA_ENVIRONINDEX, slot);
    }
    lua_rawgeti(L, LUA_ENVIRONINDEX, slot);
    return 1;
}

// Loads a script file of the storage roots through the file module (plain or packed); pushes the
// function, or the error message and answers false.
bool loadFile(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushliteral(L, "reading scripts from the standard input is refused");
        return false;
    }
    const char* path = luaL_checkstring(L, 1);
    file::StorageType storage = file::stData;
    const char* relative = nullptr;
    if (!resolvePath(path, storage, relative)) return refuse(L, path, "is outside the storage roots");
    uint32_t size = 0;
    char* data = file::readData(storage, relative, &size);
    if (!data) {
        lua_pushfstring(L, "cannot open %s", path);
        return false;
    }
    const bool loaded = loadScript_with_data(L, data, size, path);
    zev_free(data);
    if (!loaded) lua_pushfstring(L, "cannot load %s", path);
    luaLimits::chargeWork(L, size);
    return loaded;
}

// Pushes true, or nil and the message; answers the count.
int fileResult(lua_State* L, bool done, const char* path, const char* what) {
    if (done) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushnil(L);
    lua_pushfstring(L, "%s: cannot %s", path, what);
    return 2;
}

// A writable storage path; false with nil and the refusal message pushed.
bool writablePath(lua_State* L, const char* path, file::StorageType& storage, const char*& relative) {
    if (!resolvePath(path, storage, relative)) {
        lua_pushnil(L);
        refuse(L, path, "is outside the storage roots");
        return false;
    }
    if (!file::isWritable(storage)) {
        lua_pushnil(L);
        refuse(L, path, "is in a read-only storage");
        return false;
    }
    return true;
}

// The bytes file:write would write of its arguments first..last (numbers as their text).
uint64_t bytesToWrite(lua_State* L, int first, int last) {
    uint64_t bytes = 0;
    for (int i = first; i <= last; ++i) {
        size_t length = 0;
        if (lua_type(L, i) == LUA_TNUMBER || lua_type(L, i) == LUA_TSTRING) lua_tolstring(L, i, &length);
        bytes += length;
    }
    return bytes;
}

// Pushes the name of a standard output or error file (at index); false, nothing pushed, for any other file.
bool pushStandardStreamName(lua_State* L, int index) {
    lua_pushlightuserdata(L, const_cast<char*>(&kStandardStreamsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_isstring(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

// The bytes of the hole a write to an open file would leave between the file's end and its position; 0 for a
// closed file.
uint64_t holeBefore(FILE* file) {
    if (!file || std::fflush(file) != 0) return 0;
    struct stat status {};
    const off_t position = ftello(file);
    if (position < 0 || fstat(fileno(file), &status) != 0) return 0;
    return position > status.st_size ? static_cast<uint64_t>(position - status.st_size) : 0;
}

// Counts what writing arguments first..last to the file at index takes toward the quota: for a file the script
// opened for writing its root's quota (the bytes and any hole before them), for the standard output or error theirs.
// False, with nil and the message pushed, past the quota.
bool chargeWrite(lua_State* L, int fileIndex, int first, int last) {
    file::StorageType storage = file::stData;
    if (pushWritableFilePath(L, fileIndex, storage)) {
        const uint64_t bytes =
            bytesToWrite(L, first, last) + holeBefore(*static_cast<FILE**>(lua_touserdata(L, fileIndex)));
        const bool charged = scriptWriteQuota::charge(storage, lua_tostring(L, -1), bytes);
        lua_pop(L, 1);
        if (charged) return true;
        lua_pushnil(L);
        lua_pushliteral(L, "write refused: the scripts' files have reached their quota");
        return false;
    }
    if (pushStandardStreamName(L, fileIndex)) {
        const bool charged = scriptWriteQuota::chargeStandardStreams(lua_tostring(L, -1), bytesToWrite(L, first, last));
        lua_pop(L, 1);
        if (charged) return true;
        lua_pushnil(L);
        lua_pushliteral(L, "write refused: the scripts' output has reached its quota");
        return false;
    }
    return true;
}

constexpr const char kPrecompiledRefused[] = "precompiled chunks are refused";

bool isPrecompiled(const char* data, size_t size) { return size > 0 && data[0] == LUA_SIGNATURE[0]; }

struct PieceReader {
    bool started = false;
    bool precompiled = false;
};

// Reads the pieces of load's function argument (slot 1) into slot 3; stops at a precompiled start.
const char* readPiece(lua_State* L, void* data, size_t* size) {
    auto* reader = static_cast<PieceReader*>(data);
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
    lua_replace(L, 3);
    const char* piece = lua_tolstring(L, 3, size);
    luaLimits::chargeWork(L, static_cast<int64_t>(*size));
    if (!reader->started && *size > 0) {
        reader->started = true;
        reader->precompiled = isPrecompiled(piece, *size);
    }
    if (!reader->precompiled) return piece;
    *size = 0;
    return nullptr;
}

// A file that stands for the standard input: scripts read none (io.read answers "standard input file is closed").
void pushClosedFile(lua_State* L) {
    *static_cast<FILE**>(lua_newuserdata(L, sizeof(FILE*))) = nullptr;
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_setmetatable(L, -2);
}

// The standard output and error files, by name, for the quota of what scripts write there.
void rememberStandardStreams(lua_State* L, int io) {
    lua_pushlightuserdata(L, const_cast<char*>(&kStandardStreamsKey));
    lua_createtable(L, 0, 2);
    for (const char* name : {"stdout", "stderr"}) {
        lua_getfield(L, io, name);
        lua_pushfstring(L, "io.%s", name);
        lua_rawset(L, -3);
    }
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void makeWritableFilesTable(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kWritableFilesKey));
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

int luaSafeFiles::open(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    luaL_argcheck(L, isValidMode(mode), 2, "invalid mode");
    return openFile(L, path, mode) ? 1 : failWithMessage(L);
}

int luaSafeFiles::lines(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_rawgeti(L, LUA_ENVIRONINDEX, kDefaultInput);
        return callFileMethod(L, "lines");
    }
    const char* path = luaL_checkstring(L, 1);
    if (!openFile(L, path, "r")) return lua_error(L);
    lua_pushcclosure(L, linesStep, 1);
    return 1;
}

int luaSafeFiles::input(lua_State* L) { return defaultFile(L, kDefaultInput, "r"); }

int luaSafeFiles::output(lua_State* L) { return defaultFile(L, kDefaultOutput, "w"); }

int luaSafeFiles::loadfile(lua_State* L) { return loadFile(L) ? 1 : failWithMessage(L); }

int luaSafeFiles::dofile(lua_State* L) {
    if (!loadFile(L)) return lua_error(L);
    const int base = lua_gettop(L) - 1;
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

int luaSafeFiles::remove(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    file::StorageType storage = file::stData;
    const char* relative = nullptr;
    if (!writablePath(L, path, storage, relative)) return 2;
    const bool removed = file::remove(storage, relative);
    if (removed) scriptWriteQuota::giveBack(storage, relative);
    return fileResult(L, removed, path, "remove");
}

int luaSafeFiles::fileWrite(lua_State* L) {
    luaL_checkudata(L, 1, LUA_FILEHANDLE);
    const int last = lua_gettop(L);
    return chargeWrite(L, 1, 2, last) ? luaCosts::callLibraryFunction(L) : 2;
}

int luaSafeFiles::write(lua_State* L) {
    const int last = lua_gettop(L);
    lua_rawgeti(L, LUA_ENVIRONINDEX, kDefaultOutput);
    const int output = lua_gettop(L);
    const bool charged = lua_type(L, output) != LUA_TUSERDATA || chargeWrite(L, output, 1, last);
    if (!charged) return 2;
    lua_settop(L, last);
    return luaCosts::callLibraryFunction(L);
}

int luaSafeFiles::rename(lua_State* L) {
    const char* from = luaL_checkstring(L, 1);
    const char* to = luaL_checkstring(L, 2);
    file::StorageType fromStorage = file::stData;
    file::StorageType toStorage = file::stData;
    const char* fromRelative = nullptr;
    const char* toRelative = nullptr;
    if (!writablePath(L, from, fromStorage, fromRelative) || !writablePath(L, to, toStorage, toRelative)) return 2;
    // What was counted for the file goes with it (to another root only within that root's quota); the file it
    // replaces gives its bytes back.
    if (!scriptWriteQuota::move(fromStorage, fromRelative, toStorage, toRelative)) {
        lua_pushnil(L);
        lua_pushliteral(L, "rename refused: the scripts' files have reached their quota");
        return 2;
    }
    const bool renamed = file::rename(fromStorage, fromRelative, toStorage, toRelative);
    if (!renamed) scriptWriteQuota::move(toStorage, toRelative, fromStorage, fromRelative);
    return fileResult(L, renamed, from, "rename");
}

int luaSafeFiles::loadstring(lua_State* L) {
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* chunkName = luaL_optstring(L, 2, text);
    if (isPrecompiled(text, size)) {
        lua_pushstring(L, kPrecompiledRefused);
        return failWithMessage(L);
    }
    luaLimits::chargeWork(L, static_cast<int64_t>(size));
    return luaL_loadbuffer(L, text, size, chunkName) == 0 ? 1 : failWithMessage(L);
}

int luaSafeFiles::load(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 3);
    PieceReader reader;
    const int status = lua_load(L, readPiece, &reader, chunkName);
    if (reader.precompiled) {
        lua_pop(L, 1);
        lua_pushstring(L, kPrecompiledRefused);
        return failWithMessage(L);
    }
    return status == 0 ? 1 : failWithMessage(L);
}

// debug.getupvalue for script functions only: a C closure's upvalues are its private state.
int luaSafeFiles::getupvalue(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const int n = luaL_checkint(L, 2);
    if (lua_iscfunction(L, 1)) return 0;
    const char* name = lua_getupvalue(L, 1, n);
    if (!name) return 0;
    lua_pushstring(L, name);
    lua_insert(L, -2);
    return 2;
}

void luaSafeFiles::prepare(lua_State* L) {
    makeWritableFilesTable(L);
    lua_getglobal(L, "io");
    rememberStandardStreams(L, lua_gettop(L));
    lua_getfield(L, -1, "close");
    lua_getfenv(L, -1);
    pushClosedFile(L);
    lua_rawseti(L, -2, kDefaultInput);
    lua_pop(L, 3);
}

void luaSafeFiles::pushFileMethods(lua_State* L) {
    luaL_getmetatable(L, LUA_FILEHANDLE);
    const int metatable = lua_gettop(L);
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, metatable)) {
        if (lua_type(L, -2) == LUA_TSTRING && std::strncmp(lua_tostring(L, -2), "__", 2) != 0) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -4);
        } else {
            lua_pop(L, 1);
        }
    }
    for (const char* field : {"__index", "__metatable"}) {
        lua_pushvalue(L, -1);
        lua_setfield(L, metatable, field);
    }
    lua_remove(L, metatable);
}

void luaSafeFiles::pushEnvironment(lua_State* L) {
    lua_getglobal(L, "io");
    lua_getfield(L, -1, "close");
    lua_getfenv(L, -1);
    lua_replace(L, -3);
    lua_pop(L, 1);
}

void luaSafeFiles::narrowLoaders(lua_State* L) {
    lua_getglobal(L, "package");
    lua_createtable(L, 2, 0);
    lua_getfield(L, -2, "loaders");
    lua_rawgeti(L, -1, 1);
    lua_rawseti(L, -3, 1);
    lua_pop(L, 1);
    lua_setfield(L, -2, "loaders");
    lua_pop(L, 1);
}
