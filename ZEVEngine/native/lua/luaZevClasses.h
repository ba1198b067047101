#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/core/lifetime/pooled.h"
#include "ZEVEngine/native/tools/pool.h"

// Exported classes: their run-time records, the payloads of the userdata that stand for program objects
// and the two ways a handle learns that its object is gone (pool generations, live cells; core/lifetime).

// Run-time record of an exported class; its class table carries it so that object arguments are
// recognised as the program's own userdata of a known class.
struct LuaClassInfo {
    const char* metatable;   // "luaL_" + script name
    const char* scriptName;  // the class's global
    const LuaClassInfo* base;
    void* (*toBase)(void* object);  // turns an object of this class into one of the base class
};

// Specialised by ZEV_LUA_CLASS / ZEV_LUA_DERIVED_CLASS for each exported program type.
template <class T>
struct LuaClassTraits {};

template <class T>
concept LuaExportedClass = requires { LuaClassTraits<T>::info; };

template <class Derived, class Base>
void* luaUpcast(void* object) {
    return static_cast<Base*>(static_cast<Derived*>(object));
}

// Declares the script class of a program type; used at global scope in the type's export header.
#define ZEV_LUA_CLASS(Type, ScriptName)                                                     \
    template <>                                                                             \
    struct LuaClassTraits<Type> {                                                           \
        static constexpr LuaClassInfo info{"luaL_" ScriptName, ScriptName, nullptr, nullptr}; \
    }

// As ZEV_LUA_CLASS, for a class whose objects are also accepted where its base class is expected.
#define ZEV_LUA_DERIVED_CLASS(Type, Base, ScriptName)                                           \
    template <>                                                                                 \
    struct LuaClassTraits<Type> {                                                               \
        static constexpr LuaClassInfo info{"luaL_" ScriptName, ScriptName, &LuaClassTraits<Base>::info, \
                                           &luaUpcast<Type, Base>};                             \
    }

// The metatable name of an exported type ("luaL_" + script name).
template <LuaExportedClass T>
constexpr const char* luaClassName() {
    return LuaClassTraits<T>::info.metatable;
}

// Payload of every userdata that stands for a program object: a non-owning pointer.
class LuaPtrContainer {
public:
    explicit LuaPtrContainer(void* object) : mObject(object) {}
    // Drops the handle's hold on a live-object cell (the handle then resolves to null).
    virtual void release();

    // The object, or null when it went back to its pool or was destroyed since it was pushed.
    void* getObject() const {
        if (mLive) return mLive->alive ? mObject : nullptr;
        return mResolve ? mResolve(mHandle) : mObject;
    }

    void* mObject;
    // Pooled objects: the slot occupation when pushed, resolved through the object's pool.
    void* (*mResolve)(PoolHandle handle) = nullptr;
    PoolHandle mHandle;
    // Live objects outside pools: the cell their destruction clears.
    lifetime::LiveCell* mLive = nullptr;

protected:
    ~LuaPtrContainer() = default;  // lives in script memory; ended only through release()
};

// Payload of a userdata that holds a program value itself; release destroys the value once.
template <class T>
class LuaValueTypeContainer : public LuaPtrContainer {
public:
    explicit LuaValueTypeContainer(const T& value) : LuaPtrContainer(nullptr) { mObject = new (mStorage) T(value); }
    void release() override {
        if (!mObject) return;
        static_cast<T*>(mObject)->~T();
        mObject = nullptr;
    }

private:
    alignas(T) unsigned char mStorage[sizeof(T)];
};

// Declares that pushed objects of Type outlast every script state that can reach them (the program's one
// renderer, a manager that lives for the whole run); at global scope.
template <class T>
struct LuaLastingClass : std::false_type {};
#define ZEV_LUA_LASTING_CLASS(Type) \
    template <>                     \
    struct LuaLastingClass<Type> : std::true_type {}

// Every object pushed to scripts either tells its handles when it goes away (a pool or a lifetime::LiveObject) or is
// declared lasting: a handle that outlives its object then answers nothing instead of reading freed memory.
template <class T>
concept LuaTrackedClass =
    lifetime::Pooled<T> || std::is_base_of_v<lifetime::LiveObject, T> || LuaLastingClass<T>::value;

// Fills a new pointer container: pooled and live objects get the check that finds them gone. False
// when a live object's cell cannot be made (the handle must not be used then).
template <class T>
bool luaTrackObject(LuaPtrContainer& container, T* object) {
    static_assert(LuaTrackedClass<T>, "an object pushed to scripts comes from a pool, derives from "
                                      "lifetime::LiveObject or is declared lasting");
    if constexpr (lifetime::Pooled<T>) {
        if (lifetime::PoolOf<T>::pool().isRetired(object)) return false;  // ended: scripts get nil
        const PoolHandle handle = lifetime::PoolOf<T>::pool().handleOf(object);
        if (handle.generation != 0) {  // an object outside the pool is not tracked by it
            container.mHandle = handle;
            container.mResolve = [](PoolHandle h) -> void* { return lifetime::PoolOf<T>::pool().resolve(h); };
            return true;
        }
    }
    if constexpr (std::is_base_of_v<lifetime::LiveObject, T>) {
        container.mLive = object->acquireCell();
        return container.mLive != nullptr;
    }
    return true;
}
