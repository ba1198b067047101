#include "ZEVEngine/native/lua/sandbox/luaZevCosts.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/lua/sandbox/luaZevChargedText.h"
#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptFunctions.h"

namespace {

// Heap bytes the collector covers per unit of work charged: about the time of one instruction.
constexpr int64_t kCollectedBytesPerUnit = 4;
// Kilobytes of the heap one step of the collector covers: some microseconds of work.
constexpr int kStepKilobytes = 16;
// The longest text one item of string.format makes from a number (the library's own bound), and the bytes "%q"
// makes of one byte at most ("\000").
constexpr int64_t kFormatItemBytes = 512;
constexpr int64_t kQuotedBytesPerByte = 4;
// A format whose text can be no longer than this is made by the library in one go: its work is within a few reads
// of the clock.
constexpr int64_t kFormatInOneGoBytes = 64 * 1024;
// A text at least this long that "%s" without a precision adds whole, width ignored, as the library does.
constexpr size_t kWholeTextBytes = 100;
// Entries counted before they are charged, for the functions that walk a table.
constexpr int64_t kEntriesPerCharge = 1024;

// An integer argument within the int range (a table position); NaN, infinity and larger numbers are refused.
int64_t positionArg(lua_State* L, int index) {
    const lua_Number value = luaL_checknumber(L, index);
    if (!(value >= static_cast<lua_Number>(INT_MIN) && value <= static_cast<lua_Number>(INT_MAX)))
        luaL_argerror(L, index, "number out of range");
    return static_cast<int64_t>(value);
}

int64_t optPositionArg(lua_State* L, int index, int64_t fallback) {
    return lua_isnoneornil(L, index) ? fallback : positionArg(L, index);
}

// The C library's case mappings, read once: a character's is one lookup.
struct CaseTables {
    char upper[256];
    char lower[256];
    CaseTables() {
        for (int c = 0; c < 256; ++c) {
            upper[c] = static_cast<char>(std::toupper(c));
            lower[c] = static_cast<char>(std::tolower(c));
        }
    }
};

const CaseTables kCases;

int mapCase(lua_State* L, const char (&mapping)[256]) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    luaLimits::chargeWork(L, static_cast<int64_t>(length));
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (size_t i = 0; i < length; ++i) luaL_addchar(&buffer, mapping[static_cast<unsigned char>(text[i])]);
    luaL_pushresult(&buffer);
    return 1;
}

// A text position as the library reads it: negative counts from the end, then at least 0.
ptrdiff_t textPosition(lua_Integer position, size_t length) {
    if (position < 0) position += static_cast<lua_Integer>(length) + 1;
    return position >= 0 ? static_cast<ptrdiff_t>(position) : 0;
}

// The longest text string.format can make of its arguments: the format's own text, each argument as one item.
int64_t longestFormatted(lua_State* L) {
    int64_t bytes = static_cast<int64_t>(lua_objlen(L, 1));
    const int arguments = lua_gettop(L);
    for (int i = 2; i <= arguments; ++i) {
        bytes += kFormatItemBytes;
        if (lua_type(L, i) == LUA_TSTRING) bytes += static_cast<int64_t>(lua_objlen(L, i)) * kQuotedBytesPerByte;
    }
    return bytes;
}

// The end of the directive that starts at the '%' at `at`: its flags, width, precision and conversion, read as
// widely as the library might; the library checks them when it makes the item.
const char* directiveEnd(const char* at, const char* end) {
    const char* s = at + 1;
    while (s < end && *s && std::strchr("-+ #0", *s)) ++s;
    while (s < end && std::isdigit(static_cast<unsigned char>(*s))) ++s;
    if (s < end && *s == '.') ++s;
    while (s < end && std::isdigit(static_cast<unsigned char>(*s))) ++s;
    return s < end ? s + 1 : end;
}

// Checks the argument of a conversion in the caller's frame, as the library does (so its messages name the call).
void checkFormatArgument(lua_State* L, int arg, int arguments, char conversion) {
    if (arg > arguments) luaL_argerror(L, arg, "no value");
    if (conversion && std::strchr("cdiouxXeEfgG", conversion))
        luaL_checknumber(L, arg);
    else if (conversion == 's' || conversion == 'q')
        luaL_checkstring(L, arg);
}

// "%q" as the library makes it (flags and width ignored): the text in double quotes, with '"', '\\' and newlines
// escaped, '\r' as "\\r" and zeros as "\\000".
void addQuoted(ChargedText& text, const char* s, size_t length) {
    text.add("\"", 1);
    const char* const end = s + length;
    while (s < end) {
        const char* run = s;
        while (s < end && *s != '"' && *s != '\\' && *s != '\n' && *s != '\r' && *s != '\0') ++s;
        text.add(run, static_cast<size_t>(s - run));
        if (s == end) break;
        if (*s == '\r') {
            text.add("\\r", 2);
        } else if (*s == '\0') {
            text.add("\\000", 4);
        } else {
            const char escaped[2] = {'\\', *s};
            text.add(escaped, 2);
        }
        ++s;
    }
    text.add("\"", 1);
}

// string.format a directive at a time: literal text, quoted texts and long texts of "%s" (which the library adds
// whole) copied in charged slices, every other item made by the library (upvalue 1) from its directive and argument.
int formatInPieces(lua_State* L) {
    size_t length = 0;
    const char* format = luaL_checklstring(L, 1, &length);
    const char* const end = format + length;
    const int arguments = lua_gettop(L);
    int arg = 1;
    ChargedText text(L);
    for (const char* s = format; s < end;) {
        const char* percent = static_cast<const char*>(std::memchr(s, '%', static_cast<size_t>(end - s)));
        if (!percent) {
            text.add(s, static_cast<size_t>(end - s));
            break;
        }
        text.add(s, static_cast<size_t>(percent - s));
        if (percent + 1 < end && percent[1] == '%') {
            text.add("%", 1);
            s = percent + 2;
            continue;
        }
        s = directiveEnd(percent, end);
        const char conversion = percent + 1 < s ? s[-1] : '\0';
        checkFormatArgument(L, ++arg, arguments, conversion);
        size_t itemLength = 0;
        const char* item = conversion == 's' || conversion == 'q' ? lua_tolstring(L, arg, &itemLength) : nullptr;
        const bool precise = std::memchr(percent, '.', static_cast<size_t>(s - percent)) != nullptr;
        if (conversion == 'q') {
            addQuoted(text, item, itemLength);
        } else if (conversion == 's' && !precise && itemLength >= kWholeTextBytes) {
            text.add(item, itemLength);
        } else {
            luaL_checkstack(L, 3, "too many items to format");
            lua_pushvalue(L, lua_upvalueindex(1));
            lua_pushlstring(L, percent, static_cast<size_t>(s - percent));
            lua_pushvalue(L, arg);
            lua_call(L, 2, 1);
            text.addValue();
        }
    }
    text.push();
    return 1;
}

// One step of the collector over `kilobytes` of the heap, charged before it runs; true when it ended a cycle.
bool chargedStep(lua_State* L, int64_t kilobytes) {
    luaLimits::chargeWork(L, std::max<int64_t>(kilobytes, 1) * 1024 / kCollectedBytesPerUnit);
    return lua_gc(L, LUA_GCSTEP, static_cast<int>(kilobytes)) != 0;
}

// Levels a traceback shows: the first ones up to this level, and the last ones.
constexpr int kFirstLevelsEnd = 12;
constexpr int kLastLevels = 10;

// Appends level `level` of L1 to the traceback on L, in the library's form.
void appendLevel(lua_State* L, lua_State* L1, int level, int arg) {
    lua_Debug ar;
    if (!lua_getstack(L1, level, &ar)) return;
    lua_pushliteral(L, "\n\t");
    lua_getinfo(L1, "Snl", &ar);
    lua_pushfstring(L, "%s:", ar.short_src);
    if (ar.currentline > 0) lua_pushfstring(L, "%d:", ar.currentline);
    if (*ar.namewhat != '\0')
        lua_pushfstring(L, " in function '%s'", ar.name);
    else if (*ar.what == 'm')
        lua_pushliteral(L, " in main chunk");
    else if (*ar.what == 'C' || *ar.what == 't')
        lua_pushliteral(L, " ?");
    else
        lua_pushfstring(L, " in function <%s:%d>", ar.short_src, ar.linedefined);
    lua_concat(L, lua_gettop(L) - arg);
}

}  // namespace

namespace luaCosts {

int unpack(lua_State* L) {
    // The common call, unpack(t), reads no further arguments: each read is a call into the library.
    if (lua_type(L, 1) != LUA_TTABLE) luaL_checktype(L, 1, LUA_TTABLE);
    const int arguments = lua_gettop(L);
    const int64_t first = arguments >= 2 ? optPositionArg(L, 2, 1) : 1;
    const int64_t last = arguments >= 3 && !lua_isnil(L, 3) ? positionArg(L, 3)
                                                            : static_cast<int64_t>(lua_objlen(L, 1));
    if (first > last) return 0;
    const int64_t count = last - first + 1;
    if (count >= INT_MAX || !lua_checkstack(L, static_cast<int>(count)))
        return luaL_error(L, "too many results to unpack");
    luaLimits::chargeWork(L, count);
    for (int64_t i = first; i <= last; ++i) lua_rawgeti(L, 1, static_cast<int>(i));
    return static_cast<int>(count);
}

int tableInsert(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    if (lua_gettop(L) == 3) {
        const int64_t position = positionArg(L, 2);
        luaL_argcheck(L, position >= 1, 2, "position out of bounds");
        const auto end = static_cast<int64_t>(lua_objlen(L, 1)) + 1;
        if (position < end) luaLimits::chargeWork(L, end - position);
    }
    return luaCosts::callLibraryFunction(L);
}

int tableRemove(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const auto size = static_cast<int64_t>(lua_objlen(L, 1));
    const int64_t position = optPositionArg(L, 2, size);
    if (position >= 1 && position < size) luaLimits::chargeWork(L, size - position);
    return luaCosts::callLibraryFunction(L);
}

int tableMaxn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_Number largest = 0;
    int64_t entries = 0;
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > largest) largest = lua_tonumber(L, -1);
        if (++entries == kEntriesPerCharge) {
            luaLimits::chargeWork(L, entries);
            entries = 0;
        }
    }
    luaLimits::chargeWork(L, entries);
    lua_pushnumber(L, largest);
    return 1;
}

int upper(lua_State* L) { return mapCase(L, kCases.upper); }

int lower(lua_State* L) { return mapCase(L, kCases.lower); }

int sub(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const ptrdiff_t start = std::max<ptrdiff_t>(textPosition(luaL_checkinteger(L, 2), length), 1);
    const ptrdiff_t end = std::min(textPosition(luaL_optinteger(L, 3, -1), length), static_cast<ptrdiff_t>(length));
    if (start > end) {
        lua_pushliteral(L, "");
        return 1;
    }
    luaLimits::chargeCopy(L, end - start + 1);
    lua_pushlstring(L, text + start - 1, static_cast<size_t>(end - start + 1));
    return 1;
}

int chargeFirstText(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING) luaLimits::chargeWork(L, static_cast<int64_t>(lua_objlen(L, 1)));
    return luaCosts::callLibraryFunction(L);
}

int chargeTextResults(lua_State* L) {
    const int results = luaCosts::callLibraryFunction(L);
    int64_t bytes = 0;
    for (int i = lua_gettop(L) - results + 1; i <= lua_gettop(L); ++i) {
        if (lua_type(L, i) == LUA_TSTRING) bytes += static_cast<int64_t>(lua_objlen(L, i));
    }
    luaLimits::chargeCopy(L, bytes);
    return results;
}

int concat(lua_State* L) {
    size_t separatorLength = 0;
    const char* separator = luaL_optlstring(L, 2, "", &separatorLength);
    luaL_checktype(L, 1, LUA_TTABLE);
    const int64_t first = optPositionArg(L, 3, 1);
    const int64_t last = optPositionArg(L, 4, static_cast<int64_t>(lua_objlen(L, 1)));
    ChargedText text(L);
    int64_t entries = 0;
    for (int64_t i = first; i <= last; ++i) {
        lua_rawgeti(L, 1, static_cast<int>(i));
        if (!lua_isstring(L, -1))
            return luaL_error(L, "invalid value (%s) at index %d in table for 'concat'", luaL_typename(L, -1),
                              static_cast<int>(i));
        text.addValue();
        if (i != last) text.add(separator, separatorLength);
        if (++entries == kEntriesPerCharge) {
            luaLimits::chargeWork(L, entries);
            entries = 0;
        }
    }
    text.push();
    luaLimits::chargeWork(L, entries);
    return 1;
}

int format(lua_State* L) {
    const int64_t longest = longestFormatted(L);
    if (longest > kFormatInOneGoBytes) return formatInPieces(L);
    luaLimits::chargeCopy(L, longest);
    return callLibraryFunction(L);
}

int collectGarbage(lua_State* L) {
    static const char* const kOptions[] = {"collect", "step", "count", nullptr};
    const int option = luaL_checkoption(L, 1, "collect", kOptions);
    if (option == 2) {
        lua_pushnumber(L, lua_gc(L, LUA_GCCOUNT, 0) + lua_gc(L, LUA_GCCOUNTB, 0) / 1024.0);
        return 1;
    }
    if (option == 0) {
        // The cycle under way ends (it may have marked what is garbage now), then a whole one collects everything
        // unreachable.
        for (int ended = 0; ended < 2;) ended += chargedStep(L, kStepKilobytes) ? 1 : 0;
        lua_pushinteger(L, 0);
        return 1;
    }
    const lua_Number size = luaL_optnumber(L, 2, 0);
    int64_t left = size > 0 ? (size < INT_MAX ? static_cast<int64_t>(size) : INT_MAX) : 0;
    bool ended = false;
    for (;; left -= kStepKilobytes) {
        ended = chargedStep(L, std::min<int64_t>(left, kStepKilobytes));
        if (ended || left <= kStepKilobytes) break;
    }
    lua_pushboolean(L, ended);
    return 1;
}

int setEnvironment(lua_State* L) {
    luaL_argcheck(L, !(lua_type(L, 1) == LUA_TNUMBER && lua_tonumber(L, 1) == 0), 1,
                  "the thread's globals are not for scripts to replace");
    return luaCosts::callLibraryFunction(L);
}

int getInfo(lua_State* L) {
    const int arg = lua_type(L, 1) == LUA_TTHREAD ? 1 : 0;
    // The library reads '>' as "the function is on the stack", even when it was given a level. Refused by name: a
    // call through pcall would leave the library's message without one.
    if (std::strchr(luaL_optstring(L, arg + 2, ""), '>'))
        return luaL_error(L, "bad argument #%d to 'getinfo' (invalid option)", arg + 2);
    const bool ofLevel = lua_type(L, arg + 1) == LUA_TNUMBER;
    if (ofLevel) {
        const lua_Number level = lua_tonumber(L, arg + 1);
        if (!(level >= static_cast<lua_Number>(INT_MIN) && level <= static_cast<lua_Number>(INT_MAX))) {
            lua_pushnil(L);
            return 1;
        }
    }
    const int results = callLibraryFunction(L);
    // A native level's function is given only when scripts are meant to call it: the program's own (its call
    // trampolines, its handlers) run below script code without being the scripts'.
    if (ofLevel && lua_istable(L, -1)) {
        lua_pushliteral(L, "func");
        lua_rawget(L, -2);
        const bool hidden = lua_iscfunction(L, -1) && !luaScriptFunctions::isForScripts(L, -1);
        lua_pop(L, 1);
        if (hidden) {
            lua_pushliteral(L, "func");
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
    }
    return results;
}

int traceback(lua_State* L) {
    const int arg = lua_type(L, 1) == LUA_TTHREAD ? 1 : 0;
    lua_State* L1 = arg ? lua_tothread(L, 1) : L;
    const int depth = luaZevDetail::countLevels(L1);
    int level = L == L1 ? 1 : 0;
    if (lua_isnumber(L, arg + 2)) {
        // A negative level would be a lost tail call each, down to the integers' end.
        const lua_Number given = lua_tonumber(L, arg + 2);
        level = given > 0 ? static_cast<int>(std::min<lua_Number>(given, depth + 1)) : 0;
        lua_settop(L, arg + 1);
    }
    if (lua_gettop(L) == arg)
        lua_pushliteral(L, "");
    else if (!lua_isstring(L, arg + 1))
        return 1;
    else
        lua_pushliteral(L, "\n");
    lua_pushliteral(L, "stack traceback:");
    int walked = 0;
    bool firstPart = true;
    for (int current = level; current <= depth; ++current) {
        if (current >= kFirstLevelsEnd && firstPart) {
            firstPart = false;
            if (depth - current > kLastLevels) {
                lua_pushliteral(L, "\n\t...");
                current = depth - kLastLevels + 1;
            }
        }
        appendLevel(L, L1, current, arg);
        ++walked;
    }
    lua_concat(L, lua_gettop(L) - arg);
    // Each level is found from the stack's top; the depth in halving steps.
    luaLimits::chargeWork(L, int64_t{depth} * (walked + 2 * std::bit_width(static_cast<unsigned>(depth) + 1)) /
                                 luaLimits::kCopiedBytesPerUnit);
    return 1;
}

int doNothing(lua_State*) { return 0; }

}  // namespace luaCosts
