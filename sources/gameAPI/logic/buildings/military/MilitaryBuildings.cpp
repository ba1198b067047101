#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/config_reader.h"

namespace {

// The "speed" of a level of a building's speed document; 1 when missing.
float levelSpeed(ConfigType config, const char* name, int32_t level) {
    using namespace gameAPI::config_reader;
    plist::Elem params = document(config).getElem(name).getElemByIndex(level);
    ZEV_ASSERT(params.isValid());
    plist::Elem speedAttr = params.getElem("speed");
    ZEV_ASSERT(speedAttr.isValid());
    return speedAttr.getFloat(1.0f);
}

}  // namespace

namespace gameAPI {

// A pod the player builds is constructed with UID 0 and gets a fresh one: its drone takes that UID too,
// so every drone stays distinguishable.
DronPod::DronPod(int32_t uid, StarBase* starBase) : Building(uid, starBase) {
    starBase->getDrones().addBaseDrone(mUID);
}

void DronPod::leaveBase() {
    Building::leaveBase();
    mStarBase->getDrones().removeBaseDrone(mUID);
}

bool CommandCenter::onUpgradeProcessFinished(UpgradeProcess* process) {
    if (!Building::onUpgradeProcessFinished(process)) return false;
    if (const StarBase::BuildingList* ports = mStarBase->getBuildingsOfType(btStarPort))
        for (Building* port : *ports) static_cast<StarPort*>(port)->updateProductionUnitTimes();
    return true;
}

float CommandCenter::getInfo_productionSpeedCoef(int32_t level) {
    return levelSpeed(ctCommandCenter, "command_center", level);
}

}  // namespace gameAPI
