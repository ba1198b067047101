#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "tests/support/engine_rig.h"

// A script state over temporary storage roots, with the error callback's messages collected.
class LuaFixture : public support::EngineRig {
protected:
    // storageFolders: made under the storage root ("data/scripts" at least).
    explicit LuaFixture(std::vector<std::string> storageFolders = {"data/scripts"})
        : EngineRig({.through = "file::init", .storage = true, .storageFolders = std::move(storageFolders)}) {}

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
    // Runs a chunk that must fail with exactly one script error containing error.
    void expectOneError(const std::string& code, const std::string& error);

    std::filesystem::path mDataDir;
};
