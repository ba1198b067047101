#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/plist_loans.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "ZEVEngine/native/lua/sandbox/luaZevWriteQuota.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

constexpr const char* kTreeGuard = "zev_plistOwnedTrees";

struct Tree {
    uint32_t number;
    plist::Element* root;
    bool owned;       // made or loaded by the scripts; else lent to them for a while
    uint32_t loan;    // a lent tree's loan, which ends with its owner's word or when the tree is freed
    bool untilFreed;  // lent until the tree is freed, one loan for every handle the scripts ask for
};

// Trees the scripts hold by number: owned ones are freed by Elem:clear of their root or when the state closes,
// lent ones stay their owner's.
std::vector<Tree> gTrees;
uint32_t gNextTree = 1;

int freeOwnedTrees(lua_State*) {
    for (const Tree& tree : gTrees) {
        if (tree.owned) plist::releaseElement(tree.root);
        plist::endLoan(tree.loan);
    }
    gTrees.clear();
    return 0;
}

// A registry value whose collection, when the state closes, frees the trees still owned.
void guardState() {
    lua_State* L = luaZev::getLuaState();
    if (!L) return;
    lua_getfield(L, LUA_REGISTRYINDEX, kTreeGuard);
    const bool guarded = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (guarded) return;
    lua_newuserdata(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, &freeOwnedTrees);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kTreeGuard);
}

ScriptElem hold(plist::Element* root, bool owned) {
    if (!root) return {};
    if (owned) guardState();
    gTrees.push_back({gNextTree, root, owned, owned ? 0 : plist::openLoan(root), false});
    return {root, gNextTree++};
}

// Lent trees whose owners freed them; a later tree may take the same address.
void forgetFreedTrees() {
    gTrees.erase(std::remove_if(gTrees.begin(), gTrees.end(),
                                [](const Tree& tree) { return !tree.owned && !plist::loanRoot(tree.loan); }),
                 gTrees.end());
}

ScriptElem own(plist::Element* root) { return hold(root, true); }

std::vector<Tree>::iterator findTree(uint32_t tree) {
    auto it = gTrees.begin();
    while (it != gTrees.end() && it->number != tree) ++it;
    return it;
}

plist::Elem resolve(const ScriptElem& e) {
    if (e.tree == 0) return plist::Elem(e.elem);
    const auto tree = findTree(e.tree);
    if (tree == gTrees.end()) return plist::Elem();
    if (!tree->owned && !plist::loanRoot(tree->loan)) {  // its owner freed it
        gTrees.erase(tree);
        return plist::Elem();
    }
    return plist::Elem(e.elem);
}

// A handle of `child`, `levels` below e in e's tree.
ScriptElem sameTree(const ScriptElem& e, plist::Elem child, uint32_t levels = 1) {
    return {child.get(), child ? e.tree : 0, e.depth + levels};
}

int getType(ScriptElem* self) {
    const plist::Elem e = resolve(*self);
    return e ? static_cast<int>(e.getType()) : plist::tNum;
}
bool isValid(ScriptElem* self) { return resolve(*self).isValid(); }
const char* getName(ScriptElem* self) {
    const char* name = resolve(*self).getName();
    return name ? name : "";
}
bool getBool(ScriptElem* self) { return resolve(*self).getBool(false); }
int32_t getInt(ScriptElem* self) { return resolve(*self).getInt(0); }
float getFloat(ScriptElem* self) { return resolve(*self).getFloat(0.0f); }
const char* getString(ScriptElem* self) { return resolve(*self).getString(""); }
const char* toString(ScriptElem* self) {
    const plist::Elem e = resolve(*self);
    return e ? e.toString() : nullptr;
}
ScriptElem getElem(ScriptElem* self, const char* name) { return sameTree(*self, resolve(*self).getElem(name)); }
ScriptElem getElemByPath(ScriptElem* self, const char* path) {
    const auto levels = static_cast<uint32_t>(path ? std::count(path, path + std::strlen(path), '.') + 1 : 1);
    return sameTree(*self, resolve(*self).getElemByPath(path), levels);
}
uint32_t getNumElems(ScriptElem* self) {
    const int32_t count = resolve(*self).getNumElems();
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}
// The bytes a new child of parent takes at most in a tree of the scripts: its name, its storage of `payload`
// bytes and the parent's larger child block when the present one is full (each block with its size ahead).
uint64_t childCost(const plist::Element* parent, size_t nameLength, uint64_t payload) {
    constexpr uint64_t kBlockOverhead = 16;
    const auto* array = static_cast<const plist::Array*>(parent);
    uint64_t cost = nameLength + 1 + kBlockOverhead + payload + kBlockOverhead;
    if (array->getNumElems() >= array->getCapacity())
        cost += 8 + 8 * std::max<uint64_t>(4, uint64_t{array->getCapacity()} * 2) + kBlockOverhead;
    return cost;
}

// Whether the scripts may add a child named `name` with `payload` bytes of storage to parent (at `depth`): a name
// too long for an element, a dictionary child without a name, a level deeper than a reader takes and, in the
// scripts' own trees, a child past the script memory limit are refused with a warning (nothing is added).
bool admitChild(const plist::Elem& parent, uint32_t depth, const char* name, uint64_t payload) {
    const plist::ElementType type = parent.getType();
    if (type != plist::tArray && type != plist::tDict) return true;
    lua_State* L = luaZev::getLuaState();
    if (depth >= static_cast<uint32_t>(plist::kMaxReadDepth)) {
        luaScriptWarning(L, "Elem:add", "child %u levels deep refused (at most %d)\n", depth + 1, plist::kMaxReadDepth);
        return false;
    }
    const size_t nameLength = name ? std::strlen(name) : 0;
    if (nameLength > plist::kMaxNameLength) {
        luaScriptWarning(L, "Elem:add", "child name of %zu bytes refused (at most %u)\n", nameLength,
                         plist::kMaxNameLength);
        return false;
    }
    if (type == plist::tDict && nameLength == 0) {
        luaScriptWarning(L, "Elem:add", "a dictionary child needs a name\n");
        return false;
    }
    if (parent.get()->getAllocator() != luaScriptMemory::treeAllocatorOf(L)) return true;
    return luaScriptMemory::admit(L, childCost(parent.get(), nameLength, payload), "Elem:add");
}

template <class Add>
ScriptElem addChild(ScriptElem* self, const char* name, uint64_t payload, Add add) {
    plist::Elem parent = resolve(*self);
    if (!admitChild(parent, self->depth, name, payload)) return {};
    return sameTree(*self, add(parent));
}

ScriptElem addArray(ScriptElem* self, const char* name) {
    return addChild(self, name, 0, [name](plist::Elem parent) { return parent.addArray(name); });
}
ScriptElem addDict(ScriptElem* self, const char* name) {
    return addChild(self, name, 0, [name](plist::Elem parent) { return parent.addDict(name); });
}
ScriptElem addBool(ScriptElem* self, const char* name, bool value) {
    return addChild(self, name, 0, [name, value](plist::Elem parent) { return parent.addBool(name, value); });
}
ScriptElem addInt(ScriptElem* self, const char* name, int32_t value) {
    return addChild(self, name, 0, [name, value](plist::Elem parent) { return parent.addInt(name, value); });
}
ScriptElem addFloat(ScriptElem* self, const char* name, float value) {
    return addChild(self, name, 0, [name, value](plist::Elem parent) { return parent.addFloat(name, value); });
}
ScriptElem addString(ScriptElem* self, const char* name, const char* text) {
    const uint64_t payload = (text ? std::strlen(text) : 0) + 5;
    return addChild(self, name, payload, [name, text](plist::Elem parent) { return parent.addString(name, text); });
}

// Frees a tree the scripts own, given its root; anything else (a child, a tree of the engine) stays as it is.
void clear(ScriptElem* self) {
    const auto tree = findTree(self->tree);
    if (self->tree != 0 && tree != gTrees.end() && tree->owned && tree->root == self->elem) {
        plist::releaseElement(tree->root);
        gTrees.erase(tree);
    } else if (self->elem) {
        ZEV_LOG_WARNING("Elem:clear frees only the root of a tree made or loaded by the scripts\n");
    }
    *self = ScriptElem();
}

ScriptElem getElemByIndex(ScriptElem parent, int32_t index) {
    return sameTree(parent, resolve(parent).getElemByIndex(index));
}

ScriptElem createNewDict() {
    plist::Allocator* trees = luaScriptMemory::treeAllocatorOf(luaZev::getLuaState());
    if (!trees) {
        ZEV_LOG_WARNING("plist_createNewDict refused: no script state stands\n");
        return {};
    }
    return own(plist::createElement(plist::tDict, nullptr, trees));
}

// The file replaces the old one, whose counted bytes go back to the scripts' quota of the storage root.
bool saveToFile(const char* path, file::StorageType storage, ScriptElem elem, bool binary) {
    if (!engine_export::isScriptPath("plist_saveToFile", path, storage)) return false;
    const plist::Elem e = resolve(elem);
    if (!e) return false;
    return savePlistToFile(path, storage, e.get(), binary, &scriptWriteQuota::replace);
}

// Bytes of a tree per byte of its document, at most: a child of two bytes takes a pointer and a block header.
constexpr uint64_t kTreeBytesPerDocumentByte = 8;

ScriptElem loadFromFile(const char* path, file::StorageType storage) {
    if (!engine_export::isScriptPath("plist_loadFromFile", path, storage)) return {};
    lua_State* L = luaZev::getLuaState();
    const int32_t size = file::getFileSize(storage, path);
    if (size > 0 && !luaScriptMemory::admit(L, uint64_t(size) * kTreeBytesPerDocumentByte, "plist_loadFromFile"))
        return {};
    plist::Allocator* trees = luaScriptMemory::treeAllocatorOf(L);
    if (!trees) return {};
    return own(loadPlistFromFile(path, storage, trees));
}

}  // namespace

namespace engine_export {

ScriptElem lendTree(plist::Element* root) { return hold(root, false); }

ScriptElem lendUntilFreed(plist::Element* root) {
    if (!root) return {};
    forgetFreedTrees();
    for (const Tree& tree : gTrees)
        if (tree.untilFreed && tree.root == root) return {root, tree.number};
    const ScriptElem lent = hold(root, false);
    gTrees.back().untilFreed = true;
    return lent;
}

void endLoan(const ScriptElem& root) {
    const auto tree = findTree(root.tree);
    if (root.tree == 0 || tree == gTrees.end() || tree->owned) return;
    plist::endLoan(tree->loan);
    gTrees.erase(tree);
}

// The program's own copy: the scripts' trees live in the script state's memory.
plist::Element* adoptTree(const ScriptElem& root) {
    const auto tree = findTree(root.tree);
    if (root.tree == 0 || tree == gTrees.end() || !tree->owned || tree->root != root.elem) return nullptr;
    gTrees.erase(tree);
    plist::Element* copy = copyPlistElement(root.elem, root.elem->getName(), nullptr);
    plist::releaseElement(root.elem);
    return copy;
}

plist::Elem resolveElem(const ScriptElem& elem) { return resolve(elem); }

void exportPlist() {
    luaExportConstants("plist", {{"tBool", plist::tBool},
                                 {"tInt", plist::tInt},
                                 {"tFloat", plist::tFloat},
                                 {"tData", plist::tData},
                                 {"tString", plist::tString},
                                 {"tArray", plist::tArray},
                                 {"tDict", plist::tDict},
                                 {"tNum", plist::tNum}});
    luaExportClass<ScriptElem>({
        {"getType", luaMethod<&getType>},
        {"isValid", luaMethod<&isValid>},
        {"getName", luaMethod<&getName>},
        {"getBool", luaMethod<&getBool>},
        {"getInt", luaMethod<&getInt>},
        {"getFloat", luaMethod<&getFloat>},
        {"getString", luaMethod<&getString>},
        {"toString", luaMethod<&toString>},
        {"getElem", luaMethod<&getElem>},
        {"getElemByPath", luaMethod<&getElemByPath>},
        {"getNumElems", luaMethod<&getNumElems>},
        {"addArray", luaMethod<&addArray>},
        {"addDict", luaMethod<&addDict>},
        {"addBool", luaMethod<&addBool>},
        {"addInt", luaMethod<&addInt>},
        {"addFloat", luaMethod<&addFloat>},
        {"addString", luaMethod<&addString>},
        {"clear", luaMethod<&clear>},
    });
    luaExportFunctions({
        {"plist_getElemByIndex", luaFunction<&getElemByIndex>},
        {"plist_createNewDict", luaFunction<&createNewDict>},
        {"plist_saveToFile", luaFunction<&saveToFile>},
        {"plist_loadFromFile", luaFunction<&loadFromFile>},
    });
}

}  // namespace engine_export
