#pragma once

#include <cstdint>

#include "ZEVEngine/native/lua/luaZevClasses.h"

class GamePosition;

// A battle logic that a scene object owns and steps at the fixed battle step. It reads and moves the
// object through the object's position (the object outlives its logic) and calls the object's script
// table through the owner reference. Script handles to it end when it is destroyed. Each logic has a serial of
// its own: a logic made later at the address of an ended one is told apart by it.
class UpdateLogic : public LuaLiveObject {
public:
    explicit UpdateLogic(GamePosition* position) : mPosition(position), mSerial(++sSerials) {}
    virtual ~UpdateLogic() = default;
    UpdateLogic(const UpdateLogic&) = delete;
    UpdateLogic& operator=(const UpdateLogic&) = delete;

    // One step of dt seconds; false ends the logic and its object.
    virtual bool update(float dt) = 0;

    int32_t getOwnerRef() const { return mOwnerRef; }
    void setOwnerRef(int32_t ref) { mOwnerRef = ref; }
    GamePosition* getPosition() const { return mPosition; }
    uint64_t getSerial() const { return mSerial; }

protected:
    GamePosition* mPosition;
    int32_t mOwnerRef = -1;

private:
    inline static uint64_t sSerials = 0;
    const uint64_t mSerial;
};
