/*
 * Makes duel records and duel states readable from scripts and lets scripts start the duel
 * requests. Most entries bind a member function directly, while the reward fields go through
 * rewardPart, which picks one of a state's two summaries and returns a single field. The two
 * classes work together: a DuelInfo hands out DuelState objects, so both exports are needed before
 * a script can follow a duel from its record to its details.
 */
#include "sources/gameAPI/logic/Duel/DuelScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace {

using gameAPI::DuelInfo;
using gameAPI::DuelState;
using Summary = DuelState::RewardSummary;

// A part of the announced (Config) or won (Real) reward.
template <auto Member, bool Real>
auto rewardPart(DuelState* s) {
    // Real is a template argument, so each pairing of field and summary becomes a function of its
    // own. The Lua entry is a plain function pointer and has no room to carry that choice at run
    // time.
    const Summary& summary = Real ? s->getRealReward() : s->getConfigReward();
    // The auto return type makes this a copy of the field, so the script gets a value and no
    // reference into the state.
    return summary.*Member;
}
// For example, configPart with mCrystals is a Lua function that reads mCrystals from
// getConfigReward().
template <auto Member>
constexpr lua_CFunction configPart = luaMethod<&rewardPart<Member, false>>;
// The same field through realPart comes from getRealReward() instead.
template <auto Member>
constexpr lua_CFunction realPart = luaMethod<&rewardPart<Member, true>>;

}  // namespace

namespace duel_export {

void exportStateClass() {
    // The strings are the names scripts call, so changing one breaks its callers even though the
    // C++ still builds. The announced reward has fewer entries than the won one, which adds the
    // mini boost, the speedup and the module's type and level. A new summary field needs its own
    // row here for each summary that should show it.
    luaExportClass<DuelState>({
        {"isValid", luaMethod<&DuelState::isValid>},
        {"getStatus", luaMethod<&DuelState::getStatus>},
        {"getRank", luaMethod<&DuelState::getRank>},
        {"getFinishTimestamp", luaMethod<&DuelState::getFinishTimestamp>},
        {"getPlayersNum", luaMethod<&DuelState::getPlayersNum>},
        {"getPlayerId", luaMethod<&DuelState::getPlayerId>},
        {"getPlayerName", luaMethod<&DuelState::getPlayerName>},
        {"getPlayerCorporationId", luaMethod<&DuelState::getPlayerCorporationId>},
        {"getPlayerCorporationName", luaMethod<&DuelState::getPlayerCorporationName>},
        {"getPlayerCountry", luaMethod<&DuelState::getPlayerCountry>},
        {"getPlayerFinishTimestamp", luaMethod<&DuelState::getPlayerFinishTimestamp>},
        {"getPlayerDestroyPercent", luaMethod<&DuelState::getPlayerDestroyPercent>},
        {"getPlayerIsWinner", luaMethod<&DuelState::getPlayerIsWinner>},
        {"getPlayerIsLooser", luaMethod<&DuelState::getPlayerIsLooser>},
        {"getPlayerGoldNick", luaMethod<&DuelState::getPlayerGoldNick>},
        {"getPlayerOpponentWins", luaMethod<&DuelState::getPlayerOpponentWins>},
        {"getPlayerWins", luaMethod<&DuelState::getPlayerWins>},
        {"getPlayerLoses", luaMethod<&DuelState::getPlayerLoses>},
        {"getPlayerStreak", luaMethod<&DuelState::getPlayerStreak>},
        {"getPlayerMatchId", luaMethod<&DuelState::getPlayerMatchId>},
        {"getPriceCrystal", luaMethod<&DuelState::getPriceCrystal>},
        {"getWinToNextLevel", luaMethod<&DuelState::getWinToNextLevel>},
        {"getUpdatePeriodState", luaMethod<&DuelState::getUpdatePeriodState>},
        {"getConfigReward_Crystals", configPart<&Summary::mCrystals>},
        {"getConfigReward_Antimatter", configPart<&Summary::mAntimatter>},
        {"getConfigReward_IsModule", configPart<&Summary::mIsModule>},
        {"getConfigReward_ModuleTier", configPart<&Summary::mModuleTier>},
        {"getConfigReward_Medals", configPart<&Summary::mMedals>},
        {"getRealReward_MiniBoostType", realPart<&Summary::mMiniBoostKind>},
        {"getRealReward_MiniBoostTarget", realPart<&Summary::mMiniBoostTarget>},
        {"getRealReward_Crystals", realPart<&Summary::mCrystals>},
        {"getRealReward_Antimatter", realPart<&Summary::mAntimatter>},
        {"getRealReward_Speedup", realPart<&Summary::mSpeedup>},
        {"getRealReward_IsModule", realPart<&Summary::mIsModule>},
        {"getRealReward_ModuleType", realPart<&Summary::mModuleType>},
        {"getRealReward_ModuleTier", realPart<&Summary::mModuleTier>},
        {"getRealReward_ModuleLevel", realPart<&Summary::mModuleLevel>},
        {"getRealReward_Medals", realPart<&Summary::mMedals>},
        {"getRequiredUnitsNum", luaMethod<&DuelState::getRequiredUnitsNum>},
        {"getRequiredUnitType", luaMethod<&DuelState::getRequiredUnitType>},
        {"getRequiredUnitLevel", luaMethod<&DuelState::getRequiredUnitLevel>},
        {"isFake", luaMethod<&DuelState::isFake>},
    });
}

// Scripts can read the record and send requests, but load, setCurrentDuelStatus and leaveBase are
// left out, so its contents change only from the C++ side.
void exportInfoClass() {
    // The request entries return nothing; a script learns the result later by reading the record
    // again. isValid tells only whether the profile's counters were loaded, and requests work
    // without that. getDuelHistory counts from 0, so with a getDuelHistoryNum of 3 the valid
    // indices are 0 to 2.
    luaExportClass<DuelInfo>({
        {"isValid", luaMethod<&DuelInfo::isValid>},
        {"getRank", luaMethod<&DuelInfo::getRank>},
        {"getCurrentWins", luaMethod<&DuelInfo::getCurrentWins>},
        {"getTotalWins", luaMethod<&DuelInfo::getTotalWins>},
        {"getWinsStreak", luaMethod<&DuelInfo::getWinsStreak>},
        {"getLoses", luaMethod<&DuelInfo::getLoses>},
        {"getCurrentDuelState", luaMethod<&DuelInfo::getCurrentDuelState>},
        {"isHistoryLoaded", luaMethod<&DuelInfo::isHistoryLoaded>},
        {"getDuelHistoryNum", luaMethod<&DuelInfo::getDuelHistoryNum>},
        {"getDuelHistory", luaMethod<&DuelInfo::getDuelHistory>},
        {"requestCurrentDuelState", luaMethod<&DuelInfo::requestCurrentDuelState>},
        {"requestDuelHistory", luaMethod<&DuelInfo::requestDuelHistory>},
        {"requestSearch", luaMethod<&DuelInfo::requestSearch>},
        {"requestClaimReward", luaMethod<&DuelInfo::requestClaimReward>},
        {"requestClear", luaMethod<&DuelInfo::requestClear>},
        {"getCurrentDuelStatus", luaMethod<&DuelInfo::getCurrentDuelStatus>},
    });
}

}  // namespace duel_export
