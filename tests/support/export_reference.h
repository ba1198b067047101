#pragma once

// The script interface's reference lists (tests/data/lua/game_exports/<name>.txt, one name per line in
// registration order) and the names a class actually registered.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevExport.h"

namespace support {

// The names of the list; a missing list fails the test.
inline std::vector<std::string> referenceNames(const std::string& listName) {
    std::ifstream in(std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "tests" / "data" / "lua" / "game_exports" /
                     (listName + ".txt"));
    EXPECT_TRUE(in.good()) << listName;
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

template <LuaExportedClass T>
std::vector<std::string> registeredMethods() {
    std::vector<std::string> names;
    const LuaClassExport& cls = luaClassExport<T>();
    for (int i = 0; i < cls.methods.getNumRegs(); ++i) names.push_back(cls.methods.getRegs()[i].name);
    return names;
}

// The constants registered for the table, in registration order.
inline std::vector<std::string> registeredConstants(const std::string& table) {
    std::vector<std::string> names;
    const LuaRegList& list = luaZev::getEnumsList();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].table && table == list[i].table) names.push_back(list[i].name);
    return names;
}

}  // namespace support
