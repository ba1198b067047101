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
    if (!mLiveCell) {
        void* memory = zev_malloc(sizeof(LuaLiveCell));
        if (!memory) return nullptr;
        mLiveCell = new (memory) LuaLiveCell();
        mLiveCell->holders = 1;
    }
    ++mLiveCell->holders;
    return mLiveCell;
}

void LuaPtrContainer::release() {
    if (!mLive) return;
    luaReleaseLiveCell(mLive);
    mLive = nullptr;
    mObject = nullptr;
}
