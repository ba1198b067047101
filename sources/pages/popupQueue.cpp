/*
 * Keeps the waiting popups in a vector, found by a linear search on the name, so order of arrival
 * is kept and names stay unique. Info trees are freed by hand when an entry is replaced or
 * removed.
 */
#include "sources/pages/popupQueue.h"

#include <vector>

#include "ZEVEngine/native/tools/simple_string.h"

namespace {

struct Entry {
    SimpleString<32> name;
    plist::Elem info;
};

std::vector<Entry> gEntries;
// Freeing a tree ends every loan of it to the scripts.
void release(plist::Elem& info) { info.clear(); }

Entry* find(const char* name) {
    for (Entry& entry : gEntries)
        if (simple_string_impl::strcmp(entry.name.c_str(), name) == 0) return &entry;
    return nullptr;
}

}  // namespace

namespace popupQueue {

void add(const char* name, plist::Elem info) {
    if (!name) return;
    if (Entry* entry = find(name)) {
        // Adding the tree the entry already holds must not free it, or the entry would keep a dead
        // tree.
        if (entry->info.get() != info.get()) release(entry->info);
        entry->info = info;
        return;
    }
    gEntries.push_back({SimpleString<32>(name), info});
}

void remove(const char* name) {
    if (!name) return;
    for (auto it = gEntries.begin(); it != gEntries.end(); ++it) {
        if (simple_string_impl::strcmp(it->name.c_str(), name) != 0) continue;
        release(it->info);
        gEntries.erase(it);
        return;
    }
}

void clear() {
    for (Entry& entry : gEntries) release(entry.info);
    gEntries.clear();
}

int32_t size() { return static_cast<int32_t>(gEntries.size()); }

const char* keyAt(int32_t index) {
    // Script indexes arrive as unsigned and are cast, so 4294967295 comes in as -1 and is caught
    // here.
    if (index < 0 || index >= size()) return "";
    return gEntries[static_cast<size_t>(index)].name.c_str();
}

plist::Elem infoAt(int32_t index) {
    if (index < 0 || index >= size()) return {};
    return gEntries[static_cast<size_t>(index)].info;
}

}  // namespace popupQueue
