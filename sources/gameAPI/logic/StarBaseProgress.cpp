#include "sources/gameAPI/logic/DailyRewards/DailyRewards.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/Quests/Quest.h"
#include "sources/gameAPI/logic/Quests/QuestList.h"
#include "sources/gameAPI/logic/StarBase.h"

namespace gameAPI {

void StarBase::onBuildingLevelCompleted(int32_t buildingType, int32_t level) {
    mQuestList->updateQuestsProgress(level == 1 ? Quest::atBuildingBuild : Quest::atBuildingUpgrade);
    mMissions->onAction(Missions::dmAnyBuildingBuildOrUpgrade, buildingType);
    if (level == 1) mDailyRewards->onBuildBuilding(buildingType);
}

}  // namespace gameAPI
