/*
 * Builds the standard libraries a script sees from one table of rows. luaOpenSafeLibs opens the
 * full libraries, then walks kRows: at each new library takeOriginals moves everything out of its
 * table into a temporary one, and setRow puts back the original or a checked function that holds
 * the original as upvalue 1. Whatever has no row, or an absent one, is simply not put back. The
 * order of rows matters: "_G" comes first because the other library tables are looked up through
 * the globals it restores, and the rows of one library must stand together.
 */
#include "ZEVEngine/native/lua/sandbox/luaZevAllowlist.h"

#include <cstring>

extern "C" {
#include <lua-bit32.h>
}

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevCoroutines.h"
#include "ZEVEngine/native/lua/sandbox/luaZevCosts.h"
#include "ZEVEngine/native/lua/sandbox/luaZevPatterns.h"
#include "ZEVEngine/native/lua/sandbox/luaZevSafeLibs.h"
#include "ZEVEngine/native/lua/sandbox/luaZevSort.h"
#include "ZEVEngine/native/lua/sandbox/luaZevXpcall.h"

namespace {

using luaAllowlist::Row;
using luaAllowlist::Rule;
// For a row with this rule setRow ignores the checked function and puts the original back as it
// was; string.len, for instance, leaves the table and returns to it unchanged.
constexpr Rule kKept = Rule::kKept;
// With a function given, that function takes the name and the original becomes its upvalue 1. With
// null, as for package.loaders, the original goes back whole and has to be narrowed afterwards.
constexpr Rule kChecked = Rule::kChecked;
// Such a row does no work of its own: the name went when the table was emptied. A name without a
// row disappears in the same way and without a log line, so the row serves as the record of the
// decision.
constexpr Rule kAbsent = Rule::kAbsent;

// Every name of the libraries as this build opens them, library by library. The libraries' own rows come first in
// "_G" (their tables), then their contents in the same order.
constexpr Row kRows[] = {
    {"_G", "_G", kKept, nullptr, "the globals table"},
    {"_G", "_VERSION", kKept, nullptr, "a text"},
    {"_G", "assert", kKept, nullptr, "gives back its arguments, already on the stack"},
    {"_G", "bit32", kKept, nullptr, "the library below"},
    {"_G", "collectgarbage", kChecked, luaCosts::collectGarbage,
     "own: \"collect\" (the cycle under way, then a whole one) and \"step\" run as steps of the collector, each "
     "charged the heap it covers; \"count\"; stop, restart and the tuning options refused"},
    {"_G", "coroutine", kKept, nullptr, "the library below"},
    {"_G", "debug", kKept, nullptr, "the library below"},
    {"_G", "dofile", kChecked, luaSafeFiles::dofile, "storage roots only, source text only, charged its size"},
    {"_G", "error", kKept, nullptr, "constant"},
    {"_G", "gcinfo", kKept, nullptr, "constant (the heap's size)"},
    {"_G", "getfenv", kKept, nullptr, "constant; a native function's environment reads as the globals"},
    {"_G", "getmetatable", kKept, nullptr, "constant; the program's metatables answer their class or method table"},
    {"_G", "io", kKept, nullptr, "the library below"},
    {"_G", "ipairs", kKept, nullptr, "constant per step"},
    {"_G", "load", kChecked, luaSafeFiles::load, "source text only, charged the pieces' size"},
    {"_G", "loadfile", kChecked, luaSafeFiles::loadfile, "storage roots only, source text only, charged its size"},
    {"_G", "loadstring", kChecked, luaSafeFiles::loadstring, "source text only, charged its size"},
    {"_G", "math", kKept, nullptr, "the library below"},
    {"_G", "module", kAbsent, nullptr, "unused; changes its caller's environment and fills package.loaded by name"},
    {"_G", "newproxy", kAbsent, nullptr, "a userdata with a finalizer of the script's, which runs outside the limit"},
    {"_G", "next", kKept, nullptr, "constant per step"},
    {"_G", "os", kKept, nullptr, "the library below"},
    {"_G", "package", kKept, nullptr, "the library below"},
    {"_G", "pairs", kKept, nullptr, "constant per step"},
    {"_G", "pcall", kKept, nullptr, "constant; the called function runs under the same limits"},
    {"_G", "print", kChecked, luaCosts::doNothing, "does nothing: scripts write no log"},
    {"_G", "rawequal", kKept, nullptr, "constant"},
    {"_G", "rawget", kKept, nullptr, "constant"},
    {"_G", "rawset", kKept, nullptr, "constant"},
    {"_G", "require", kKept, nullptr, "loads through the narrowed loaders (the program's loader first)"},
    {"_G", "select", kKept, nullptr, "gives back its arguments, already on the stack"},
    {"_G", "setfenv", kChecked, luaCosts::setEnvironment, "the thread's globals (level 0) refused"},
    {"_G", "setmetatable", kKept, nullptr, "constant; tables only, a protected metatable stays"},
    {"_G", "string", kKept, nullptr, "the library below"},
    {"_G", "table", kKept, nullptr, "the library below"},
    {"_G", "tonumber", kChecked, luaCosts::chargeFirstText, "charged the text's length"},
    {"_G", "tostring", kKept, nullptr, "constant, or a __tostring counted as it runs"},
    {"_G", "type", kKept, nullptr, "constant"},
    {"_G", "unpack", kChecked, luaCosts::unpack,
     "positions within the integers and at most the stack's room of results; charged the results"},
    {"_G", "xpcall", kChecked, luaXpcall::xpcall,
     "the called function and its handler run under the same limits; a stop past them is the error as it is"},

    {"bit32", "arshift", kKept, nullptr, "constant"},
    {"bit32", "band", kKept, nullptr, "its arguments, already on the stack"},
    {"bit32", "bnot", kKept, nullptr, "constant"},
    {"bit32", "bor", kKept, nullptr, "its arguments, already on the stack"},
    {"bit32", "btest", kKept, nullptr, "its arguments, already on the stack"},
    {"bit32", "bxor", kKept, nullptr, "its arguments, already on the stack"},
    {"bit32", "extract", kKept, nullptr, "constant; fields checked by the library"},
    {"bit32", "lrotate", kKept, nullptr, "constant"},
    {"bit32", "lshift", kKept, nullptr, "constant"},
    {"bit32", "replace", kKept, nullptr, "constant; fields checked by the library"},
    {"bit32", "rrotate", kKept, nullptr, "constant"},
    {"bit32", "rshift", kKept, nullptr, "constant"},

    {"coroutine", "create", kKept, nullptr, "constant; a coroutine runs under the same limits"},
    {"coroutine", "resume", kChecked, luaCoroutines::resume,
     "own: the resumed coroutine is reached by the deadline's watch; a stop inside it stops its resumer"},
    {"coroutine", "running", kKept, nullptr, "constant"},
    {"coroutine", "status", kKept, nullptr, "constant"},
    {"coroutine", "wrap", kChecked, luaCoroutines::wrap, "own: its function resumes as coroutine.resume does"},
    {"coroutine", "yield", kKept, nullptr, "constant"},

    {"debug", "debug", kAbsent, nullptr, "reads the standard input"},
    {"debug", "getfenv", kAbsent, nullptr, "reaches a native function's environment (the io library's files)"},
    {"debug", "gethook", kAbsent, nullptr, "the hook that stops calls is the program's"},
    {"debug", "getinfo", kChecked, luaCosts::getInfo,
     "'>' refused (the library would take the level for the function); a level outside the integers has no "
     "information; a native level's function only when it is one for scripts (the program's trampolines and "
     "handlers stay out of reach); else bounded by the stack and the function's size"},
    {"debug", "getlocal", kAbsent, nullptr, "reaches a native frame's stack slots"},
    {"debug", "getmetatable", kAbsent, nullptr, "reaches the program's metatables and their finalizers"},
    {"debug", "getregistry", kAbsent, nullptr, "reaches the registry the program trusts"},
    {"debug", "getupvalue", kChecked, luaSafeFiles::getupvalue, "script functions only"},
    {"debug", "setfenv", kAbsent, nullptr, "changes a native function's environment"},
    {"debug", "sethook", kAbsent, nullptr, "would replace the hook that stops calls"},
    {"debug", "setlocal", kAbsent, nullptr, "writes a native frame's stack slots"},
    {"debug", "setmetatable", kAbsent, nullptr, "gives a userdata another class's metatable"},
    {"debug", "setupvalue", kAbsent, nullptr, "writes a native closure's private state"},
    {"debug", "traceback", kChecked, luaCosts::traceback,
     "own, in the library's form: levels from 0 up, at most 22 shown, the stack's depth found in halving steps; "
     "charged the levels it walks"},

    {"file", "close", kKept, nullptr, "constant"},
    {"file", "flush", kKept, nullptr, "constant"},
    {"file", "lines", kKept, nullptr, "its iterator reads as read does"},
    {"file", "read", kChecked, luaCosts::chargeTextResults, "charged the bytes it gives"},
    {"file", "seek", kKept, nullptr, "constant; a hole left past the end is charged by the next write"},
    {"file", "setvbuf", kKept, nullptr, "constant"},
    {"file", "write", kChecked, luaSafeFiles::fileWrite, "within the write quota, a hole it leaves included"},

    {"io", "close", kKept, nullptr, "constant"},
    {"io", "flush", kKept, nullptr, "constant"},
    {"io", "input", kChecked, luaSafeFiles::input, "storage roots only"},
    {"io", "lines", kChecked, luaSafeFiles::lines, "storage roots only"},
    {"io", "open", kChecked, luaSafeFiles::open, "storage roots only, writes to writable roots"},
    {"io", "output", kChecked, luaSafeFiles::output, "storage roots only, writable roots"},
    {"io", "popen", kAbsent, nullptr, "starts a process"},
    {"io", "read", kChecked, luaCosts::chargeTextResults, "reads the default input (none at start); charged the "
                                                          "bytes it gives"},
    {"io", "stderr", kKept, nullptr, "what scripts write there counts toward the standard streams' quota"},
    {"io", "stdin", kAbsent, nullptr, "the client would wait on it"},
    {"io", "stdout", kKept, nullptr, "what scripts write there counts toward the standard streams' quota"},
    {"io", "tmpfile", kAbsent, nullptr, "a file outside the storage roots and their quota"},
    {"io", "type", kKept, nullptr, "constant"},
    {"io", "write", kChecked, luaSafeFiles::write, "within the write quota"},

    {"math", "abs", kKept, nullptr, "constant"},
    {"math", "acos", kKept, nullptr, "constant"},
    {"math", "asin", kKept, nullptr, "constant"},
    {"math", "atan", kKept, nullptr, "constant"},
    {"math", "atan2", kKept, nullptr, "constant"},
    {"math", "ceil", kKept, nullptr, "constant"},
    {"math", "cos", kKept, nullptr, "constant"},
    {"math", "cosh", kKept, nullptr, "constant"},
    {"math", "deg", kKept, nullptr, "constant"},
    {"math", "exp", kKept, nullptr, "constant"},
    {"math", "floor", kKept, nullptr, "constant"},
    {"math", "fmod", kKept, nullptr, "constant"},
    {"math", "frexp", kKept, nullptr, "constant"},
    {"math", "huge", kKept, nullptr, "a number"},
    {"math", "ldexp", kKept, nullptr, "constant"},
    {"math", "log", kKept, nullptr, "constant"},
    {"math", "log10", kKept, nullptr, "constant"},
    {"math", "max", kKept, nullptr, "its arguments, already on the stack"},
    {"math", "min", kKept, nullptr, "its arguments, already on the stack"},
    {"math", "mod", kAbsent, nullptr, "the old name of math.fmod"},
    {"math", "modf", kKept, nullptr, "constant"},
    {"math", "pi", kKept, nullptr, "a number"},
    {"math", "pow", kKept, nullptr, "constant"},
    {"math", "rad", kKept, nullptr, "constant"},
    {"math", "random", kKept, nullptr, "constant"},
    {"math", "randomseed", kKept, nullptr, "constant; the program draws no numbers of its own from that generator"},
    {"math", "sin", kKept, nullptr, "constant"},
    {"math", "sinh", kKept, nullptr, "constant"},
    {"math", "sqrt", kKept, nullptr, "constant"},
    {"math", "tan", kKept, nullptr, "constant"},
    {"math", "tanh", kKept, nullptr, "constant"},

    {"os", "clock", kKept, nullptr, "constant"},
    {"os", "date", kChecked, luaCosts::chargeFirstText, "charged the format's length"},
    {"os", "difftime", kKept, nullptr, "constant"},
    {"os", "execute", kAbsent, nullptr, "starts a process"},
    {"os", "exit", kAbsent, nullptr, "ends the client"},
    {"os", "getenv", kAbsent, nullptr, "the process environment is not the scripts'"},
    {"os", "remove", kChecked, luaSafeFiles::remove, "writable storage roots only; gives back the file's quota"},
    {"os", "rename", kChecked, luaSafeFiles::rename, "writable storage roots only; the file's quota goes along"},
    {"os", "setlocale", kAbsent, nullptr, "changes how the whole client reads and writes numbers"},
    {"os", "time", kKept, nullptr, "constant"},
    {"os", "tmpname", kAbsent, nullptr, "a name outside the storage roots"},

    {"package", "config", kKept, nullptr, "a text"},
    {"package", "cpath", kAbsent, nullptr, "native libraries are not loaded"},
    {"package", "loaded", kKept, nullptr, "the loaded modules"},
    {"package", "loadlib", kAbsent, nullptr, "loads a native library"},
    {"package", "loaders", kChecked, nullptr, "the preload loader only (the program's loader goes first)"},
    {"package", "path", kKept, nullptr, "a text; the program sets it to its scripts folder"},
    {"package", "preload", kKept, nullptr, "a table of the scripts'"},
    {"package", "seeall", kAbsent, nullptr, "goes with module"},

    {"string", "byte", kKept, nullptr, "at most the stack's room of results, checked by the library"},
    {"string", "char", kKept, nullptr, "its arguments, already on the stack"},
    {"string", "dump", kAbsent, nullptr, "precompiled chunks are refused; nothing to make them for"},
    {"string", "find", kChecked, luaPatterns::find,
     "bounded matcher, its steps and the bytes its back-references compare, or the bytes searched, charged"},
    {"string", "format", kChecked, luaCosts::format,
     "the library's, charged the longest text its arguments can make; one that may pass 64 KiB made a directive at "
     "a time (each item by the library), charged as it grows"},
    {"string", "gfind", kAbsent, nullptr, "the old name of string.gmatch"},
    {"string", "gmatch", kChecked, luaPatterns::gmatch,
     "bounded matcher, its steps and the bytes its back-references compare charged"},
    {"string", "gsub", kChecked, luaPatterns::gsub,
     "bounded matcher, its steps, the replacement it walks at each match and the bytes it copies charged"},
    {"string", "len", kKept, nullptr, "constant"},
    {"string", "lower", kChecked, luaCosts::lower, "own: charged the text's length"},
    {"string", "match", kChecked, luaPatterns::match,
     "bounded matcher, its steps and the bytes its back-references compare charged"},
    {"string", "rep", kChecked, luaPatterns::rep, "charged the result's length (as a copy) before it is made"},
    {"string", "reverse", kChecked, luaCosts::chargeFirstText, "charged the text's length"},
    {"string", "sub", kChecked, luaCosts::sub, "own: charged the length of the part it gives"},
    {"string", "upper", kChecked, luaCosts::upper, "own: charged the text's length"},

    {"table", "concat", kChecked, luaCosts::concat,
     "own: positions within the integers; the text charged as it grows, and the elements it visits"},
    {"table", "foreach", kAbsent, nullptr, "old; calls a native function per element outside the count"},
    {"table", "foreachi", kAbsent, nullptr, "old; calls a native function per element outside the count"},
    {"table", "getn", kKept, nullptr, "the length operator"},
    {"table", "insert", kChecked, luaCosts::tableInsert, "a position from 1 up; charged the elements it moves"},
    {"table", "maxn", kChecked, luaCosts::tableMaxn, "charged the table's entries"},
    {"table", "remove", kChecked, luaCosts::tableRemove, "charged the elements it moves"},
    {"table", "setn", kAbsent, nullptr, "old; always fails"},
    {"table", "sort", kChecked, luaSort::sort,
     "the library's quicksort, each comparison charged, two texts by the bytes compared"},
};

// Pushes the library's table: the globals for "_G", the open files' methods for "file".
void pushLibrary(lua_State* L, const char* library) {
    // The two special names are not globals that hold their own contents: "_G" is reached through
    // the pseudo-index, which works even while the globals table is being rebuilt, and the file
    // methods belong to open files rather than to a global. Every other library is read by name
    // from the globals, so its "_G" row must already have put it back; otherwise this pushes nil
    // and takeOriginals has no table to walk.
    if (std::strcmp(library, "_G") == 0)
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    else if (std::strcmp(library, "file") == 0)
        luaSafeFiles::pushFileMethods(L);
    else
        lua_getfield(L, LUA_GLOBALSINDEX, library);
}

// Empties the library's table (on the top) into a new table of its originals, pushed above it.
void takeOriginals(lua_State* L) {
    // An absolute index, because the pushes below shift relative ones; the new table lands at
    // library + 1. The library's table is emptied in place rather than exchanged for a new one,
    // since others refer to the same table: package.loaded holds the standard libraries, and the
    // metatable of strings finds its methods in the string table.
    const int library = lua_gettop(L);
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, library)) {
        // lua_next left key and value. Copying the key and moving the copy under the value gives
        // key, key, value; lua_rawset takes the upper pair and the first key stays for the next
        // lua_next.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, library + 1);
    }
    // The second pass walks the copy while it clears the library, so the table being traversed is
    // not the one being changed. It ends with the originals on the top and the empty library just
    // below, the layout setRow relies on.
    lua_pushnil(L);
    while (lua_next(L, library + 1)) {
        // The value is not needed here; the key is copied again because lua_rawset consumes one
        // and lua_next needs the other.
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_pushnil(L);
        // Raw access, so no metamethod of the table can run or redirect the removal.
        lua_rawset(L, library);
    }
}

// Sets the row's value in the library (below the originals on the top).
void setRow(lua_State* L, const Row& row, int ioEnvironment) {
    // Read from the originals, never from the library, which is empty of this name until the last
    // line here sets it.
    lua_getfield(L, -1, row.name);
    // Both conditions are needed: a checked row with a null function must take the other branch,
    // or a null function pointer would be made into a closure.
    if (row.rule == kChecked && row.checked) {
        // Pops the original and keeps it as upvalue 1. For table.sort, luaSort::sort pushes that
        // upvalue to run the library's own sort; for string.format, formatInPieces calls it for
        // single items. A checked function written for this table can therefore count on the
        // upvalue being there, and must not use the index for anything else.
        lua_pushcclosure(L, row.checked, 1);
        // In Lua 5.1 the io functions find their default files through the function's environment,
        // and a new C closure does not take over that of the function it wraps. The shared
        // environment is therefore set on each checked io function; kept ones still have their
        // own.
        if (std::strcmp(row.library, "io") == 0) {
            lua_pushvalue(L, ioEnvironment);
            lua_setfenv(L, -2);
        }
    } else if (lua_isnil(L, -1)) {
        // The row names something these libraries did not provide. The nil is then stored, which
        // leaves the name absent, and building goes on with the next row.
        ZEV_LOG_ERROR("Script library value %s.%s is missing\n", row.library, row.name);
    }
    // At this point the value is on the top, the originals at -2 and the library at -3. Storing
    // pops the value, so the stack is back to library and originals for the next row.
    lua_setfield(L, -3, row.name);
}

}  // namespace

namespace luaAllowlist {

// A view of the static table, not a copy: it stays valid for the whole run, and its order is the
// one the builder uses.
std::span<const Row> rows() { return kRows; }

}  // namespace luaAllowlist

void luaOpenSafeLibs(lua_State* L) {
    // Remembered so that the caller's stack comes back at its old height, whatever the steps below
    // leave on it.
    const int top = lua_gettop(L);
    // Everything is opened first, including what scripts must not have, because the checked
    // functions need the originals. No script may run in this state before the function has
    // returned.
    luaL_openlibs(L);
    // Opened by hand and made a global ahead of the loop, so that takeOriginals finds it among the
    // globals. Opened later, the "_G" row for bit32 would be logged as missing and the library's
    // own rows would find nil in place of a table.
    lua_pushcfunction(L, luaopen_bit32);
    lua_pushliteral(L, "bit32");
    lua_call(L, 1, 1);  // this build gives the library table without setting the global
    lua_setglobal(L, "bit32");
    luaSafeFiles::prepare(L);
    // The environment stays at a fixed index below the working pair for the whole loop, so setRow
    // can reach it however much is pushed above.
    luaSafeFiles::pushEnvironment(L);
    const int ioEnvironment = lua_gettop(L);
    // Library by library, in the rows' order: the library's table keeps what its rows keep or check, nothing else.
    const char* library = nullptr;
    // A library split into two groups of rows would be emptied twice: the second visit would take
    // what the first had set as its originals, and names only the first group lists would be lost.
    for (const Row& row : kRows) {
        // Compared by content, since equal string literals need not share an address. The null at
        // the start makes the first row open its library.
        if (!library || std::strcmp(library, row.library) != 0) {
            // Drops the previous library and its originals, so the stack does not grow with the
            // number of libraries. Originals that no row kept or wrapped lose the reference held
            // here and can be collected once nothing else refers to them.
            lua_settop(L, ioEnvironment);
            library = row.library;
            pushLibrary(L, library);
            takeOriginals(L);
        }
        // An example from math: "mod" is absent and is skipped, so it stays out of the emptied
        // table, while "fmod" is kept and is copied back from the originals.
        if (row.rule != kAbsent) setRow(L, row, ioEnvironment);
    }
    lua_settop(L, top);
    // Comes after the loop because the row of package.loaders has a null function: setRow has just
    // put the library's full list back, and this call does the narrowing that the row describes.
    luaSafeFiles::narrowLoaders(L);
}
