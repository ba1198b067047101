/*
 * Gives the scripts the quest groups of the loaded star base as two classes: QuestsHelper, which
 * has no state and finds or changes quests by name, and Quest, whose methods work on a quest that
 * a lookup answered. Each QuestsHelper call fetches the list anew through currentList, so no list
 * is kept between calls. Without a base the lookups answer null, the conditions and operations
 * answer false, and onCorpWin does nothing.
 */
#include "sources/gameAPI/logic/Quests/QuestsScriptExport.h"

#include <string>

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/Quests/Quest.h"
#include "sources/gameAPI/logic/Quests/QuestList.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"

namespace {

using gameAPI::Quest;
using gameAPI::QuestList;

QuestList* currentList() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getQuestList() : nullptr;
}

// A list operation on the loaded base; the fallback without one.
template <auto Method, auto Fallback, class... Args>
auto onList(Args... args) {
    // Both branches need a common type, so Fallback has to suit Method's result: nullptr with
    // Quest*, false with bool. A pair that doesn't fit fails to compile.
    QuestList* list = currentList();
    return list ? (list->*Method)(args...) : Fallback;
}

// The names arrive as std::string by value and go on as c_str(): the parameter lives until the
// call returns, so the pointer holds during the lookup and no longer.
Quest* getQuestByName(std::string name) { return onList<&QuestList::getQuestByName, nullptr>(name.c_str()); }
bool hasActiveQuest(std::string group) { return onList<&QuestList::hasActiveQuest, false>(group.c_str()); }
Quest* getActiveQuest(std::string group) { return onList<&QuestList::getActiveQuest, nullptr>(group.c_str()); }
bool claimRewardForActiveQuest(std::string group) {
    return onList<&QuestList::claimRewardForActiveQuest, false>(group.c_str());
}
bool claimRewardForQuest(std::string group, std::string quest) {
    return onList<&QuestList::claimRewardForQuest, false>(group.c_str(), quest.c_str());
}
bool skipActiveQuest(std::string group) { return onList<&QuestList::skipActiveQuest, false>(group.c_str()); }
bool skipQuest(std::string group, std::string quest) {
    return onList<&QuestList::skipQuest, false>(group.c_str(), quest.c_str());
}
bool failedAllIncompleteQuests(std::string group) {
    return onList<&QuestList::failedAllIncompleteQuests, false>(group.c_str());
}
// Has no result and so no fallback value, which is why it tests the list itself instead of going
// through onList.
void onCorpWin() {
    if (QuestList* list = currentList()) list->onCorpWin();
}

// Binds a free function as a static method of QuestsHelper, so the script passes no object for it.
template <auto Fn>
constexpr auto row = luaStaticMethod<QuestsHelper, Fn>;

// Free functions with the quest as first argument, which luaMethod binds like members of Quest.
// They use the pointer directly and need a quest that isn't null.
std::string getName(Quest* quest) { return quest->getName(); }
std::string getGroup(Quest* quest) { return quest->getGroup(); }
void setProgressForManual(Quest* quest, int32_t value) { quest->setProgressForManual(value); }
void setCompleteManual(Quest* quest) { quest->setCompleteManual(); }
void setFailedManual(Quest* quest) { quest->setFailedManual(); }
bool isResourcesLoaded(Quest* quest) { return quest->isResourcesLoaded(); }

}  // namespace

namespace quests_export {

void registerAll() {
    luaExportClass<QuestsHelper>({
        {"getQuestByName", row<&getQuestByName>},
        {"hasActiveQuest", row<&hasActiveQuest>},
        {"getActiveQuest", row<&getActiveQuest>},
        {"claimRewardForActiveQuest", row<&claimRewardForActiveQuest>},
        {"claimRewardForQuest", row<&claimRewardForQuest>},
        {"skipActiveQuest", row<&skipActiveQuest>},
        {"skipQuest", row<&skipQuest>},
        {"failedAllIncompleteQuests", row<&failedAllIncompleteQuests>},
        {"onCorpWin", row<&onCorpWin>},
    });
    // The text is the name scripts call and can differ from the C++ name: "getRewardTitanCount"
    // reads getRewardTitan. A C++ method can be renamed freely, but a changed text breaks the
    // scripts that use it.
    luaExportClass<Quest>({
        {"getName", luaMethod<&getName>},
        {"getGroup", luaMethod<&getGroup>},
        {"getActionType", luaMethod<&Quest::getActionType>},
        {"getTargetBuildingType", luaMethod<&Quest::getTargetBuildingType>},
        {"getTargetCount", luaMethod<&Quest::getTargetCount>},
        {"getProgress", luaMethod<&Quest::getProgress>},
        {"getRewardTitanCount", luaMethod<&Quest::getRewardTitan>},
        {"getRewardEnergyCount", luaMethod<&Quest::getRewardEnergy>},
        {"getRewardCrystalsCount", luaMethod<&Quest::getRewardCrystals>},
        {"getRewardIsModule", luaMethod<&Quest::getRewardIsModule>},
        {"getRewardModuleType", luaMethod<&Quest::getRewardModuleType>},
        {"getRewardModuleLevel", luaMethod<&Quest::getRewardModuleLevel>},
        {"getRewardModuleTier", luaMethod<&Quest::getRewardModuleTier>},
        {"isActive", luaMethod<&Quest::isActive>},
        {"isActionCompleted", luaMethod<&Quest::isActionCompleted>},
        {"isActionFailed", luaMethod<&Quest::isActionFailed>},
        {"isRewardClaimed", luaMethod<&Quest::isRewardClaimed>},
        {"canClaimReward", luaMethod<&Quest::canClaimReward>},
        {"setProgressForManual", luaMethod<&setProgressForManual>},
        {"setCompleteManual", luaMethod<&setCompleteManual>},
        {"setFailedManual", luaMethod<&setFailedManual>},
        {"isResourcesLoaded", luaMethod<&isResourcesLoaded>},
    });
}

}  // namespace quests_export
