#pragma once

#include <cstdint>
#include <vector>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/tools/simple_string.h"

struct lua_State;

// The one registration record of a registry: what one callback puts into a new script state.
struct LuaRegEntry {
    using Callback = void (*)(lua_State* L, const LuaRegEntry& entry);

    Callback callback = nullptr;
    const char* name = nullptr;   // the global function, class or constant it registers
    const char* table = nullptr;  // constants: the global table they land in (null: a plain global)
    int (*function)(lua_State*) = nullptr;  // global functions
    const void* payload = nullptr;          // classes: their method table
    double value = 0.0;  // constants: their number
};

// A named, ordered list of registration callbacks ("funcs", "classes", "enums").
class LuaRegList {
public:
    explicit LuaRegList(const char* name);

    // Appends a callback; an entry without callback is refused with the assertion "regF".
    void add(const LuaRegEntry& entry);
    // Moves the entries from `first` to the end so that they begin at `to` (not after `first`), in their order.
    void moveTail(int first, int to);

    const char* getName() const { return mName.c_str(); }
    int size() const { return static_cast<int>(mEntries.size()); }
    const LuaRegEntry& operator[](int index) const { return mEntries[index]; }

private:
    SimpleString<16> mName;
    std::vector<LuaRegEntry> mEntries;
};

// Logs "Registering %d lua %s\n" and runs every callback of the list, in the order added.
void registerAll(const LuaRegList& list);

// Loads a script held in memory (plain or packed) as a function on the stack top, not run; a
// packed payload is unscrambled in place.
bool loadScript_with_data(lua_State* L, char* data, uint32_t size, const char* chunkName);

namespace luaZev {

// The game's script-error callback: takes the error text.
using ErrorCallback = void (*)(const char* message);

void init();
void shutdown();

// Makes the state (the safe standard libraries, bit32, loader, registries, "scripts/init.lua"); an old
// state is closed first.
void create(ErrorCallback errorCallback);
// Closes the state (running every __gc) and forgets the callback.
void destroy();
lua_State* getLuaState();
ErrorCallback getErrorCallback();

// Reads, loads and runs a script file in protected mode; true when all three succeeded. The file's first run has
// the load's budget, shared by the frame's other loads, until the next frame (luaZevLimits.h).
bool loadScript(const char* path, file::StorageType storage);
// The same for a load or teardown that is not a script file's run (a scene built or ended at once), named by `load`.
void beginLoad(const char* load);

// The three process-wide registries, run in this order when a state is created. Exporting units
// fill them through explicit calls (luaExportFunctions, luaExportClass, luaExportConstants), made
// once at start-up in a fixed order before the first create; no static initialiser adds to them.
LuaRegList& getFuncsList();
LuaRegList& getClassesList();
LuaRegList& getEnumsList();

}  // namespace luaZev
