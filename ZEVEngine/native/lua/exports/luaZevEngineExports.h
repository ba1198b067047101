#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "ZEVEngine/native/tools/zev_time.h"

// A property-list element as scripts hold it. Trees the scripts made or loaded are theirs (tree is their number);
// handles into a tree that has been cleared answer as invalid. Handles into trees of the engine (tree 0) are
// valid while their owner keeps the tree. depth counts the levels below the root the handle was reached from.
struct ScriptElem {
    plist::Element* elem = nullptr;
    uint32_t tree = 0;
    uint32_t depth = 0;
};

ZEV_LUA_CLASS(ScriptElem, "Elem");
ZEV_LUA_CLASS(zev_time::TimeDate, "TimeDate");

// The engine's script tables of data, files, time and resources, one group each, in registration order.
namespace engine_export {

// Paths from scripts: relative, without "..", in a storage other than stNone; a refusal is logged under the
// function's name.
bool isScriptPath(const char* function, const char* path, file::StorageType storage);

// A tree lent to the scripts while its owner keeps it: handles into it answer as invalid after endLoan.
ScriptElem lendTree(plist::Element* root);
void endLoan(const ScriptElem& root);
// A tree of the engine lent to the scripts until it is freed (a reload, a shutdown): every call for the same tree
// shares one loan, and handles into it answer as invalid once it is gone.
ScriptElem lendUntilFreed(plist::Element* root);
// Takes a tree the scripts made or loaded away from them, given its root: the caller owns it from then on and
// the scripts' handles into it answer as invalid. Null for anything else (a child, a lent tree, a gone tree).
plist::Element* adoptTree(const ScriptElem& root);
// The element a script handle stands for; invalid once its tree is gone.
plist::Elem resolveElem(const ScriptElem& elem);

void exportPlist();
void exportFiles();
void exportTime();
void exportResourceLoader();

}  // namespace engine_export
