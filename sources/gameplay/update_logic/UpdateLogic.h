#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"

class GamePosition;

// A battle logic that a scene object owns and steps at the fixed battle step. It reads and moves the
// object through the object's position (the object outlives its logic) and calls the object's script
// table through the owner reference. Each logic has a serial of its own (the order in which logics were made).
// A logic ends once, with its object, when a new one replaces it or alone (its object then goes on without one): at once it leaves its lists, gives back what it
// holds on others, its script handles answer gone and it calls its table no more; the graveyard frees it later, so
// frames that still hold it stay valid. Its memory is freed only there.
class UpdateLogic : public lifetime::LiveObject {
public:
    // Listed in the registry as "update logic" until it ends.
    explicit UpdateLogic(GamePosition* position);
    virtual ~UpdateLogic() = default;
    UpdateLogic(const UpdateLogic&) = delete;
    UpdateLogic& operator=(const UpdateLogic&) = delete;

    // One step of dt seconds; false ends the logic and its object.
    virtual bool update(float dt) = 0;
    // The end above; a second call does nothing.
    void endLogic();

    int32_t getOwnerRef() const { return mOwnerRef; }
    void setOwnerRef(int32_t ref) { mOwnerRef = ref; }
    GamePosition* getPosition() const { return mPosition; }
    uint64_t getSerial() const { return mSerial; }

protected:
    // The kind's part of the end: leave its lists, give back buffs, sprites and sounds. Overrides end with their
    // base's.
    virtual void leaveBattle() {}

    GamePosition* mPosition;
    int32_t mOwnerRef = -1;

private:
    inline static uint64_t sSerials = 0;
    const uint64_t mSerial;
};
