/*
 * Joins a map object to its script table: the object lives in the update queue, while its size,
 * position and selection are set through methods of the table. Creation registers the object, lets
 * the script make the table and then queues it. Updates pass the time to the attached logic in
 * limited steps. Every way of ending leads to removeSelf, which runs once, detaches the object
 * from events, sprites, path finder and input, and leaves the deletion to the graveyard. The
 * mEnding flag is read throughout, because a script call can end the object it is running for.
 */
#include "sources/gameplay/map/GameLuaObject.h"

#include <lua.hpp>

#include <algorithm>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/game/GameSprite/GameSpriteScriptExport.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameplay/input/input_manager.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/pathfinder/pathFinder.h"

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

// Made on the first call and shared by all objects. The division comes first, so a capacity of
// 1002 gives 250 * 3 = 750.
luaScriptMemory::PoolShare& GameLuaObject::scriptShare() {
    static luaScriptMemory::PoolShare share("scene objects", game_queues::kObjectsQueueDesc.capacity / 4 * 3);
    return share;
}

GameLuaObject* GameLuaObject::create(const char* data) {
    auto* object = new GameLuaObject;
    object->enlist("scene object", [](lifetime::Registered& registered) {
        auto& self = static_cast<GameLuaObject&>(registered);
        // False tells that there was nothing left to end.
        if (self.mEnding) return false;
        self.removeSelf();
        return true;
    });
    if (lua_State* L = luaZev::getLuaState()) {
        const int top = lua_gettop(L);
        luaZevDetail::pushNamedCall(L, nullptr, "LuaCreateGameObject");
        lua_pushstring(L, data ? data : "");
        luaPushObject(L, object, LuaClassTraits<GameLuaObject>::info.metatable);
        if (callLuaProtected(L, 4, 1) != 0) {
            ZEV_LOG_WARNING("%s %s\n", "LuaCreateGameObject", lua_tostring(L, -1));
        } else if (!lua_isnil(L, -1) && !object->mEnding) {
            // Kept only if the script returned something and the object has not been ended
            // meanwhile; otherwise mLuaRef is not set here.
            object->mLuaRef = obtainLuaRef(L, -1);
        }
        lua_settop(L, top);
    }
    if (object->mEnding) return nullptr;  // its script ended it while making its table
    // Logic attached while the script was making the table could not know the reference yet, so it
    // is handed over now.
    if (UpdateLogic* logic = object->mLogic.get()) logic->setOwnerRef(object->mLuaRef);
    const bool res = vary::addToQueue(object, game_queues::kObjectsQueue);
    if (!res) {
        ZEV_ASSERT(res);
        object->removeSelf();
        return nullptr;
    }
    return object;
}

bool GameLuaObject::update(float dt) {
    // The logic is read again before each call: one that replaced itself is the one called next. An object that
    // ended meanwhile has already left the queue and makes no further call.
    auto step = [this](float seconds) {
        UpdateLogic* logic = mLogic.get();
        return mEnding || !logic || logic->update(seconds);
    };
    bool goOn = true;
    if (dt <= kFixedStep) {
        goOn = step(dt);
    } else {
        // A dt of 2.5 fixed steps runs two full steps and then one of half a step. When the cap
        // cuts the number of steps, the last call receives all the time that is left over.
        const int32_t n = std::min(static_cast<int32_t>(dt / kFixedStep), kMaxFixedSteps);
        for (int32_t i = 0; i < n && goOn && !mEnding; ++i) goOn = step(kFixedStep);
        // In floats the remainder can come out a few billionths below zero.
        if (goOn && !mEnding) goOn = step(std::max(dt - static_cast<float>(n) * kFixedStep, 0.0f));
    }
    // An object that ended during the step answers true, since its removal is already done; false
    // is left for a standing object whose logic wants to stop.
    return goOn || mEnding;
}

// If this comes from removeSelf taking the object off the queue, mEnding is already set and the
// second call does nothing.
void GameLuaObject::onRemovedFromQueue() { removeSelf(); }

void GameLuaObject::onEvent(unsigned char event, void*) {
    callLuaObjProc(mLuaRef, "onEvent", static_cast<int32_t>(event));
}

void GameLuaObject::onGameSpriteFinish(GameSprite* gameSprite) {
    callLuaObjProc(mLuaRef, "onGameSpriteFinish", gameSprite);
}

void GameLuaObject::listenTo(GameSprite* gameSprite) {
    if (!gameSprite || mEnding) return;
    MemoryPool<GameSprite>& pool = GameSprite::pool();
    // Handles of sprites that are gone are dropped on each call, so the list does not grow with
    // every sprite ever heard.
    std::erase_if(mHeardSprites, [&](const PoolHandle& h) { return pool.resolve(h) == nullptr; });
    gameSprite->setListener(this);
    mHeardSprites.push_back(pool.handleOf(gameSprite));
}

void GameLuaObject::endSprites() {
    for (const PoolHandle& handle : mHeardSprites) {
        GameSprite* gameSprite = GameSprite::pool().resolve(handle);
        // A sprite may have been given another listener since, and that one must stay.
        if (gameSprite && gameSprite->getListener() == this) gameSprite->setListener(nullptr);
    }
    mHeardSprites.clear();
}

void GameLuaObject::regEvent(int32_t event) {
    // Only the low eight bits count, so 300 means event 44. The bit in mEvents keeps an object
    // from subscribing twice to the same number.
    const auto number = static_cast<unsigned char>(event & 0xff);
    if (mEnding || mEvents.test(number)) return;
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
    if (mEnding) return;
    // Raised before anything else, because the steps below run scripts and queue code that can
    // lead back here.
    mEnding = true;
    vary::removeFromQueue(this);
    endSubscriptions();
    endSprites();
    // Cells and the input manager keep no pointer to an ended object; followers and units hold it by tracked
    // reference.
    pathFinder::forgetObject(this);
    input_manager::onObjectRemoved(this);
    // The table may still reach its object and logic while it hears "destroy".
    callLuaObjProc(mLuaRef, "destroy");
    // Logic and position end only after the destroy call, and the table reference is released
    // last, since that call needs all of them.
    if (UpdateLogic* logic = mLogic.get()) logic->endLogic();
    mPosition.endLife();
    endLife();
    if (mLuaRef > 0) {
        if (lua_State* L = luaZev::getLuaState()) luaL_unref(L, LUA_REGISTRYINDEX, mLuaRef);
    }
    mLuaRef = -1;
    // Not deleted on the spot, because callers further up still use the object: update, for one,
    // reads mEnding after the logic that ended it returns.
    graveyard::bury(this, [](void* object) { delete static_cast<GameLuaObject*>(object); });
}

void GameLuaObject::setSize(int32_t size) { callLuaObjProc(mLuaRef, "setSize", size); }
void GameLuaObject::setPosFromCenter(const Vec2& center) { callLuaObjProc(mLuaRef, "setPosFromCenter", center); }
// Like the two setters above, it changes nothing here itself; the script method does the work, so
// an object without a table does not move.
void GameLuaObject::setPosition(const Vec2& corner) { callLuaObjProc(mLuaRef, "setPosition", corner); }

UpdateLogic* GameLuaObject::attachLogic(std::unique_ptr<UpdateLogic> logic) {
    if (!logic) return nullptr;
    // The pointer leaves the unique_ptr here, so each failing path below has to end the logic
    // itself.
    UpdateLogic* attached = logic.release();
    if (mEnding) {
        attached->endLogic();
        return nullptr;
    }
    // The old logic is ended before the reference is overwritten, as this is the last place that
    // can reach it through the object.
    if (UpdateLogic* old = mLogic.get()) old->endLogic();
    mLogic = lifetime::TrackedRef<UpdateLogic>(attached);
    if (!mLogic.get()) {  // no handle could be made on it
        attached->endLogic();
        return nullptr;
    }
    attached->setOwnerRef(mLuaRef);
    return attached;
}

bool GameLuaObject::askScript(const char* question) {
    lua_State* L = luaZev::getLuaState();
    if (!L || mLuaRef <= 0) return false;
    const int top = lua_gettop(L);
    bool answer = false;
    if (pushMethod(L, mLuaRef, question)) {
        if (callLuaProtected(L, 2, 1) != 0) {
            ZEV_LOG_ERROR("callLuaObjFunc error: %s\n", lua_tostring(L, -1));
        } else {
            // Only a real boolean true counts. A number, a string, nil, a script error or an
            // object without a table all give false.
            answer = lua_isboolean(L, -1) && lua_toboolean(L, -1);
        }
    }
    // Restores the stack whether or not the method was pushed and whether or not the call failed.
    lua_settop(L, top);
    return asked(answer);
}

// Works like askScript with one more argument, hence the 3. The input manager passes a world point
// here, not a map cell.
bool GameLuaObject::getInside(const Vec2& cell) {
    lua_State* L = luaZev::getLuaState();
    if (!L || mLuaRef <= 0) return false;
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
    return asked(answer);
}

void GameLuaObject::callScript(const char* procedure) { callLuaObjProc(mLuaRef, procedure); }
void GameLuaObject::setSelected(bool selected) { callLuaObjProc(mLuaRef, "setSelected", selected); }
