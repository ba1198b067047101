/*
 * Looks up functions by an exact, case-sensitive scan where the first match wins; each successful
 * lookup allocates a new MTLFunction, so compare names, not pointers.
 */
#include "frameworks/Metal/MTLLibrary.h"

#include <cstring>

std::shared_ptr<MTLFunction> MTLLibrary::newFunctionWithName(const char* name) const {
    if (!name) return nullptr;
    for (const mtl::FunctionEntry& entry : mEntries) {
        if (std::strcmp(entry.name, name) == 0) return std::make_shared<MTLFunction>(entry);
    }
    return nullptr;
}

std::vector<std::string> MTLLibrary::functionNames() const {
    std::vector<std::string> names;
    for (const mtl::FunctionEntry& entry : mEntries) names.emplace_back(entry.name);
    return names;
}
