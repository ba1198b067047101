#pragma once

#include <lua.hpp>

#include <span>

// What of the standard libraries a script has: one row per name a fresh state's libraries hold (the globals of the
// base library under "_G", the methods of open files under "file"), each kept as the library has it, replaced by a
// checked version, or absent. The state's libraries are built from these rows and hold nothing else.
namespace luaAllowlist {

enum class Rule {
    kKept,     // the library's own: constant work, or work bounded by what the call is given on the stack
    kChecked,  // replaced: ranges, counts, sizes and paths checked, its work charged to the running call's limit
    kAbsent,   // not in a script's reach
};

struct Row {
    const char* library;
    const char* name;
    Rule rule;
    // The checked version (rule kChecked), called with the library's own function as upvalue 1; null for a value the
    // builder narrows itself (package.loaders).
    lua_CFunction checked;
    const char* reason;
};

std::span<const Row> rows();

}  // namespace luaAllowlist
