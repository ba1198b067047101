#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "tests/support/engine_storage.h"

// A script state over temporary storage roots, with the error callback's messages collected.
class LuaFixture : public ::testing::Test {
protected:
    static std::vector<std::string>& errors();
    static void onLuaError(const char* message);

    void SetUp() override;
    void TearDown() override;

    void writeData(const std::string& relativePath, const std::string& content);
    void create();
    lua_State* L() const { return luaZev::getLuaState(); }
    // Runs a chunk in protected mode (errors go to the callback); true on success.
    bool run(const std::string& code);
    // Runs a chunk and gives its one result as text ("" on failure).
    std::string eval(const std::string& expression);

    std::unique_ptr<support::StorageRoots> mStorage;
    std::filesystem::path mDataDir;
};

// Starts capturing standard output (the log).
void startLogCapture();
std::string stopLogCapture();
