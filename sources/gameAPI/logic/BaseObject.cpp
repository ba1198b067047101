/*
 * Enlists star base objects in the registry of live objects and takes them out of their base
 * again, with a flag in leave() so that detaching and burial happen a single time.
 */
#include "sources/gameAPI/logic/BaseObject.h"

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/prerequisites.h"

namespace {

int32_t gLastUID = 0;

}  // namespace

namespace gameAPI {

BaseObject::BaseObject(const char* kind, StarBase* starBase) : mStarBase(starBase) {
    ZEV_ASSERT(mStarBase != nullptr);
    enlist(kind, [](lifetime::Registered& object) {
        static_cast<BaseObject&>(object).end();
        return true;
    });
}

void BaseObject::end() {
    endLife();
    leave();
}

void BaseObject::leave() {
    if (mLeft) return;
    // Set before leaveBase(), so a call that comes back here from inside it returns at once and
    // can't bury the object twice.
    mLeft = true;
    leaveBase();
    graveyard::bury(this);
}

BaseObjectUID::BaseObjectUID(const char* kind, int32_t uid, StarBase* starBase) : BaseObject(kind, starBase), mUID(uid) {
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
