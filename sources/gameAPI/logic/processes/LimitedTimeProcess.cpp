/*
 * Times the life of a limited-time building: the inherited clock runs, and onFinish passes its end
 * to the building.
 */
#include "sources/gameAPI/logic/processes/LimitedTimeProcess.h"

#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"

namespace gameAPI {

// The building is read for its configured total before the base constructor runs, so it must not
// be null.
LimitedTimeProcess::LimitedTimeProcess(StarBase* starBase, Building* building)
    : ElapsedTimeProcess(starBase, building, false, Building::getInfo_getBuildingLimitedTime(building->getBuildingType())) {}

bool LimitedTimeProcess::load(const game_logic::builds::LimitedTimeProcess& record) {
    // The saved total replaces the configured one.
    loadTimes(record.process_data().passed_time(), record.process_data().total_time());
    return true;
}

void LimitedTimeProcess::onFinish() { static_cast<Building*>(mOwner)->onLimitedTimeProcessFinished(this); }

}  // namespace gameAPI
