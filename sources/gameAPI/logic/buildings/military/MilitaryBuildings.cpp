#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"

#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameplay/game/GameAPIEventHandler.h"

namespace gameAPI {

// A pod the player builds is constructed with UID 0 and gets a fresh one: its drone takes that UID too,
// so every drone stays distinguishable.
DronPod::DronPod(int32_t uid, StarBase* starBase) : Building(uid, starBase) {
    starBase->getDrones().addBaseDrone(mUID);
}

DronPod::~DronPod() { mStarBase->getDrones().removeBaseDrone(mUID); }

bool StarPort::onMercenariesCooldownFinished(MercenariesTimeProcess*) {
    if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onMercenariesCooldownExpired(mUID);
    return true;
}

}  // namespace gameAPI
