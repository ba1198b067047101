#include "sources/gameplay/map/GameLuaObject.h"

#include <lua.hpp>

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/game/GameSprite/GameSpriteScriptExport.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameplay/UnitPath.h"
#include "sources/gameplay/input/input_manager.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/pathfinder/pathFinder.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

namespace {

// Pushes the call of the method `name` of the table under `ref` (two arguments: the method is looked up inside the
// protected call, where a script's __index is counted); false (nothing pushed) without a table.
bool pushMethod(lua_State* L, int32_t ref, const char* name) {
    pushLuaRef(L, ref);
    const bool isTable = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!isTable) {
        ZEV_LOG_ERROR("callLuaObjFunc error: no table for '%s'\n", name);
        return false;
    }
    luaZevDetail::pushRefCall(L, ref, name);
    return true;
}

}  // namespace

// The object's own callbacks (its step, events, finished sprites) count as busy: an end asked for meanwhile
// waits for the outermost one to return.
class GameLuaObjectBusy {
public:
    explicit GameLuaObjectBusy(GameLuaObject& object) : mObject(object) { ++mObject.mBusy; }
    // True when the object ended on leaving.
    bool leave() { return mObject.leaveCallback(); }

private:
    GameLuaObject& mObject;
};

GameLuaObject::~GameLuaObject() {
    mEnding = true;
    endSubscriptions();
    // Cells and followers keep no pointer to an ended object.
    pathFinder::forgetObject(this);
    UnitPath::forgetObject(this);
    UnitUpdateLogic::forgetObject(this);
    input_manager::onObjectRemoved(this);
    callLuaObjProc(mLuaRef, "destroy");
    mLogic.reset();
    mRetiredLogics.clear();
    if (mLuaRef >= 0) {
        if (lua_State* L = luaZev::getLuaState()) luaL_unref(L, LUA_REGISTRYINDEX, mLuaRef);
    }
    mLuaRef = -1;
    // The Vary base leaves the queue.
}

GameLuaObject* GameLuaObject::create(const char* data) {
    auto* object = new GameLuaObject;
    if (lua_State* L = luaZev::getLuaState()) {
        const int top = lua_gettop(L);
        luaZevDetail::pushNamedCall(L, nullptr, "LuaCreateGameObject");
        lua_pushstring(L, data ? data : "");
        luaPushObject(L, object, LuaClassTraits<GameLuaObject>::info.metatable);
        if (callLuaProtected(L, 4, 1) != 0) {
            ZEV_LOG_WARNING("%s %s\n", "LuaCreateGameObject", lua_tostring(L, -1));
        } else if (!lua_isnil(L, -1)) {
            object->mLuaRef = obtainLuaRef(L, -1);
        }
        lua_settop(L, top);
    }
    if (object->mLogic) object->mLogic->setOwnerRef(object->mLuaRef);
    const bool res = vary::addToQueue(object, game_queues::kObjectsQueue);
    if (!res) {
        ZEV_ASSERT(res);
        delete object;
        return nullptr;
    }
    return object;
}

bool GameLuaObject::update(float dt) {
    if (!mLogic) return true;
    GameLuaObjectBusy busy(*this);
    // The logic is read again before each call: one that replaced itself is the one called next.
    auto step = [this](float seconds) {
        if (mPendingEnd || !mLogic) return !mPendingEnd;
        return mLogic->update(seconds);
    };
    bool goOn = true;
    if (dt <= kFixedStep) {
        goOn = step(dt);
    } else {
        const int32_t n = std::min(static_cast<int32_t>(dt / kFixedStep), kMaxFixedSteps);
        for (int32_t i = 0; i < n && goOn; ++i) goOn = step(kFixedStep);
        // In floats the remainder can come out a few billionths below zero.
        if (goOn) goOn = step(std::max(dt - static_cast<float>(n) * kFixedStep, 0.0f));
    }
    if (busy.leave()) return true;  // ended meanwhile; the queue no longer holds it
    return goOn;
}

void GameLuaObject::onRemovedFromQueue() {
    if (mBusy > 0) {
        mPendingEnd = true;
        endSubscriptions();
        return;
    }
    delete this;
}

void GameLuaObject::onEvent(unsigned char event, void*) {
    if (mPendingEnd || mEnding) return;
    GameLuaObjectBusy busy(*this);
    callLuaObjProc(mLuaRef, "onEvent", static_cast<int32_t>(event));
    busy.leave();
}

void GameLuaObject::onGameSpriteFinish(GameSprite* gameSprite) {
    if (mPendingEnd || mEnding) return;
    GameLuaObjectBusy busy(*this);
    callLuaObjProc(mLuaRef, "onGameSpriteFinish", gameSprite);
    busy.leave();
}

bool GameLuaObject::leaveCallback() {
    if (--mBusy > 0) return false;
    mRetiredLogics.clear();
    if (!mPendingEnd) return false;
    delete this;
    return true;
}

void GameLuaObject::regEvent(int32_t event) {
    const auto number = static_cast<unsigned char>(event & 0xff);
    if (mEnding || mPendingEnd || mEvents.test(number)) return;
    mEvents.set(number);
    event::subscribe(number, this);
}

void GameLuaObject::unregEvent(int32_t event) {
    const auto number = static_cast<unsigned char>(event & 0xff);
    if (!mEvents.test(number)) return;
    mEvents.reset(number);
    event::unsubscribe(number, this);
}

void GameLuaObject::endSubscriptions() {
    for (int32_t number = 0; number < event::kNumEvents; ++number) {
        if (mEvents.test(number)) event::unsubscribe(static_cast<unsigned char>(number), this);
    }
    mEvents.reset();
}

void GameLuaObject::removeSelf() {
    if (mEnding || mPendingEnd) return;
    vary::removeFromQueue(this);
    if (mBusy > 0) {
        mPendingEnd = true;
        endSubscriptions();
        return;
    }
    delete this;
}

void GameLuaObject::setSize(int32_t size) { callLuaObjProc(mLuaRef, "setSize", size); }
void GameLuaObject::setPosFromCenter(const Vec2& center) { callLuaObjProc(mLuaRef, "setPosFromCenter", center); }
void GameLuaObject::setPosition(const Vec2& corner) { callLuaObjProc(mLuaRef, "setPosition", corner); }

UpdateLogic* GameLuaObject::attachLogic(std::unique_ptr<UpdateLogic> logic) {
    if (!logic) return nullptr;
    if (mLogic) {
        // A logic replaced inside its own step is freed when the step ends.
        if (mBusy > 0)
            mRetiredLogics.push_back(std::move(mLogic));
        else
            mLogic.reset();
    }
    mLogic = std::move(logic);
    mLogic->setOwnerRef(mLuaRef);
    return mLogic.get();
}

bool GameLuaObject::askScript(const char* question) {
    lua_State* L = luaZev::getLuaState();
    if (!L) return false;
    const int top = lua_gettop(L);
    bool answer = false;
    if (pushMethod(L, mLuaRef, question)) {
        if (callLuaProtected(L, 2, 1) != 0) {
            ZEV_LOG_ERROR("callLuaObjFunc error: %s\n", lua_tostring(L, -1));
        } else {
            answer = lua_isboolean(L, -1) && lua_toboolean(L, -1);
        }
    }
    lua_settop(L, top);
    return answer;
}

bool GameLuaObject::getInside(const Vec2& cell) {
    lua_State* L = luaZev::getLuaState();
    if (!L) return false;
    const int top = lua_gettop(L);
    bool answer = false;
    if (pushMethod(L, mLuaRef, "getInside")) {
        toLua(L, cell);
        if (callLuaProtected(L, 3, 1) != 0)
            ZEV_LOG_ERROR("callLuaObjFunc error: %s\n", lua_tostring(L, -1));
        else
            answer = lua_isboolean(L, -1) && lua_toboolean(L, -1);
    }
    lua_settop(L, top);
    return answer;
}

void GameLuaObject::callScript(const char* procedure) { callLuaObjProc(mLuaRef, procedure); }
void GameLuaObject::setSelected(bool selected) { callLuaObjProc(mLuaRef, "setSelected", selected); }
