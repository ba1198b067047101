/*
 * Sorts the profile's quests into groups and gives each group at most one active quest, found
 * through its activeIndex. load() fills the groups and selectActiveQuests() picks the first turns.
 * Game events then advance the open quests, and a claim goes through claimAndRelease() and
 * releaseTurn(), which picks again. Pointers to quests are handed out, so a group's vector must
 * not reallocate after loading.
 */
#include "sources/gameAPI/logic/Quests/QuestList.h"

#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/Quests/Quest.h"
#include "sources/gameAPI/logic/buildings/military/BaseUnitResearch.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace gameAPI {
namespace {

// Quests the server keeps for its own purposes.
constexpr const char* kSkippedQuests[] = {"energy_miner", "titan_miner", "extend_starport", "win_wood_league",
                                          "base_protector"};

// A skipped quest never enters the list, so a start condition that names it counts as met; see
// startConditionHolds().
bool isSkipped(const std::string& name) {
    for (const char* skipped : kSkippedQuests)
        if (name == skipped) return true;
    return false;
}

// A null name matches nothing, which lets the lookups below accept null from their callers.
bool named(const std::string& name, const char* wanted) { return wanted && name == wanted; }

}  // namespace

// Any index outside the vector, -1 included, means that the group has no active quest.
Quest* QuestList::QuestGroup::activeQuest() {
    return activeIndex >= 0 && static_cast<size_t>(activeIndex) < quests.size() ? &quests[activeIndex] : nullptr;
}

Quest* QuestList::QuestGroup::findQuest(const char* name) {
    for (Quest& quest : quests)
        if (named(quest.getName(), name)) return &quest;
    return nullptr;
}

QuestList::QuestList(StarBase* starBase) : mStarBase(starBase) {
    if (!mStarBase) __zev_assert(__FILE__, __LINE__, "mStarBase");
}

// A quest that fails to load is left out without stopping the others, so true does not mean that
// every message was accepted.
bool QuestList::load(const game_logic::profile_data::ProfileData& info) {
    if (!mStarBase) {
        __zev_assert(__FILE__, __LINE__, "profileData && mStarBase");
        return false;
    }
    for (const auto& message : info.quests()) {
        if (isSkipped(message.name())) continue;
        Quest quest;
        if (!quest.load(&message, mStarBase)) continue;
        if (quest.getGroup().empty()) {
            __zev_assert(__FILE__, __LINE__, "groupName && *groupName");
            continue;
        }
        QuestGroup* group = findGroup(quest.getGroup().c_str());
        if (!group) {
            // The number of groups is limited. Once it is reached, quests of new groups are
            // dropped while known groups still take theirs.
            if (!mQuestGroups.canAdd()) {
                __zev_assert(__FILE__, __LINE__, "mQuestGroups.canAdd()");
                continue;
            }
            // The slot is overwritten with a fresh group before use, so nothing it held before can
            // show through.
            group = mQuestGroups.add();
            *group = QuestGroup();
            group->name = quest.getGroup().substr(0, kMaxGroupName);
        }
        // Room for every quest at once: quests are handed to scripts and must not move.
        if (group->quests.empty()) group->quests.reserve(static_cast<size_t>(info.quests_size()));
        group->quests.push_back(quest);
    }
    selectActiveQuests();
    return true;
}

QuestList::QuestGroup* QuestList::findGroup(const char* name) {
    for (QuestGroup& group : mQuestGroups)
        if (named(group.name, name)) return &group;
    return nullptr;
}

// Null both for an unknown group and for one without an active quest. Callers may therefore
// dereference activeQuest() of the result.
QuestList::QuestGroup* QuestList::groupWithActive(const char* name) {
    for (QuestGroup& group : mQuestGroups)
        if (named(group.name, name) && group.activeQuest()) return &group;
    return nullptr;
}

// The named quest may be in any group and must have had its reward claimed; being completed is not
// enough. A name that is not in the list holds nothing back.
bool QuestList::startConditionHolds(const Quest& quest) {
    if (quest.getStartCondition().empty()) return true;
    const Quest* before = getQuestByName(quest.getStartCondition().c_str());
    return !before || before->isRewardClaimed();
}

// Ends the quests but keeps them in place, so pointers already handed out still point to existing
// objects.
void QuestList::leaveBase() {
    for (QuestGroup& group : mQuestGroups)
        for (Quest& quest : group.quests) quest.leaveBase();
}

// The first quest neither claimed nor failed decides for its group. If its start condition does
// not hold, the scan still stops there and the group has no active quest: with A claimed, B
// waiting and C free, C is not chosen. A completed quest keeps its turn until its reward is
// claimed.
void QuestList::selectActiveQuests() {
    for (QuestGroup& group : mQuestGroups) {
        if (group.activeQuest()) continue;
        group.activeIndex = -1;
        for (size_t i = 0; i < group.quests.size(); ++i) {
            Quest& quest = group.quests[i];
            if (quest.isRewardClaimed() || quest.isActionFailed()) continue;
            if (startConditionHolds(quest)) {
                quest.setActive(true);
                group.activeIndex = static_cast<int32_t>(i);
            }
            break;
        }
    }
}

// Visits open quests whether or not they are active, so a quest can gather progress before its
// turn comes. Skipping completed ones also meets the precondition of updateProgress().
template <class Fn>
void QuestList::forOpenQuests(Fn&& fn) {
    // A quest's call may end the base: its quests count nothing further.
    for (QuestGroup& group : mQuestGroups)
        for (Quest& quest : group.quests)
            // By hand: inside a walk's callback, whose answer the walk skips or stops on; no list of steps.
            if (!quest.isActionCompleted() && !quest.hasEnded()) fn(quest);
}

void QuestList::updateQuestsProgress(int32_t actionType) {
    forOpenQuests([actionType](Quest& quest) {
        if (quest.getActionType() == actionType) quest.updateProgress();
    });
}

void QuestList::onUnitProduced(int32_t unitType) {
    forOpenQuests([this, unitType](Quest& quest) {
        if (quest.getActionType() != Quest::atUnitProduction || quest.getTargetUnitType() != unitType) return;
        // Units count only once the base has researched the type to the quest's level: with target
        // level 3 and research at 2, production adds nothing.
        if (BaseUnitResearch::getUnitCurrentLevel(unitType, mStarBase) < quest.getTargetLevel()) return;
        // Adding comes first because updateProgress() only compares for this type: with a target
        // of 5, progress 4 becomes 5 and completes the quest.
        quest.addProgress(1);
        quest.updateProgress();
    });
}

// The added progress does not complete the quest by itself; updateProgress() looks at the base's
// corporation id, so that must be set before this call.
void QuestList::onJoinCorporation() {
    forOpenQuests([](Quest& quest) {
        if (quest.getActionType() != Quest::atJoinCorp) return;
        quest.addProgress(1);
        quest.updateProgress();
    });
}

void QuestList::onCorpWin() {
    forOpenQuests([](Quest& quest) {
        if (quest.getActionType() != Quest::atCorpWin) return;
        quest.addProgress(1);
        quest.updateProgress();
    });
}

// Searches the groups in order, so if two groups share a quest name, the earlier group's quest is
// returned.
Quest* QuestList::getQuestByName(const char* name) {
    for (QuestGroup& group : mQuestGroups)
        if (Quest* quest = group.findQuest(name)) return quest;
    return nullptr;
}

// A null or empty name asks about all groups.
bool QuestList::hasActiveQuest(const char* groupName) {
    for (QuestGroup& group : mQuestGroups)
        if ((!groupName || !*groupName || named(group.name, groupName)) && group.activeQuest()) return true;
    return false;
}

// Unlike hasActiveQuest(), this needs a real group name: null finds nothing and asserts. A group
// without an active quest asserts too, so callers should ask hasActiveQuest() first.
Quest* QuestList::getActiveQuest(const char* groupName) {
    QuestGroup* group = groupWithActive(groupName);
    if (!group) {
        __zev_assert(__FILE__, __LINE__, "has");
        return nullptr;
    }
    return group->activeQuest();
}

void QuestList::releaseTurn(QuestGroup& group, Quest& quest) {
    quest.setActive(false);
    // Cleared before the new selection, which passes over groups that still have an active quest.
    // The selection covers all groups, because a claim here may meet a start condition elsewhere.
    group.activeIndex = -1;
    selectActiveQuests();
}

// Passes the group through unchanged and reports a null one, so the callers only have to test the
// result.
QuestList::QuestGroup* QuestList::requireGroup(QuestGroup* group) {
    if (!group) __zev_assert(__FILE__, __LINE__, "has && mStarBase");
    return group;
}

bool QuestList::claimAndRelease(QuestGroup& group, Quest& quest) {
    if (!quest.canClaimReward()) {
        __zev_assert(__FILE__, __LINE__, "canClaimReward");
        return false;
    }
    if (!quest.claimReward()) return false;
    // Released only after the claim has marked the quest, so the new selection passes over it and
    // moves to the next one.
    releaseTurn(group, quest);
    return true;
}

bool QuestList::claimRewardForActiveQuest(const char* groupName) {
    QuestGroup* group = requireGroup(groupWithActive(groupName));
    return group && claimAndRelease(*group, *group->activeQuest());
}

// The quest need not be the active one of its group. An unknown quest name gives false without an
// assert.
bool QuestList::claimRewardForQuest(const char* groupName, const char* questName) {
    QuestGroup* group = requireGroup(findGroup(groupName));
    Quest* quest = group ? group->findQuest(questName) : nullptr;
    return quest && claimAndRelease(*group, *quest);
}

bool QuestList::skipActiveQuest(const char* groupName) {
    QuestGroup* group = requireGroup(groupWithActive(groupName));
    if (!group) return false;
    releaseTurn(*group, *group->activeQuest());
    return true;
}

bool QuestList::skipQuest(const char* groupName, const char* questName) {
    QuestGroup* group = requireGroup(findGroup(groupName));
    Quest* quest = group ? group->findQuest(questName) : nullptr;
    if (!quest) return false;
    releaseTurn(*group, *quest);
    return true;
}

// Completed quests are left as they are, including those whose reward is still unclaimed. True
// means that the group exists, even if it had nothing left to fail.
bool QuestList::failedAllIncompleteQuests(const char* groupName) {
    QuestGroup* group = requireGroup(findGroup(groupName));
    if (!group) return false;
    for (Quest& quest : group->quests) {
        if (quest.isActionCompleted()) continue;
        // Done before setFailedManual(), whose listener call may end the base.
        quest.setActive(false);
        quest.setFailedManual();
    }
    return true;
}

}  // namespace gameAPI
