/*
 * Runs one unit research for its research building. It is made idle, with numUnitTypes as the mark
 * for no research, and update returns false until start or load has set a unit type. The finished
 * process goes back to the building, which can read the unit type and level from it.
 */
#include "sources/gameAPI/logic/processes/UpgradeUnitProcess.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/military/BaseUnitResearch.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"

namespace gameAPI {

UpgradeUnitProcess::UpgradeUnitProcess(StarBase* starBase, BaseUnitResearch* researcher)
    : ElapsedTimeProcess(starBase, researcher, true, 0), mUnitType(units::numUnitTypes) {}

// A busy process keeps its research, because the type must still be numUnitTypes. The owner is
// tested first, since the level check calls it.
bool UpgradeUnitProcess::start(int32_t unitType, int32_t level) {
    auto* researcher = static_cast<BaseUnitResearch*>(mOwner);
    if (!researcher || mUnitType != units::numUnitTypes || unitType < 0 || unitType >= units::numUnitTypes ||
        level != researcher->getUnitLevel(unitType) + 1) {
        ZEV_ASSERT(researcher && mUnitType == units::numUnitTypes && unitType < units::numUnitTypes);
        return false;
    }
    mUnitType = unitType;
    mLevel = level;
    mElapsed = 0;
    // Looked up by the level being left: research to level 4 uses the time of level 3.
    mTotal = mStarBase->getUnitResearchTime(unitType, level - 1);
    return true;
}

bool UpgradeUnitProcess::load(const game_logic::builds::ResearchUnitProcess& record) {
    auto* researcher = static_cast<BaseUnitResearch*>(mOwner);
    const int32_t unitType = units::fromProto(static_cast<int32_t>(record.unit_type()));
    if (unitType < 0 || unitType >= units::numUnitTypes) return false;
    mUnitType = unitType;
    // The level is derived from the building's current one, so the building's unit levels must be
    // loaded before this process.
    mLevel = researcher->getUnitLevel(unitType) + 1;
    const auto& data = record.process_data();
    loadTimes(data.passed_time(), data.total_time());
    loadDrone(data.has_drone_id(), data.drone_id());
    return true;
}

bool UpgradeUnitProcess::update(float dt) {
    if (mUnitType >= units::numUnitTypes) return false;
    return ElapsedTimeProcess::update(dt);
}

bool UpgradeUnitProcess::canFinishNow() const { return mUnitType < units::numUnitTypes && mLevel >= 0; }

float UpgradeUnitProcess::getRemainedTime() const {
    ZEV_ASSERT(mUnitType < units::numUnitTypes);
    return ElapsedTimeProcess::getRemainedTime();
}

void UpgradeUnitProcess::onFinish() { static_cast<BaseUnitResearch*>(mOwner)->onUnitUpgradeFinished(this); }

}  // namespace gameAPI
