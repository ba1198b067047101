#pragma once

#include <cstdint>

#include "ZEVEngine/native/lua/luaZevClasses.h"

namespace gameAPI {

class StarBase;

// Everything that belongs to a star base: it keeps its owner for its whole life. Script handles to it
// resolve to null once it is deleted.
class BaseObject : public LuaLiveObject {
public:
    enum ObjectType : int32_t {
        otBuilding = 0,
        otProcess = 1,
        otGarbage = 2,
        otDecoration = 3,
    };

    explicit BaseObject(StarBase* starBase);
    virtual ~BaseObject() = default;
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    virtual ObjectType getObjectType() const = 0;
    StarBase* getStarBase() const { return mStarBase; }

protected:
    StarBase* mStarBase;
};

// A base object addressed by the server and the scripts through its UID.
class BaseObjectUID : public BaseObject {
public:
    // uid 0 asks for a generated one.
    BaseObjectUID(int32_t uid, StarBase* starBase);

    virtual bool hasDrone() const = 0;
    virtual int32_t droneUID() const = 0;
    int32_t getUID() const { return mUID; }

    // The process-wide counter of the last UID given out: each new base sets it.
    static int32_t generateUID();
    static void setLastUID(int32_t uid);

protected:
    int32_t mUID;
};

}  // namespace gameAPI
