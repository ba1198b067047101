#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"

namespace gameAPI {

class StarBase;

// Everything that belongs to a star base: it keeps its owner for its whole life. A script may end it from any
// callback while C++ frames below still hold it: `end` takes it out of the base at once and leaves its memory to
// the graveyard's next sweep (core/lifetime/graveyard.h); from then on its handles answer gone and its operations do nothing.
class BaseObject : public lifetime::LiveObject {
public:
    enum ObjectType : int32_t {
        otBuilding = 0,
        otProcess = 1,
        otGarbage = 2,
        otDecoration = 3,
    };

    // Listed in the registry of live objects as `kind` until it ends.
    BaseObject(const char* kind, StarBase* starBase);
    virtual ~BaseObject() = default;
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    virtual ObjectType getObjectType() const = 0;
    StarBase* getStarBase() const { return mStarBase; }

    // The one end of every base object (its registry verb too), run once whoever asks again: it ends for scripts,
    // leaves its base (leaveBase) and is buried.
    void end();

protected:
    // An end that tells the scripts: `endLife` first (false: it had ended already, do nothing), then the
    // notification, then `leave`. The scripts hear of an object whose handles answer gone and whose operations
    // do nothing; an end asked for meanwhile (the base's teardown) leaves at once, and `leave` runs once.
    void leave();
    // Leaves every list and index of the base and ends what the object owns; the destructor touches nothing
    // outside the object, since it runs at a sweep, perhaps after the base is gone.
    virtual void leaveBase() {}

    StarBase* mStarBase;

private:
    bool mLeft = false;
};

// A base object addressed by the server and the scripts through its UID.
class BaseObjectUID : public BaseObject {
public:
    // uid 0 asks for a generated one.
    BaseObjectUID(const char* kind, int32_t uid, StarBase* starBase);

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
