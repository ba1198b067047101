/*
 * Times a star port's ship upgrade on the inherited clock, with a drone required, and hands the
 * completion to the port.
 */
#include "sources/gameAPI/logic/processes/StarPortShipUpgradeProcess.h"

#include "sources/gameAPI/logic/buildings/military/StarPort.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"

namespace gameAPI {

// The total starts at zero; load replaces it with the recorded one.
StarPortShipUpgradeProcess::StarPortShipUpgradeProcess(StarBase* starBase, StarPort* starPort)
    : ElapsedTimeProcess(starBase, starPort, true, 0) {}

bool StarPortShipUpgradeProcess::load(const game_logic::builds::UpgradeStarShipProcess& record) {
    const auto& data = record.process_data();
    loadTimes(data.passed_time(), data.total_time());
    loadDrone(data.has_drone_id(), data.drone_id());
    return true;
}

void StarPortShipUpgradeProcess::onFinish() {
    // The owner is null after detachOwner, and then nobody is told.
    if (mOwner) static_cast<StarPort*>(mOwner)->onShipUpgradeFinished(this);
}

}  // namespace gameAPI
