#include "sources/gameplay/update_logic/UpdateLogic.h"

#include "ZEVEngine/native/core/lifetime/graveyard.h"

UpdateLogic::UpdateLogic(GamePosition* position) : mPosition(position), mSerial(++sSerials) {
    enlist("update logic", [](lifetime::Registered& logic) {
        static_cast<UpdateLogic&>(logic).endLogic();
        return true;
    });
}

void UpdateLogic::endLogic() {
    if (!endLife()) return;
    leaveBattle();
    // The table's reference goes with the object and may name another table later.
    mOwnerRef = -1;
    graveyard::bury(this);
}
