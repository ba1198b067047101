#include "sources/gameAPI/logic/BaseObject.h"

#include "ZEVEngine/native/core/graveyard.h"
#include "ZEVEngine/native/core/prerequisites.h"

namespace {

int32_t gLastUID = 0;

}  // namespace

namespace gameAPI {

BaseObject::BaseObject(StarBase* starBase) : mStarBase(starBase) { ZEV_ASSERT(mStarBase != nullptr); }

void BaseObject::end() {
    endLuaLife();
    leave();
}

void BaseObject::leave() {
    if (mLeft) return;
    mLeft = true;
    leaveBase();
    graveyard::bury(this);
}

BaseObjectUID::BaseObjectUID(int32_t uid, StarBase* starBase) : BaseObject(starBase), mUID(uid) {
    if (mUID == 0) {
        mUID = generateUID();
        ZEV_ASSERT(mUID > 0);
    }
}

int32_t BaseObjectUID::generateUID() {
    // Wraps as a 32-bit signed counter without overflowing.
    gLastUID = static_cast<int32_t>(static_cast<uint32_t>(gLastUID) + 1u);
    return gLastUID;
}

void BaseObjectUID::setLastUID(int32_t uid) { gLastUID = uid; }

}  // namespace gameAPI
