#pragma once

struct lua_State;

// Opens the standard libraries in the form fit for scripts from downloaded content: no processes
// (os.execute, io.popen), no native libraries (package.loadlib, the C loaders, package.cpath), no
// os.exit, os.tmpname or os.getenv, of the debug library only getinfo, traceback and getupvalue of
// script functions (the rest would let a script forge what native code trusts or lift the hooks that
// stop runaway scripts), and files only inside the storage roots: io.open, io.lines, io.input,
// io.output, dofile, loadfile, os.remove and os.rename go through the file module, and a path
// outside every root is refused with the log line "Script file access refused: ...". Precompiled
// chunks, which the library does not check, are refused by load and loadstring (and by the program's
// loader). Scripts set no finalizer (no newproxy; the files' metatable is out of reach, getmetatable gives their
// method table), read no standard input (io.stdin is gone and the default input is a closed file), write to
// their files within the storage roots' quota (luaZevWriteQuota.h), find, match, gmatch, gsub and rep are the
// bounded ones of luaZevPatterns.h and table.sort counts its comparisons (luaZevSort.h). Every other function of
// the standard libraries stays.
void luaOpenSafeLibs(lua_State* L);
