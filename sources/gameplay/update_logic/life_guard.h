#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

// Tells whether a logic outlived the script calls made while the guard stands: a script may end the logic's
// map object from inside a call the logic makes for another logic (a tower's hit, a splash).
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
