/*
 * Gives Lua scripts access to the daily-reward cycle of the loaded base. A script first gets the
 * DailyRewards object from the static helper class, then reads days and rewards by index and
 * claims a day through it. Indexes count from 0 and pass unchanged into the stored lists. Reads of
 * a single field share two templates, which check the index and answer a fallback chosen in the
 * registration table when the day or reward does not exist.
 */
#include "sources/gameAPI/logic/DailyRewards/DailyRewardsScriptExport.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/DailyRewards/DailyRewards.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/modules/ModuleScriptExport.h"
#include "sources/gameAPI/profile/profile.h"

namespace {

using gameAPI::DailyRewards;
using Day = DailyRewards::Day;
using Reward = DailyRewards::Reward;

// Without a loaded base scripts get a null object, so they have to test the result before calling
// its rows.
DailyRewards* getDailyRewardsHelper() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getDailyRewards() : nullptr;
}

// Every read by day index passes through here, so a wrong index raises the assertion at one place
// and the callers only choose what to answer.
const Day* dayOf(DailyRewards* rewards, uint32_t day) {
    const Day* found = rewards->getDay(day);
    if (!found) ZEV_ASSERT(false);
    return found;
}

// The day is checked before the item. With two rewards in a day, items 0 and 1 are found and 2
// gives null after the assertion.
const Reward* rewardOf(DailyRewards* rewards, uint32_t day, uint32_t item) {
    const Day* found = dayOf(rewards, day);
    if (!found) return nullptr;
    if (item >= found->rewards.size()) {
        ZEV_ASSERT(false);
        return nullptr;
    }
    return &found->rewards[item];
}

// A day's field, or the fallback after the assertion.
template <auto Field, auto Fallback>
auto dayValue(DailyRewards* rewards, uint32_t day) {
    const Day* found = dayOf(rewards, day);
    return found ? found->*Field : Fallback;
}

// A reward's field, or the fallback after the assertion.
template <auto Field, int32_t Fallback>
int32_t rewardValue(DailyRewards* rewards, uint32_t day, uint32_t item) {
    const Reward* found = rewardOf(rewards, day, item);
    return found ? found->*Field : Fallback;
}

uint32_t getDaysCount(DailyRewards* rewards) { return rewards->getDaysCount(); }
uint32_t getRewardsCount(DailyRewards* rewards, uint32_t day) {
    const Day* found = dayOf(rewards, day);
    return found ? static_cast<uint32_t>(found->rewards.size()) : 0;
}
// Null without an assertion is the normal answer for a reward that is not a module. The module
// still belongs to its day, which the next load destroys.
gameAPI::Module* getModule(DailyRewards* rewards, uint32_t day, uint32_t item) {
    const Reward* found = rewardOf(rewards, day, item);
    return found ? found->module.get() : nullptr;
}
int32_t getUpdateTableRemainingTime(DailyRewards* rewards) { return rewards->getUpdateTableRemainingTime(); }
bool isValid(DailyRewards* rewards) { return rewards->isValid(); }
bool checkCanTakeCurrentDay(DailyRewards* rewards) { return rewards->checkCanTakeCurrentDay(); }
int32_t getCurrentDay(DailyRewards* rewards) { return rewards->getCurrentDay(); }
void claimReward(DailyRewards* rewards, uint32_t day) { rewards->claimReward(day); }
void onBuildBuilding(DailyRewards* rewards, int32_t buildingType) { rewards->onBuildBuilding(buildingType); }

// Answered by getResourceType only when the day or reward does not exist; a reward of another kind
// answers its own type field.
constexpr int32_t kNoResource = 2;
// The same for getPowerUpType.
constexpr int32_t kNoBoostKind = 7;

}  // namespace

namespace daily_rewards_export {

void registerAll() {
    luaExportClass<DailyRewardsHelper>({
        {"getDailyRewardsHelper", luaStaticMethod<DailyRewardsHelper, &getDailyRewardsHelper>},
    });
    // getResourceType, getUnitType, getBuildingType and getPowerUpType all read the one field
    // Reward::type and differ only in their fallback. None of them tests the kind, so a script has
    // to ask getRewardType first to know what the number means.
    luaExportClass<DailyRewards>({
        {"getDaysCount", luaMethod<&getDaysCount>},
        {"getDayState", luaMethod<&dayValue<&Day::state, int32_t(DailyRewards::dsNotAvailable)>>},
        {"isCurrentDay", luaMethod<&dayValue<&Day::isCurrent, false>>},
        {"getRewardsCount", luaMethod<&getRewardsCount>},
        {"getAntimatterCount", luaMethod<&dayValue<&Day::antimatter, 0>>},
        {"getCrystalsCount", luaMethod<&dayValue<&Day::crystals, 0>>},
        {"getAdvisorAntimatterCount", luaMethod<&dayValue<&Day::advisorAntimatter, 0>>},
        {"getAdvisorCrystalsCount", luaMethod<&dayValue<&Day::advisorCrystals, 0>>},
        {"getRewardType", luaMethod<&rewardValue<&Reward::kind, 0>>},
        {"getResourceType", luaMethod<&rewardValue<&Reward::type, kNoResource>>},
        {"getUnitType", luaMethod<&rewardValue<&Reward::type, 0>>},
        {"getRewardItemCount", luaMethod<&rewardValue<&Reward::count, 0>>},
        {"getRewardItemPercent", luaMethod<&rewardValue<&Reward::percent, 0>>},
        {"getModule", luaMethod<&getModule>},
        {"getModuleTier", luaMethod<&rewardValue<&Reward::tier, 0>>},
        {"getBuildingType", luaMethod<&rewardValue<&Reward::type, gameAPI::Building::numBuildingTypes>>},
        {"getPowerUpType", luaMethod<&rewardValue<&Reward::type, kNoBoostKind>>},
        {"getPowerUpTarget", luaMethod<&rewardValue<&Reward::target, -1>>},
        {"getUpdateTableRemainingTime", luaMethod<&getUpdateTableRemainingTime>},
        {"isValid", luaMethod<&isValid>},
        {"checkCanTakeCurrentDay", luaMethod<&checkCanTakeCurrentDay>},
        {"getCurrentDay", luaMethod<&getCurrentDay>},
        {"claimReward", luaMethod<&claimReward>},
        {"onBuildBuilding", luaMethod<&onBuildBuilding>},
    });
}

}  // namespace daily_rewards_export
