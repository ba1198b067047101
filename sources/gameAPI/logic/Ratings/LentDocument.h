#pragma once

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"

// A dictionary a module builds for the scripts and keeps: the scripts' handle to it answers as invalid once the
// module rebuilds or releases it. The owner releases it before the engine's property lists shut down.
class LentDocument {
public:
    LentDocument() = default;
    LentDocument(const LentDocument&) = delete;
    LentDocument& operator=(const LentDocument&) = delete;

    // Releases the previous dictionary and answers a new, empty one, lent to the scripts.
    plist::Elem rebuild();
    void release();

    bool isBuilt() const { return mRoot != nullptr; }
    // The scripts' handle to the current dictionary; invalid when none is built.
    const ScriptElem& handle() const { return mLoan; }

private:
    plist::Element* mRoot = nullptr;
    ScriptElem mLoan;
};
