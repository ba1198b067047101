#include "ZEVEngine/native/lua/luaZevClasses.h"

#include "ZEVEngine/native/core/prerequisites.h"

void luaReleaseLiveCell(LuaLiveCell* cell) {
    if (cell && --cell->holders == 0) zev_free(cell);
}

void LuaLiveObject::revokeLuaHandles() {
    if (!mLiveCell) return;
    mLiveCell->alive = false;
    luaReleaseLiveCell(mLiveCell);
    mLiveCell = nullptr;
}

LuaLiveCell* LuaLiveObject::acquireLuaLiveCell() {
    if (mEnded) return nullptr;
    if (!mLiveCell) {
        void* memory = zev_malloc(sizeof(LuaLiveCell));
        if (!memory) return nullptr;
        mLiveCell = new (memory) LuaLiveCell();
        mLiveCell->holders = 1;
    }
    ++mLiveCell->holders;
    return mLiveCell;
}

bool LuaLiveObject::endLuaLife() {
    if (mEnded) return false;
    mEnded = true;
    revokeLuaHandles();
    return true;
}

void LuaPtrContainer::release() {
    if (!mLive) return;
    luaReleaseLiveCell(mLive);
    mLive = nullptr;
    mObject = nullptr;
}
