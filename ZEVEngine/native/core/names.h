#pragma once

#include <cstdint>
#include <cstring>
#include <functional>

// The position of the name in a table of names, or of records whose name nameOf picks; the table's size when no
// entry has the name or it is null.
template <typename Table, typename NameOf = std::identity>
int32_t indexOfName(const Table& table, const char* name, NameOf nameOf = {}) {
    int32_t index = 0;
    for (const auto& entry : table) {
        const char* entryName = std::invoke(nameOf, entry);
        if (name && entryName && std::strcmp(entryName, name) == 0) return index;
        ++index;
    }
    return index;
}
