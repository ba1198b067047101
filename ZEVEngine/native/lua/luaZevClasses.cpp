/*
 * Gives up a handle's live cell at most once.
 */
#include "ZEVEngine/native/lua/luaZevClasses.h"

void LuaPtrContainer::release() {
    if (!mLive) return;
    lifetime::releaseCell(mLive);
    mLive = nullptr;
    // With mLive null, getObject would otherwise return this pointer.
    mObject = nullptr;
}
