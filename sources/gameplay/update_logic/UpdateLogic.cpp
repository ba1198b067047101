#include "sources/gameplay/update_logic/UpdateLogic.h"

#include "ZEVEngine/native/core/graveyard.h"

void UpdateLogic::endLogic() {
    if (!endLuaLife()) return;
    leaveBattle();
    // The table's reference goes with the object and may name another table later.
    mOwnerRef = -1;
    graveyard::bury(this);
}
