/*
 * Runs one technology research for a tech centre. The object is made idle, with numTechTypes as
 * the mark for no research; start or load then fills in type, level and times through setUp, and
 * update refuses to run before that. At the end the process passes itself to the tech centre.
 */
#include "sources/gameAPI/logic/processes/UpgradeTechProcess.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/military/TechCenter.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"

namespace gameAPI {

UpgradeTechProcess::UpgradeTechProcess(StarBase* starBase, TechCenter* techCenter)
    : ElapsedTimeProcess(starBase, techCenter, true, 0), mTechType(techs::numTechTypes) {}

// The level is the one being researched, while the time is looked up by the level being left: a
// research to level 3 asks for the time of level 2.
void UpgradeTechProcess::setUp(int32_t techType, int32_t level) {
    ZEV_ASSERT(techType < techs::numTechTypes && level > 0);
    mTechType = techType;
    mLevel = level;
    mElapsed = 0;
    mTotal = mStarBase->getTechResearchTime(techType, level - 1);
}

// A negative type or a level that is not the next one is refused without an assertion; the other
// refusals assert as well.
bool UpgradeTechProcess::start(int32_t techType, int32_t level) {
    auto* techCenter = static_cast<TechCenter*>(mOwner);
    if (!techCenter || mTechType != techs::numTechTypes || techType < 0 || techType >= techs::numTechTypes ||
        level != techCenter->getTechLevel(techType) + 1) {
        ZEV_ASSERT(techCenter && mTechType == techs::numTechTypes && techType < techs::numTechTypes);
        return false;
    }
    setUp(techType, level);
    return true;
}

bool UpgradeTechProcess::load(const game_logic::builds::ResearchTechnologyProcess& record) {
    const int32_t techType = techs::fromProto(static_cast<int32_t>(record.technology_type()));
    if (techType < 0 || techType >= techs::numTechTypes) return false;
    // The target level comes from the tech centre, so its levels must be loaded first. setUp
    // resets the elapsed and total time, so it has to run before loadTimes.
    setUp(techType, static_cast<TechCenter*>(mOwner)->getTechLevel(techType) + 1);
    const auto& data = record.process_data();
    loadTimes(data.passed_time(), data.total_time());
    loadDrone(data.has_drone_id(), data.drone_id());
    return true;
}

bool UpgradeTechProcess::update(float dt) {
    if (mTechType >= techs::numTechTypes) return false;
    return ElapsedTimeProcess::update(dt);
}

bool UpgradeTechProcess::canFinishNow() const { return mTechType < techs::numTechTypes && mLevel >= 0; }

float UpgradeTechProcess::getRemainedTime() const {
    ZEV_ASSERT(mTechType < techs::numTechTypes);
    return ElapsedTimeProcess::getRemainedTime();
}

void UpgradeTechProcess::onFinish() { static_cast<TechCenter*>(mOwner)->onTechUpgradeFinished(this); }

}  // namespace gameAPI
