#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

// Tells whether an object outlived the script calls made while the guard stands: a script may end a battle logic's
// map object from inside a call made for another logic (a tower's hit, a splash), or release the base from a
// status handler.
class LifeGuard {
public:
    explicit LifeGuard(LuaLiveObject& object) : mCell(object.acquireLuaLiveCell()) {}
    ~LifeGuard() {
        if (mCell) luaReleaseLiveCell(mCell);
    }
    LifeGuard(const LifeGuard&) = delete;
    LifeGuard& operator=(const LifeGuard&) = delete;

    bool alive() const { return mCell && mCell->alive; }

private:
    LuaLiveCell* mCell;
};
