#pragma once

#include <lua.hpp>

// Builds a script's standard libraries from the allowlist (luaZevAllowlist.h) and nothing else: "bit32" with them,
// files only inside the storage roots, within their write quota (luaZevWriteQuota.h), and every function whose work
// grows with its arguments charged to the running call's limits (luaZevCosts.h).
void luaOpenSafeLibs(lua_State* L);

// The checked file, loading and debug functions of the allowlist. Paths name files of the storage roots (a path
// below a root, or a relative path of the data storage); anything else is refused with the log line "Script file
// access refused: ...". Precompiled chunks, which the library does not check, are refused. The io functions run
// with the io library's environment (its default files).
namespace luaSafeFiles {

int open(lua_State* L);        // io.open
int lines(lua_State* L);       // io.lines: a file it opens is closed at its end
int input(lua_State* L);       // io.input
int output(lua_State* L);      // io.output
int write(lua_State* L);       // io.write, within the quota
int fileWrite(lua_State* L);   // file:write, within the quota (a hole left past the file's end counts)
int remove(lua_State* L);      // os.remove
int rename(lua_State* L);      // os.rename
int dofile(lua_State* L);      // through the file module; never the standard input
int loadfile(lua_State* L);
int loadstring(lua_State* L);  // source text only
int load(lua_State* L);
int getupvalue(lua_State* L);  // debug.getupvalue of script functions: a C closure's upvalues are its private state

// Registry tables of the files opened for writing and of the standard streams; the default input a closed file.
void prepare(lua_State* L);
// Pushes the open files' method table, which becomes their metatable's __index and what getmetatable gives, so
// the metatable with the finalizer is out of a script's reach.
void pushFileMethods(lua_State* L);
// Pushes the io library's environment table (its default files and closer).
void pushEnvironment(lua_State* L);
// Leaves in package.loaders the preload loader only (the program's own loader goes first later).
void narrowLoaders(lua_State* L);

}  // namespace luaSafeFiles
