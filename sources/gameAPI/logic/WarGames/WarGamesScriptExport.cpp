/*
 * Exposes WarGames and its attack records to the Lua scripts. Plain getters and requests are bound
 * straight to the member functions; scoreboard rows, rewards and the shared last attack go through
 * small free functions that take the object first. Those read one field of a row or summary by
 * index and turn a missing one into nil, 0 or false, so a script never receives a row itself.
 * Attacks are the exception: they go out as objects of the second exported class.
 */
#include "sources/gameAPI/logic/WarGames/WarGamesScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace {

using gameAPI::WarGames;
using AttackInfo = WarGames::AttackInfo;
using Row = WarGames::ScoreboardRow;
using Summary = WarGames::RewardSummary;

// A scoreboard row's field; nil, 0 or false outside the scoreboard.
const char* rowText(const WarGames* w, int32_t index, SimpleString<WarGames::kMaxText + 1> Row::*member) {
    // The member pointer picks the field, so the three text getters share one bounds check. The
    // text belongs to the row and lasts only until the scoreboard is rebuilt.
    const Row* row = w->getRow(index);
    return row ? (row->*member).c_str() : nullptr;
}
const char* getPlayerId(WarGames* w, int32_t index) { return rowText(w, index, &Row::mPlayerId); }
const char* getPlayerName(WarGames* w, int32_t index) { return rowText(w, index, &Row::mPlayerName); }
const char* getPlayerCorporationName(WarGames* w, int32_t index) { return rowText(w, index, &Row::mCorporationName); }

AttackInfo* rowAttack(WarGames* w, int32_t index, AttackInfo Row::*member) {
    const Row* row = w->getRow(index);
    // The const is dropped only to form the script handle: the methods exported for AttackInfo are
    // all const, so scripts cannot change the row through it.
    return row ? const_cast<AttackInfo*>(&(row->*member)) : nullptr;
}
AttackInfo* getPlayerBestAttack(WarGames* w, int32_t index) { return rowAttack(w, index, &Row::mBestAttack); }
AttackInfo* getPlayerLastAttack(WarGames* w, int32_t index) { return rowAttack(w, index, &Row::mLastAttack); }

int32_t getPlayerRewardType(WarGames* w, int32_t index) {
    const Row* row = w->getRow(index);
    // 0 is also a row's default, as in the single own row of wgsStarted, so it does not prove that
    // the index was wrong.
    return row ? row->mRewardType : 0;
}
bool getPlayerIsAttacking(WarGames* w, int32_t index) {
    const Row* row = w->getRow(index);
    return row && row->mIsAttacking;
}
bool getPlayerGoldNick(WarGames* w, int32_t index) {
    const Row* row = w->getRow(index);
    return row && row->mGoldNick;
}

const char* getRewardName(WarGames* w, int32_t index) {
    // Unlike getRow, getReward asserts on a bad index, so scripts should stay below
    // getRewardsCount.
    const Summary* summary = w->getReward(index);
    return summary ? summary->mName.c_str() : nullptr;
}
uint32_t getRewardCount(WarGames* w, int32_t index) {
    const Summary* summary = w->getReward(index);
    return summary ? summary->mCount : 0;
}
uint32_t getRewardTier(WarGames* w, int32_t index) {
    const Summary* summary = w->getReward(index);
    // Titan, energy and medals also have tier 0; only modules set one.
    return summary ? summary->mTier : 0;
}

// The object is not read, because the last attack is shared by the process. The parameter is there
// so that the function can be bound as a method of WarGames.
uint32_t getLastDuration(WarGames*) { return WarGames::getLastAttack().mDestroyDuration; }
uint32_t getLastPercent(WarGames*) { return WarGames::getLastAttack().mDestroyPercent; }
void setNeedShowInHUD(WarGames*, bool show) { WarGames::setNeedShowInHUD(show); }
bool isNeedShowInHUD(WarGames*) { return WarGames::isNeedShowInHUD(); }

}  // namespace

namespace war_games_export {

// The strings are the names scripts call, so renaming one breaks its callers even though the C++
// still builds.
void exportClass() {
    luaExportClass<WarGames>({
        {"getStatus", luaMethod<&WarGames::getStatus>},
        {"getFinishTimestamp", luaMethod<&WarGames::getFinishTimestamp>},
        {"getCountdownTimestamp", luaMethod<&WarGames::getCountdownTimestamp>},
        {"getCurrentPlayerName", luaMethod<&WarGames::getCurrentPlayerName>},
        {"getCurrentPlayerId", luaMethod<&WarGames::getCurrentPlayerId>},
        {"getCurrentPlayerCorporationName", luaMethod<&WarGames::getCurrentPlayerCorporationName>},
        {"requestCurrentState", luaMethod<&WarGames::requestCurrentState>},
        {"requestSkipCountdown", luaMethod<&WarGames::requestSkipCountdown>},
        {"requestClaimReward", luaMethod<&WarGames::requestClaimReward>},
        {"getScoreboardSize", luaMethod<&WarGames::getScoreboardSize>},
        {"getPlayerId", luaMethod<&getPlayerId>},
        {"getPlayerName", luaMethod<&getPlayerName>},
        {"getPlayerRewardType", luaMethod<&getPlayerRewardType>},
        {"getPlayerBestAttack", luaMethod<&getPlayerBestAttack>},
        {"getPlayerLastAttack", luaMethod<&getPlayerLastAttack>},
        {"getPlayerIsAttacking", luaMethod<&getPlayerIsAttacking>},
        {"getPlayerCorporationName", luaMethod<&getPlayerCorporationName>},
        {"getPlayerGoldNick", luaMethod<&getPlayerGoldNick>},
        {"getLastDuration", luaMethod<&getLastDuration>},
        {"getLastPercent", luaMethod<&getLastPercent>},
        {"getIsEvent", luaMethod<&WarGames::getIsEvent>},
        {"getCrystalsReward", luaMethod<&WarGames::getCrystalsReward>},
        {"getMaxPlayersNum", luaMethod<&WarGames::getMaxPlayersNum>},
        {"setNeedShowInHUD", luaMethod<&setNeedShowInHUD>},
        {"isNeedShowInHUD", luaMethod<&isNeedShowInHUD>},
        {"getRewardsCount", luaMethod<&WarGames::getRewardsCount>},
        {"getRewardName", luaMethod<&getRewardName>},
        {"getRewardCount", luaMethod<&getRewardCount>},
        {"getRewardTier", luaMethod<&getRewardTier>},
        {"getCrystalsNumForFinishCountdown", luaMethod<&WarGames::getCrystalsNumForFinishCountdown>},
    });
}

// Needed for the results of getPlayerBestAttack and getPlayerLastAttack, whose methods scripts
// find through this class.
void exportAttackInfoClass() {
    using gameAPI::WarGames;
    luaExportClass<AttackInfo>({
        {"getDestroyPercent", luaMethod<&AttackInfo::getDestroyPercent>},
        {"getDestroyDuration", luaMethod<&AttackInfo::getDestroyDuration>},
        {"getMatchId", luaMethod<&AttackInfo::getMatchId>},
    });
}

}  // namespace war_games_export
