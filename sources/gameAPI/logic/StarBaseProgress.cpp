#include "sources/gameAPI/logic/DailyRewards/DailyRewards.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/Quests/Quest.h"
#include "sources/gameAPI/logic/Quests/QuestList.h"
#include "sources/gameAPI/logic/StarBase.h"

namespace gameAPI {

void StarBase::onBuildingLevelCompleted(int32_t buildingType, int32_t level) {
    // Each record's report may reach the scripts, which may end the base: the ones after it are then for nobody.
    const Quest::ActionType kind = level == 1 ? Quest::atBuildingBuild : Quest::atBuildingUpgrade;
    runWhileStands([this, kind] { mQuestList->updateQuestsProgress(kind); },
                   [this, buildingType] { mMissions->onAction(Missions::dmAnyBuildingBuildOrUpgrade, buildingType); },
                   [this, buildingType, level] {
                       if (level == 1) mDailyRewards->onBuildBuilding(buildingType);
                   });
}

}  // namespace gameAPI
