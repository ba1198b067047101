/*
 * Times a building's step to its next level and, when it ends, hands itself to the building that
 * owns it.
 */
#include "sources/gameAPI/logic/processes/UpgradeProcess.h"

#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"

namespace gameAPI {

// Drone need and duration are taken from the building's type and level at this moment, so both
// must be set before the process is made.
UpgradeProcess::UpgradeProcess(StarBase* starBase, Building* building)
    : ElapsedTimeProcess(starBase, building, building->needsDroneForUpgrade(),
                         starBase->getBuildingUpgradeTime(building->getBuildingType(), building->getLevel())) {}

bool UpgradeProcess::load(const game_logic::builds::BuildUpgradeProcess& record) {
    const auto& data = record.process_data();
    loadTimes(data.passed_time(), data.total_time());
    loadDrone(data.has_drone_id(), data.drone_id());
    return true;
}

void UpgradeProcess::onFinish() { static_cast<Building*>(mOwner)->onUpgradeProcessFinished(this); }

}  // namespace gameAPI
