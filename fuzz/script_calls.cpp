// Lua programs written from the rows a script can reach: every function of the standard libraries that the
// allowlist keeps or checks, and every exported function and method of the engine and the game. A program calls a
// few of them with arguments from the edges (huge counts and lengths, long texts, deep and big tables, NaN,
// infinities and integer corners, negative levels, odd option strings, patterns with back-references and many
// quantifiers, tables with every metamethod, functions that never end), some inside coroutines or loops, and runs
// as the engine calls a script: in the client's state, over the own base, on a screen with a sound device and the
// interface, under its limits; what the program made (elements, sprites, sounds, materials) goes before the next
// one, and the handles of ended objects, huge sizes and NaN positions are among the arguments. Beyond a crash, a
// sanitizer report or an assertion, a finding is a call that runs past twice its time limit, script heap and native
// memory made for the scripts past the memory limit, or an engine property-list read that fails afterwards. Beside
// the rows, a program calls natives it finds as a script can (the globals, tables and metatables from there, the
// functions of the stack's levels inside the call and inside a handler, the libraries' iterators). Half the inputs
// run under the client's own stop path (no instruction count: the watchdog stops bytecode past the deadline), the
// others count instructions too.
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/allocator_interface.h>

#include <lua.hpp>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/sandbox/luaZevAllowlist.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"
#include "fuzz/support/played_answers.h"
#include "fuzz/support/screen_and_sound.h"
#include "sources/gameplay/game/gameExport.h"

namespace {

// Short limits, so that a run stays cheap; the checks read them back from the settings.
void setLimits() {
    settings::set(settings::siScriptTimeLimit, "1000");
    settings::set(settings::siScriptMemoryLimit, "134217728");
    settings::set(settings::siScriptBlockLimit, "16777216");
}

// The stop path of the input's state, chosen by its bytes (so a found input replays the same): the client's own,
// with no instruction count, or a count as well.
void chooseStopPath(std::string_view bytes) {
    const bool counted = std::hash<std::string_view>{}(bytes) % 2 == 1;
    settings::set(settings::siScriptInstructionLimit, counted ? "20000000" : "0");
}

[[noreturn]] void finding(const char* what, const std::string& program) {
    std::fprintf(stderr, "==finding== %s\n--- program ---\n%s\n", what, program.c_str());
    std::abort();
}

// The one row this target leaves out: it ends the program on purpose.
bool endsTheProgram(const std::string& name) { return name == "doCrash"; }

// Every call a program may make: "name" for a global, "table.name" for a library's or a class's field.
std::vector<std::string> callableNames() {
    std::vector<std::string> names;
    for (const luaAllowlist::Row& row : luaAllowlist::rows()) {
        if (row.rule == luaAllowlist::Rule::kAbsent || std::string(row.library) == "file") continue;
        names.push_back(std::string(row.library) == "_G" ? row.name : std::string(row.library) + "." + row.name);
    }
    const LuaRegList& functions = luaZev::getFuncsList();
    for (int i = 0; i < functions.size(); ++i) names.push_back(functions[i].name);
    const LuaRegList& classes = luaZev::getClassesList();
    for (int i = 0; i < classes.size(); ++i) {
        const auto* cls = static_cast<const LuaClassExport*>(classes[i].payload);
        for (const luaL_Reg* reg = cls->methods.getRegs(); reg->name; ++reg)
            names.push_back(std::string(cls->info->scriptName) + "." + reg->name);
    }
    std::erase_if(names, endsTheProgram);
    return names;
}

const std::vector<std::string>& callables() {
    static const std::vector<std::string> names = callableNames();
    return names;
}

// Values the program's prelude makes, each only when the program names it.
struct Named {
    const char* name;
    const char* definition;
};
const Named kNamed[] = {
    {"L", "local L = string.rep('a', 40000)\n"},
    {"H", "local H = string.rep('x', 4194304)\n"},
    {"D", "local D = {} do local t = D for i = 1, 2000 do t[1] = {} t = t[1] end end\n"},
    {"B", "local B = {} for i = 1, 100000 do B[i] = i end\n"},
    {"M", "local M = setmetatable({}, {__index = slow, __newindex = slow, __call = slow, __tostring = slow, "
          "__len = slow, __eq = slow, __lt = slow, __le = slow, __concat = slow, __add = slow, __sub = slow, "
          "__mul = slow, __div = slow, __mod = slow, __pow = slow, __unm = slow})\n"},
    {"E", "local E = setmetatable({}, {__index = error, __tostring = error, __concat = error, __len = error})\n"},
    {"F", "local F = function(...) return ... end\n"},
    {"R", "local R = slow\n"},
    {"X", "local X = function() error({}) end\n"},
    {"C", "local C = coroutine.create(slow)\n"},
    {"U", "local U = plist_createNewDict()\n"},
    // Handles of objects that ended in the prelude: an element, a sprite, a game sprite and a sound.
    {"W", "local W = UIElement_create('fuzz', true) UIElement.remove(W)\n"},
    {"S", "local S = tools_createSprite('fuzz_mat', 0, {x = 0, y = 0}) tools_destroySprite(S)\n"},
    {"G", "local G = GameSprite_createFromSprite(tools_createSprite('fuzz_mat', 0, {x = 0, y = 0})) "
          "GameSprite_remove(G)\n"},
    {"N", "local N = GameSound_create('click') GameSound_remove(N)\n"},
    // Live ones: an element with a child, a sprite, an element with its text; a NaN and a huge position.
    {"K", "local K = UIElement_create('fuzz', true) K:addChild(UIElement_create('kid', true))\n"},
    {"P", "local P = tools_createSprite('fuzz_mat', 3, {x = 10, y = 10})\n"},
    {"T", "local T = UIElement_create('fuzz_text', true) T:text()\n"},
    {"Q", "local Q = {x = 0/0, y = 0/0}\n"},
    {"O", "local O = {x = 1e30, y = -1e30}\n"},
    // The natives a script finds without their names (doCrash left out, as in the rows).
    {"Z", "local Z = {} do local seen = {[doCrash or Z] = true} "
          "local function walk(x, depth) if x == nil or seen[x] or depth == 0 then return end "
          "local kind = type(x) if kind == 'function' then seen[x] = true "
          "if debug.getinfo(x, 'S').what == 'C' then Z[#Z + 1] = x end return end "
          "if kind ~= 'table' and kind ~= 'userdata' then return end seen[x] = true "
          "if kind == 'table' then for k, y in next, x do walk(k, depth - 1) walk(y, depth - 1) end end "
          "walk(getmetatable(x), depth - 1) end "
          "local function levels() for level = 0, 64 do local i = debug.getinfo(level, 'f') if not i then break end "
          "walk(i.func, 1) end end "
          "walk(_G, 6) walk(getmetatable(''), 2) walk(io.stdout, 2) levels() xpcall(error, levels) "
          "walk(ipairs({}), 1) walk(string.gmatch('', ''), 1) end\n"},
};

bool names(const std::string& text, const char* name) {
    const std::string token = std::string("(") + name;
    const std::string spaced = std::string(" ") + name;
    for (const std::string& form : {token, spaced}) {
        for (size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + 1)) {
            const size_t end = at + form.size();
            if (end >= text.size() || !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                return true;
        }
    }
    return false;
}

std::string prelude(const std::string& statements) {
    std::string text = "local function slow() local s = 0 for i = 1, 1e12 do s = s + i end return s end\nlocal v = {}\n"
                       "Material_createWithColor('fuzz_mat', 4294967295)\n";
    for (const Named& named : kNamed)
        if (names(statements, named.name)) text += named.definition;
    return text;
}

// Arguments from the edges; v[i] stands for an earlier call's result.
const char* const kValues[] = {
    "nil", "true", "false", "0", "-1", "1", "0.5", "-0.5", "3", "22", "1e9", "-200000", "2^31", "2^31 - 1",
    "-2^31", "-2^31 - 1", "2^32", "2^53", "2^63", "-2^63", "2^64", "1e300", "-1e300", "0/0", "1/0", "-1/0", "''", "'a'",
    "'%'", "'>S'", "'nSlu'", "'*a'", "'f'", "'%z'", "'(a*)%1b'", "'((a*)*)*b'", "'%b()'", "'[%a-z]'", "'%f[%w]'",
    "'a+a+a+a+a+a+a+a+b'", "'(((((((((((((((((((((((((((((((((a)))))))))))))))))))))))))))))))))'", "'%99999d'",
    "'%s%s%s%s%s%s'", "'%.500f'", "'%0'", "string.rep('%0', 1000)", "'x'", "L", "H", "{}", "{1, 2, 3}", "D", "B",
    "M", "E", "F", "R", "X", "C", "U", "_G", "string", "v", "W", "S", "G", "N", "K", "P", "T", "Q", "O",
    "{x = 2^31, y = 2^31}", "{x = -1, y = -1}", "'fuzz_mat'", "'click'", "'default_add'", "string.rep('m', 63)",
    "string.rep('m', 64)", "string.rep('m', 5000)", "4294967295", "'UIElement'", "'a.b.c'", "'..'", "'/'",
};
constexpr size_t kNumValues = sizeof(kValues) / sizeof(kValues[0]);

std::string argument(FuzzedDataProvider& input, int results) {
    if (results > 0 && input.ConsumeBool())
        return "v[" + std::to_string(input.ConsumeIntegralInRange<int>(1, results)) + "]";
    return kValues[input.ConsumeIntegralInRange<size_t>(0, kNumValues - 1)];
}

std::string arguments(FuzzedDataProvider& input, int results) {
    const int count = input.ConsumeIntegralInRange<int>(0, 4);
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + argument(input, results);
    return text;
}

// The expression of a row: "table.name" as table["name"], so that a field named like a keyword reads too.
std::string access(const std::string& row) {
    const size_t dot = row.find('.');
    return dot == std::string::npos ? row : row.substr(0, dot) + "[\"" + row.substr(dot + 1) + "\"]";
}

// One statement: a call of a row, as it is, in a coroutine, in a short loop, or as a method of an earlier result.
std::string statement(FuzzedDataProvider& input, int results) {
    const std::string& row = callables()[input.ConsumeIntegralInRange<size_t>(0, callables().size() - 1)];
    const std::string name = access(row);
    const std::string args = arguments(input, results);
    const std::string target = "v[" + std::to_string(results + 1) + "]";
    switch (input.ConsumeIntegralInRange<int>(0, 4)) {
        case 0:
            return target + " = select(2, pcall(" + name + (args.empty() ? "" : ", " + args) + "))\n";
        case 1:
            return target + " = select(2, pcall(coroutine.wrap(function() return " + name + "(" + args + ") end)))\n";
        case 2:
            return "for i = 1, " + std::to_string(input.ConsumeIntegralInRange<int>(2, 64)) + " do " + target +
                   " = select(2, pcall(" + name + (args.empty() ? "" : ", " + args) + ")) end\n";
        case 3:
            return target + " = select(2, pcall(Z[" + std::to_string(input.ConsumeIntegral<uint16_t>()) +
                   " % #Z + 1]" + (args.empty() ? "" : ", " + args) + "))\n";
        default: {
            const size_t dot = row.rfind('.');
            const std::string method = dot == std::string::npos ? row : row.substr(dot + 1);
            return target + " = select(2, pcall(function() local o = " + argument(input, results) + " return o[\"" +
                   method + "\"](o" + (args.empty() ? "" : ", " + args) + ") end))\n";
        }
    }
}

std::string program(FuzzedDataProvider& input) {
    std::string statements;
    const int count = input.ConsumeIntegralInRange<int>(1, 6);
    for (int i = 0; i < count && input.remaining_bytes(); ++i) statements += statement(input, i);
    return statements;
}

// An input that opens with this line is a program's statements as they are: a found program kept as a seed reads
// the same whatever the rows and values above become.
constexpr std::string_view kProgramSeed = "-- program\n";

void newState() { luaZev::create([](const char*) {}); }

// The calling thread's CPU time: what a call cost, however loaded the machine is (a waiting call is libFuzzer's
// timeout's to find).
std::chrono::nanoseconds threadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// One check of the call against its limit, however the limits are defined.
void checkDuration(std::chrono::nanoseconds spent, const std::string& text) {
    const auto limit = std::chrono::milliseconds(settings::getCount(settings::siScriptTimeLimit));
    if (spent > 2 * limit) finding("a call ran past twice its time limit", text);
}

// What the process holds beyond what it held before the program ran: the script heap and everything made for the
// scripts. A little room for the program's own buffers (the log, caches that fill once).
void checkMemory(size_t before, const std::string& text) {
    constexpr int64_t kProgramRoom = 16 << 20;
    const int64_t grown = static_cast<int64_t>(__sanitizer_get_current_allocated_bytes()) - static_cast<int64_t>(before);
    if (grown > settings::getCount(settings::siScriptMemoryLimit) + kProgramRoom)
        finding(("script heap and memory made for scripts past the memory limit (" + std::to_string(grown >> 20) +
                 " MiB more)")
                    .c_str(),
                text);
}

// The engine reads a document of its own after the scripts ran.
void checkEngineRead(const std::string& text) {
    constexpr uint32_t kCount = 4096;
    static const std::string document = [] {
        std::string bytes("ZAR3_PBH\0\0\0\0\x05", 13);
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((kCount >> shift) & 0xFF);
        for (uint32_t i = 0; i < kCount; ++i) bytes += std::string("\x00\x01", 2);
        return bytes;
    }();
    plist::Element* root = plist::loadFromMemory(document.data(), static_cast<uint32_t>(document.size()), nullptr);
    if (!root) finding("the engine's property-list read failed after the scripts ran", text);
    plist::releaseElement(root);
}

bool start() {
    if (!fuzz_support::startGameSession() || !fuzz_support::startScreenAndSound()) return false;
    setLimits();
    game_export::registerAll();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = start();
    if (!ready || size > 4096) return 0;
    // The scripts run over the own base, as in the client after its start.
    fuzz_support::ownBase();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool seedProgram = bytes.starts_with(kProgramSeed);
    FuzzedDataProvider input(data, size);
    const std::string statements = seedProgram ? std::string(bytes.substr(kProgramSeed.size())) : program(input);
    const std::string text = "fuzz_program = function()\n" + prelude(statements) + statements + "\nend\n";
    // With FUZZ_PRINT_PROGRAM set (replaying a found input), the program goes to the error output first.
    static const bool print = std::getenv("FUZZ_PRINT_PROGRAM") != nullptr;
    if (print) std::fprintf(stderr, "%s%s\n", kProgramSeed.data(), statements.c_str());
    static fuzz_support::MadeForScripts made;
    made.mark();
    const size_t before = __sanitizer_get_current_allocated_bytes();
    chooseStopPath(bytes);
    // Each input is a frame of its own, its state made as a page's is.
    luaLimits::startFrame();
    newState();
    lua_State* L = luaZev::getLuaState();
    if (luaL_loadbuffer(L, text.data(), text.size(), "fuzz") == 0 && lua_pcall(L, 0, 0, 0) == 0) {
        const std::chrono::nanoseconds begin = threadTime();
        callLuaProc(nullptr, "fuzz_program");
        checkDuration(threadTime() - begin, text);
        checkMemory(before, text);
    } else if (!seedProgram) {
        finding("a written program does not load", text);
    }
    luaZev::destroy();
    made.drop();
    // The requests a program asked for do not wait into the next one.
    fuzz_support::cancelPendingRequests();
    checkEngineRead(text);
    return 0;
}
