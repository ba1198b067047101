#pragma once

#include <cstdint>

#include "ZEVEngine/native/lua/luaZevClasses.h"

class GamePosition;

// A battle logic that a scene object owns and steps at the fixed battle step. It reads and moves the
// object through the object's position (the object outlives its logic) and calls the object's script
// table through the owner reference. Script handles to it end when it is destroyed.
class UpdateLogic : public LuaLiveObject {
public:
    explicit UpdateLogic(GamePosition* position) : mPosition(position) {}
    virtual ~UpdateLogic() = default;
    UpdateLogic(const UpdateLogic&) = delete;
    UpdateLogic& operator=(const UpdateLogic&) = delete;

    // One step of dt seconds; false ends the logic and its object.
    virtual bool update(float dt) = 0;

    int32_t getOwnerRef() const { return mOwnerRef; }
    void setOwnerRef(int32_t ref) { mOwnerRef = ref; }
    GamePosition* getPosition() const { return mPosition; }

protected:
    GamePosition* mPosition;
    int32_t mOwnerRef = -1;
};
