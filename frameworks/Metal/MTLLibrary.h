#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frameworks/Metal/MTLFunctionABI.h"

// A render function of a library.
class MTLFunction {
public:
    explicit MTLFunction(const mtl::FunctionEntry& entry) : mEntry(entry) {}

    const char* name() const { return mEntry.name; }
    MTLFunctionType functionType() const { return mEntry.type; }
    const mtl::FunctionEntry& entry() const { return mEntry; }

private:
    mtl::FunctionEntry mEntry;
};

// The functions of one library, found by name.
class MTLLibrary {
public:
    explicit MTLLibrary(std::vector<mtl::FunctionEntry> entries) : mEntries(std::move(entries)) {}

    // Null when the library has no function of that name.
    std::shared_ptr<MTLFunction> newFunctionWithName(const char* name) const;
    std::vector<std::string> functionNames() const;

private:
    std::vector<mtl::FunctionEntry> mEntries;
};

namespace mtl {

// The application's own functions, which the device's default library holds (built into the program as the
// compiled library is into the bundle).
const std::vector<FunctionEntry>& defaultLibraryFunctions();

}  // namespace mtl
