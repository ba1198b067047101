/*
 * Joins the sprite, model and debug drawing functions into one list, built once on the first call,
 * even with several threads, and shared by reference afterwards.
 */
#include "frameworks/Metal/DefaultLibrary/shader_math.h"
#include "frameworks/Metal/MTLLibrary.h"

namespace mtl {

const std::vector<FunctionEntry>& defaultLibraryFunctions() {
    static const std::vector<FunctionEntry> kFunctions = [] {
        std::vector<FunctionEntry> entries;
        shader::addSpriteFunctions(entries);
        shader::addModelFunctions(entries);
        shader::addDebugDrawFunctions(entries);
        return entries;
    }();
    return kFunctions;
}

}  // namespace mtl
