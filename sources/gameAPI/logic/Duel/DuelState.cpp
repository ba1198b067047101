/*
 * Turns a server duel message into one record and answers indexed questions about it. load sets
 * the status and the duel's finish time, then reads the participants, the configuration, the won
 * reward and the required units, and for a finished duel adds the result to two participants last.
 * That order matters: the participant pass may replace the finish time, and the result works on
 * the counters that pass has just stored. The indexed getters go through playerAt or
 * requiredUnitAt, which give null for a bad index, and turn that null into a fallback value.
 */
#include "sources/gameAPI/logic/Duel/DuelState.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/record_field.h"
#include "sources/gameAPI/logic/Duel/duel_text.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewardItem.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/pvp_duel.pb.h"
#include "sources/gameAPI/protocol/proto/rewards.pb.h"

namespace gameAPI {
namespace {

using Text = DuelState::Text;

// Ids and names pass through the same cut, so two ids compared later have been shortened by the
// same rule.
Text cut(const std::string& text) { return duel_text::cut<DuelState::kMaxText + 1>(text); }

// Cut like the participants' ids, since a full-length id would never equal a stored one that had
// been shortened. Empty while no star base is loaded, and loadPlayers then looks for no own entry.
Text loadedPlayerId() {
    const StarBase* base = profile::getStarBase();
    return base ? cut(base->getPlayerId()) : Text();
}

}  // namespace

// The protocol numbers are not the enum's own: 4 becomes dsStarted, which is 1, and 5 becomes
// dsFinished, which is 2. A plain cast would give wrong states.
DuelState::DuelStatus DuelState::fromProto(int32_t status) {
    switch (status) {
        case 1: return dsNo;
        case 4: return dsStarted;
        case 5: return dsFinished;
        default:
            ZEV_ASSERT(!"Unknown proto duel status!");
            return dsNo;
    }
}

// Changes the status alone. Wins, losses and streaks move in load, so setting dsFinished here adds
// no result to the participants.
void DuelState::setStatus(int32_t status) {
    ZEV_ASSERT(status < numDuelStatus);
    mStatus = status;
}

bool DuelState::load(const game_logic::pvp_duel::DuelStateInfo& info) {
    mStatus = fromProto(static_cast<int32_t>(info.status()));
    mRank = info.rank();
    mFinishTimestamp = info.finish_timestamp();

    // Read once and handed to both loadPlayers and applyResult, so they agree on who the own
    // player is. It has to follow the finish time above, which loadPlayers may overwrite with the
    // own player's value.
    const Text selfId = loadedPlayerId();
    loadPlayers(info, selfId);

    const auto& config = info.config();
    mPriceCrystal = config.price_crystals();
    mWinToNextLevel = config.wins_to_next_level();
    mUpdatePeriodState = config.update_period_state();
    // Starts again from the defaults, so the fields the configuration does not set, such as the
    // module type and the mini boost, keep their "none" values.
    mConfigReward = RewardSummary();
    mConfigReward.mCrystals = config.reward_crystals();
    mConfigReward.mAntimatter = config.reward_antimatter();
    mConfigReward.mIsModule = config.reward_module().is_module();
    mConfigReward.mModuleTier = Module::tierFromProto(static_cast<int32_t>(config.reward_module().module_tier_type()));
    mConfigReward.mMedals = config.reward_medals();

    // Both forms of the won reward are emptied before the check, so a message without a reward
    // leaves nothing behind from an earlier load.
    mRealReward = RewardSummary();
    mReward.clear();
    if (info.has_reward()) {
        mReward.load(info.reward());
        loadRealReward();
    }

    // Unit types count from 1 in the protocol and from 0 here: type 1 is stored as 0. Units past
    // the sixth are dropped.
    mRequiredUnits.clear();
    for (const auto& unit : config.required_unit_levels()) {
        if (!mRequiredUnits.canAdd()) break;
        mRequiredUnits.add({static_cast<int32_t>(unit.type()) - 1, unit.level()});
    }

    // The participants are read afresh by every load, so a finished duel's result goes onto each copy: loading
    // the same finished duel again shows (and counts) its result once, never undoes it.
    if (mStatus == dsFinished) applyResult(selfId);
    mIsValid = true;
    return true;
}

void DuelState::loadPlayers(const game_logic::pvp_duel::DuelStateInfo& info, const Text& selfId) {
    // Has to be taken before the list is cleared, and compares counts alone. A first load with two
    // players finds 0 against 2 and gives true; loading two again gives false.
    mPlayersChanged = mPlayers.size() != static_cast<uint32_t>(info.players_size());
    mIsFake = false;
    mPlayers.clear();
    for (const auto& entry : info.players()) {
        const Text id = cut(entry.player_id());
        // Checked before the room test below, so the own finish time is found even in an entry
        // that is not stored. It replaces the duel's general finish time, also when it is 0.
        if (!selfId.empty() && std::strcmp(id.c_str(), selfId.c_str()) == 0)
            mFinishTimestamp = entry.duel_finish_timestamp();
        // Goes on instead of stopping, because the own player's entry may still follow. With five
        // entries the fifth is not stored and does not count towards mIsFake.
        if (!mPlayers.canAdd()) continue;
        mIsFake |= entry.is_fake();
        Player& player = *mPlayers.add();
        player.mId = id;
        player.mName = cut(entry.player_name());
        player.mCorporationId = cut(entry.corporation_id());
        player.mCorporationName = cut(entry.corporation_name());
        player.mCountry = cut(entry.country());
        player.mOpponentWins = entry.opponent_wins();
        player.mWins = entry.wins();
        player.mLoses = entry.loses();
        player.mStreak = entry.streak();
        player.mMatchId = entry.match_id();
        player.mFinishTimestamp = entry.finish_timestamp();
        player.mDestroyPercent = entry.destroy_percent();
        player.mIsWinner = entry.is_winner();
        // For now simply the opposite of the winner flag, whatever the status; applyResult takes
        // it back when a finished duel has no winner.
        player.mIsLooser = !entry.is_winner();
        player.mGoldNick = entry.gold_nick();
    }
}

// By item kind; a later item of a kind overwrites an earlier one.
void DuelState::loadRealReward() {
    namespace rw = game_logic::rewards;
    for (int32_t i = 0; i < mReward.getItemsCount(); ++i) {
        // A negative count becomes 0; cast directly, -1 would turn into 4294967295.
        const auto count = static_cast<uint32_t>(std::max(mReward.getItemCount(i), 0));
        switch (mReward.getItemType(i)) {
            case rw::ANTIMATTER: mRealReward.mAntimatter = count; break;
            case rw::CRYSTALS: mRealReward.mCrystals = count; break;
            case rw::MEDALS: mRealReward.mMedals = count; break;
            case rw::REINFORCEMENT: mRealReward.mSpeedup = count; break;
            case rw::MODULE:
                // Without a module object the summary keeps mIsModule false and its "none" values,
                // so the flag and the details change together.
                if (const Module* module = mReward.getItemModule(i)) {
                    mRealReward.mIsModule = true;
                    mRealReward.mModuleType = module->getType();
                    mRealReward.mModuleTier = module->getTier();
                    mRealReward.mModuleLevel = module->getLevel();
                }
                break;
            case rw::MINI_BOOST: {
                const PlayerRewardItem::MiniBoostParam boost = mReward.getItemMiniBoost(i);
                mRealReward.mMiniBoostKind = boost.kind;
                mRealReward.mMiniBoostTarget = boost.subIndex;
                break;
            }
            default: break;
        }
    }
}

// Adds a finished duel's outcome to the own player and the first other participant; further
// participants keep the numbers from the message. Example: a winner with 4 wins and a streak of 2
// goes to 5 and 3, while a loser with 7 losses and a streak of 3 goes to 8 and 0. Running it twice
// on the same entries would count the duel twice, so it relies on loadPlayers having just refilled
// them.
void DuelState::applyResult(const Text& selfId) {
    Player* own = nullptr;
    Player* other = nullptr;
    for (Player& player : mPlayers) {
        const bool self = std::strcmp(player.mId.c_str(), selfId.c_str()) == 0;
        // The first match is kept on both sides, so a repeated id or a third participant does not
        // shift the pair.
        if (self && !own) own = &player;
        if (!self && !other) other = &player;
    }
    // A duel with one side absent has no result to book, and the counters stay as received.
    if (!own || !other) return;
    // No winner on either side is a draw: neither is a loser and both streaks end, but wins and
    // losses stay as they were.
    if (!own->mIsWinner && !other->mIsWinner) {
        for (Player* player : {own, other}) {
            player->mIsLooser = false;
            player->mStreak = 0;
        }
        return;
    }
    for (Player* player : {own, other}) {
        if (player->mIsWinner) {
            ++player->mWins;
            ++player->mStreak;
        } else {
            ++player->mLoses;
            player->mStreak = 0;
        }
    }
}

// The null check comes first because strcmp must not get a null pointer. The result points into
// the record's own list and is good only until the next load refills it.
const DuelState::Player* DuelState::findPlayer(const char* id) const {
    if (!id) return nullptr;
    for (const Player& player : mPlayers)
        if (std::strcmp(player.mId.c_str(), id) == 0) return &player;
    return nullptr;
}

// The sign is tested before the cast, since -1 cast to unsigned would be a huge index. The null
// result is what the getters below turn into their fallbacks.
const DuelState::Player* DuelState::playerAt(int32_t index) const {
    if (index >= 0 && static_cast<uint32_t>(index) < mPlayers.size()) return &mPlayers[static_cast<uint32_t>(index)];
    __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mPlayers.size()");
    return nullptr;
}

const DuelState::RequiredUnit* DuelState::requiredUnitAt(int32_t index) const {
    if (index >= 0 && static_cast<uint32_t>(index) < mRequiredUnits.size())
        return &mRequiredUnits[static_cast<uint32_t>(index)];
    __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mRequiredUnits.size()");
    return nullptr;
}

const char* DuelState::getPlayerId(int32_t index) const {
    return record_field::textOr(playerAt(index), &Player::mId);
}
const char* DuelState::getPlayerName(int32_t index) const {
    return record_field::textOr(playerAt(index), &Player::mName);
}
const char* DuelState::getPlayerCorporationId(int32_t index) const {
    return record_field::textOr(playerAt(index), &Player::mCorporationId);
}
const char* DuelState::getPlayerCorporationName(int32_t index) const {
    return record_field::textOr(playerAt(index), &Player::mCorporationName);
}
const char* DuelState::getPlayerCountry(int32_t index) const {
    return record_field::textOr(playerAt(index), &Player::mCountry);
}
uint32_t DuelState::getPlayerFinishTimestamp(int32_t index) const {
    return record_field::valueOr(playerAt(index), &Player::mFinishTimestamp);
}
uint32_t DuelState::getPlayerDestroyPercent(int32_t index) const {
    return record_field::valueOr(playerAt(index), &Player::mDestroyPercent);
}
bool DuelState::getPlayerIsWinner(int32_t index) const {
    return record_field::valueOr(playerAt(index), &Player::mIsWinner);
}
bool DuelState::getPlayerIsLooser(int32_t index) const {
    return record_field::valueOr(playerAt(index), &Player::mIsLooser);
}
bool DuelState::getPlayerGoldNick(int32_t index) const {
    return record_field::valueOr(playerAt(index), &Player::mGoldNick);
}
uint32_t DuelState::getPlayerOpponentWins(int32_t index) const {
    return record_field::valueOr(playerAt(index), &Player::mOpponentWins);
}
uint32_t DuelState::getPlayerWins(int32_t index) const {
    return record_field::valueOr(playerAt(index), &Player::mWins);
}
uint32_t DuelState::getPlayerLoses(int32_t index) const {
    return record_field::valueOr(playerAt(index), &Player::mLoses);
}
uint32_t DuelState::getPlayerStreak(int32_t index) const {
    return record_field::valueOr(playerAt(index), &Player::mStreak);
}
uint32_t DuelState::getPlayerMatchId(int32_t index) const {
    return record_field::valueOr(playerAt(index), &Player::mMatchId);
}

// Needs its own fallback because 0 is a real type here (protocol type 1); kNoUnitType, 10, marks
// the bad index instead.
int32_t DuelState::getRequiredUnitType(int32_t index) const {
    return record_field::valueOr(requiredUnitAt(index), &RequiredUnit::mType, kNoUnitType);
}
uint32_t DuelState::getRequiredUnitLevel(int32_t index) const {
    return record_field::valueOr(requiredUnitAt(index), &RequiredUnit::mLevel);
}

}  // namespace gameAPI
