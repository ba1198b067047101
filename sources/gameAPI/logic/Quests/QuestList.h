#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameAPI/logic/Quests/Quest.h"

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {

class StarBase;

// The own base's quests in at most four named groups; each group has at most one active quest at a time.
class QuestList {
public:
    static constexpr uint32_t kMaxGroups = 4;
    static constexpr size_t kMaxGroupName = 63;

    struct QuestGroup {
        std::string name;
        std::vector<Quest> quests;
        int32_t activeIndex = -1;

        Quest* activeQuest();
        Quest* findQuest(const char* name);
    };

    explicit QuestList(StarBase* starBase);
    QuestList(const QuestList&) = delete;
    QuestList& operator=(const QuestList&) = delete;

    bool load(const game_logic::profile_data::ProfileData& info);
    // Every quest lets go of the bus: the base is ending.
    void leaveBase();
    uint32_t getGroupsCount() const { return mQuestGroups.size(); }
    const QuestGroup& getGroup(uint32_t index) const { return mQuestGroups[index]; }

    // Hooks of the base's models.
    void updateQuestsProgress(int32_t actionType);
    void onUnitProduced(int32_t unitType);
    void onJoinCorporation();
    void onCorpWin();

    // Script operations by group name.
    Quest* getQuestByName(const char* name);
    bool hasActiveQuest(const char* groupName);
    Quest* getActiveQuest(const char* groupName);
    bool claimRewardForActiveQuest(const char* groupName);
    bool claimRewardForQuest(const char* groupName, const char* questName);
    bool skipActiveQuest(const char* groupName);
    bool skipQuest(const char* groupName, const char* questName);
    bool failedAllIncompleteQuests(const char* groupName);

private:
    QuestGroup* findGroup(const char* name);
    // The first group of the name with a valid active quest; null when none.
    QuestGroup* groupWithActive(const char* name);
    // The group passed in; asserts when it is missing.
    QuestGroup* requireGroup(QuestGroup* group);
    void selectActiveQuests();
    bool startConditionHolds(const Quest& quest);
    void releaseTurn(QuestGroup& group, Quest& quest);
    // Pays the quest's reward and gives its group's turn to the next quest; false when it cannot be claimed.
    bool claimAndRelease(QuestGroup& group, Quest& quest);
    // Every quest not yet completed.
    template <class Fn>
    void forOpenQuests(Fn&& fn);

    StarBase* mStarBase;
    SimpleArray<QuestGroup, kMaxGroups> mQuestGroups;
};

}  // namespace gameAPI
