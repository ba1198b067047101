#include "sources/gameplay/map/GameLuaObject.h"

#include <lua.hpp>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameplay/map/map.h"

GameLuaObject::~GameLuaObject() {
    // The script host keeps its references for the state's life; only the table is told.
    if (mLuaRef >= 0) callLuaObjProc(mLuaRef, "destroy");
    mLuaRef = -1;
}

bool GameLuaObject::update(float) { return true; }

void GameLuaObject::onRemovedFromQueue() { delete this; }

GameLuaObject* GameLuaObject::create(const char* typeName) {
    auto* object = new GameLuaObject;
    if (lua_State* L = luaZev::getLuaState()) {
        const int top = lua_gettop(L);
        lua_getglobal(L, "LuaCreateGameObject");
        lua_pushstring(L, typeName ? typeName : "");
        if (callLuaProtected(L, 1, 1) == 0 && lua_istable(L, -1))
            object->mLuaRef = obtainLuaRef(L, -1);
        else
            ZEV_LOG_ERROR("LuaCreateGameObject made no table for '%s'\n", typeName ? typeName : "");
        lua_settop(L, top);
    }
    const bool res = vary::addToQueue(object, map::kObjectsQueue);
    if (!res) {
        ZEV_ASSERT(res);
        delete object;
        return nullptr;
    }
    return object;
}
