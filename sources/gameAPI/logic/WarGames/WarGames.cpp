/*
 * Keeps the client's copy of a duel tournament and sells the skip of its countdown.
 * requestCurrentState and requestSkipCountdown each send a request and keep its handle; the answer
 * comes back through onEvent, which matches it by handle and passes it to onStateAnswer or
 * onSkipAnswer. A readable state answer is copied into the members by loadState: rewards, then the
 * scoreboard, and last the player's place for the missions. The skip takes its crystals when the
 * request goes out and remembers the sum, so that a failed answer can return it. The last attack
 * and the HUD flag sit at file scope, shared by all instances.
 */
#include "sources/gameAPI/logic/WarGames/WarGames.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/game_state.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/Duel/duel_text.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "sources/gameAPI/protocol/proto/pvp_duel_tournament.pb.h"
#include "sources/gameAPI/protocol/proto/rewards.pb.h"

namespace gameAPI {
namespace {

namespace tournament = game_logic::pvp_duel_tournament;
namespace rw = game_logic::rewards;

constexpr const char* kStatePath = "proto_gs_api/pvp_duel_tournament/state";
constexpr const char* kSkipPath = "proto_gs_api/pvp_duel_tournament/skip_countdown";
constexpr const char* kSkipReason = "skip war games countdown";
// Divisor of the time price when the config gives none: a time worth 250 crystals then costs 25 to
// skip.
constexpr int32_t kDefaultSkipCoefficient = 10;

// Replaced by every state answer that parses, and reset to an empty record when that state has no
// last attack.
WarGames::AttackInfo gLastAttack;
bool gNeedShowInHUD = false;

WarGames::Text cut(const std::string& text) { return duel_text::cut<WarGames::kMaxText + 1>(text); }

WarGames::AttackInfo attackOf(const tournament::TournamentPlayerAttackInfo& attack) {
    WarGames::AttackInfo info;
    info.mDestroyPercent = attack.destroy_percent();
    info.mDestroyDuration = attack.destroy_duration();
    info.mMatchId = cut(attack.match_id());
    return info;
}

// A server error arrives completed with its code; it loads nothing either.
bool completed(const GSProtocol::Response& response) {
    return response.status == GSProtocol::Response::sCompleted && response.errorCode == 0;
}

}  // namespace

// Answers come only as bus events, so the subscription must stand before the first request is
// sent.
WarGames::WarGames(StarBase* starBase) : mStarBase(starBase) { event::subscribe(EVENT_GS_REQUEST_FINISHED, this); }

WarGames::~WarGames() { leaveBase(); }

void WarGames::leaveBase() {
    // Its handles answer gone from now on, and those of its scoreboard's attacks.
    endLife();
    // The attacks are live objects of their own with their own script handles, so ending the
    // WarGames record does not cover them.
    for (ScoreboardRow& row : mScoreboard)
        for (AttackInfo* attack : {&row.mBestAttack, &row.mLastAttack}) attack->endLife();
    event::unsubscribe(EVENT_GS_REQUEST_FINISHED, this);
    // Nulled after the cancel, so a destructor that runs after an explicit leaveBase finds no
    // request to cancel again.
    for (GSRequest** pending : {&mStateHandle, &mHandle}) {
        if (*pending) GSProtocol::cancelRequest(*pending);
        *pending = nullptr;
    }
}

const WarGames::AttackInfo& WarGames::getLastAttack() { return gLastAttack; }
void WarGames::setNeedShowInHUD(bool show) { gNeedShowInHUD = show; }
bool WarGames::isNeedShowInHUD() { return gNeedShowInHUD; }

void WarGames::resetForTests() {
    gLastAttack = AttackInfo();
    gNeedShowInHUD = false;
}

// The pointer leads into the vector and holds only until loadScoreboard next rebuilds it.
const WarGames::ScoreboardRow* WarGames::getRow(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= mScoreboard.size()) return nullptr;
    return &mScoreboard[static_cast<size_t>(index)];
}

const WarGames::RewardSummary* WarGames::getReward(int32_t index) const {
    if (index >= 0 && static_cast<uint32_t>(index) < mRewards.size()) return &mRewards[static_cast<uint32_t>(index)];
    __zev_assert(__FILE__, __LINE__, "index < mNumElems");
    return nullptr;
}

// An event with a crystals reward costs the fixed price from the server. Otherwise the price
// follows the time left at the moment of the call, so two calls can give different sums.
int32_t WarGames::getCrystalsNumForFinishCountdown() const {
    if (mIsEvent && mCrystalsReward >= 1) return static_cast<int32_t>(std::min<uint32_t>(mEventSkipPrice, INT32_MAX));
    // Signed 64-bit, so a countdown already past turns negative and counts as zero seconds:
    // timestamp 1000 at server time 1030 gives -30, then 0.
    const int64_t remaining = static_cast<int64_t>(mCountdownTimestamp) - game_tools::getServerTime();
    const int32_t seconds = remaining <= 0 ? 0 : remaining > INT32_MAX ? INT32_MAX : static_cast<int32_t>(remaining);
    const int32_t coefficient = config_reader::getInt(config_reader::document(ctPvpDuelTournament),
                                                      "countdown_skip_coefficient", kDefaultSkipCoefficient);
    // Avoids the division by zero below.
    if (coefficient == 0) return 1;
    const int32_t price = resources::getNumCrystalsForTime(seconds) / coefficient;
    // The division drops the remainder, and the skip is never free: 95 / 10 costs 9, while 5 / 10
    // gives 0 and costs 1.
    return price <= 1 ? 1 : price;
}

// One state request at a time: a call while one is pending does nothing. After a failed send the
// handle stays null, so the next call tries again.
void WarGames::requestCurrentState() {
    if (mStateHandle) return;
    mStateHandle = GSProtocol::makeRequest(kStatePath, KeyValues(), GSProtocol::getDefaultQueue());
    if (mStateHandle) return;
    __zev_assert(__FILE__, __LINE__, "mStateHandle != 0");
    ZEV_LOG_INFO("requestCurrentState():error in request \"/proto_gs_api/pvp_duel_tournament/state\".\n");
}

void WarGames::requestSkipCountdown() {
    // Taken once, so the sum checked, spent and remembered is the same even if the clock moves on
    // meanwhile.
    const int32_t price = getCrystalsNumForFinishCountdown();
    // Only what the base can pay is sent: the server skips whatever it is asked to.
    if (mStatus != wgsCountdown || !mStarBase || !mStarBase->canAddCrystals() || mStarBase->getCrystals() < price) {
        __zev_assert(__FILE__, __LINE__,
                     "!\"Can't skip countdown. Status not 'wgsCountdown' or not enough crystals.\"");
        return;
    }
    // A skip still waiting for its answer must not be paid a second time.
    if (mHandle) return;
    payments::Operation payment(*mStarBase, "war games countdown skip");
    mHandle = GSProtocol::makeRequest(kSkipPath, KeyValues(), GSProtocol::getDefaultQueue());
    if (!mHandle) {
        __zev_assert(__FILE__, __LINE__, "mHandle != 0");
        ZEV_LOG_INFO("requestSkipCountdown():error in request \"/proto_gs_api/pvp_duel_tournament/skip_countdown\".\n");
        return;
    }
    // Spent only after the request exists, so a failed send costs nothing. If the crystals cannot
    // be taken, the request is withdrawn.
    if (!mStarBase->addCrystals(-price, kSkipReason)) {
        GSRequest* unpaid = mHandle;
        // Cleared before the cancel, so an event raised for this request would no longer match in
        // onEvent.
        mHandle = nullptr;
        GSProtocol::cancelRequest(unpaid);
        return;
    }
    // The answer may come when the price has changed, so the refund relies on this stored sum.
    mSkipPaid = price;
    payment.complete();
}

// Works on the reward from the last state loaded; a state without one leaves mReward empty.
void WarGames::requestClaimReward() {
    if (mStarBase) mReward.apply(*mStarBase);
}

void WarGames::onEvent(unsigned char event, void* data) {
    const auto* response = static_cast<const GSProtocol::Response*>(data);
    // Without the test for a null request, such an event would match an idle handle, which is null
    // too.
    if (event != EVENT_GS_REQUEST_FINISHED || !response || !response->request) return;
    if (response->request == mHandle) {
        mHandle = nullptr;
        onSkipAnswer(*response);
    } else if (response->request == mStateHandle) {
        // Cleared before the handler, because onWarGamesLoaded runs script code that may request
        // the state again, and a set handle would make that call return at once.
        mStateHandle = nullptr;
        onStateAnswer(*response);
    }
}

// A successful skip changes no status or timer here; those wait for the next state answer.
void WarGames::onSkipAnswer(const GSProtocol::Response& response) {
    const int32_t paid = mSkipPaid;
    // Zeroed first, so one payment is given back at most once.
    mSkipPaid = 0;
    if (completed(response) || paid == 0) return;
    ZEV_LOG_INFO("requestSkipCountdown(): the skip failed, %d crystals given back.\n", paid);
    if (!mStarBase) return;
    payments::Operation refund(*mStarBase, "war games countdown skip refund", payments::Kind::serverAnswer);
    mStarBase->addCrystals(paid, kSkipReason);
}

void WarGames::onStateAnswer(const GSProtocol::Response& response) {
    if (completed(response)) {
        // Emptied before the parse: an unreadable answer leaves no reward in mReward, while the
        // other fields keep their earlier values.
        mReward.clear();
        tournament::TournamentPlayerStateInfo info;
        if (info.ParseFromArray(response.data, static_cast<int>(response.dataSize)))
            loadState(info);
        else
            ZEV_LOG_INFO("onEvent(EVENT_GS_REQUEST_FINISHED):error in ParseFromArray(), response is mStateHandle.\n");
    }
    // Told after every answer, also when the missions told of the place had a script end the base (the call is
    // a plain global and reaches no record).
    if (game_state::isInited()) callLuaProc(nullptr, "onWarGamesLoaded");
}

// The order matters: the player's id and names must be set before loadScoreboard and findPlace use
// them, and the missions are told last because their scripts may end the base.
void WarGames::loadState(const tournament::TournamentPlayerStateInfo& info) {
    mFinishTimestamp = info.finish_timestamp();
    mCountdownTimestamp = info.countdown_timestamp();
    mCurrentPlayerName = cut(info.player_name());
    mCurrentPlayerId = cut(info.player_id());
    mCurrentPlayerCorporationName = cut(info.corporation_name());
    mIsEvent = info.is_event();
    // Clamped because a value above INT32_MAX would turn negative and fail the test for a crystals
    // reward in the price.
    mCrystalsReward = static_cast<int32_t>(std::min<uint32_t>(info.crystals_reward(), INT32_MAX));
    mEventSkipPrice = info.event_skip_price();
    mMaxPlayersNum = info.max_players();

    mRewards.clear();
    mReward.clear();
    if (info.has_reward()) {
        mReward.load(info.reward());
        loadRewards();
    }
    gLastAttack = info.has_last_attack() ? attackOf(info.last_attack()) : AttackInfo();

    loadScoreboard(info);
    // A player without a row is reported as kNoPlace, the largest int32_t, which ranks behind
    // every real place.
    if (mStatus == wgsFinished && mStarBase) mStarBase->getMissions().onAction(Missions::dmWarGamesPositionUpperOrEqual, findPlace());
}

// Titan, energy, medals and modules, in the reward's order, at most three.
void WarGames::loadRewards() {
    for (int32_t i = 0; i < mReward.getItemsCount() && mRewards.canAdd(); ++i) {
        // A negative count becomes 0; cast directly, -1 would show as 4294967295.
        const auto count = static_cast<uint32_t>(std::max(mReward.getItemCount(i), 0));
        switch (mReward.getItemType(i)) {
            case rw::TITAN: mRewards.add({"titan", count, 0}); break;
            case rw::ENERGY: mRewards.add({"energy", count, 0}); break;
            case rw::MEDALS: mRewards.add({"medals", count, 0}); break;
            case rw::MODULE:
                // A module that cannot be found is left out and takes none of the three slots.
                // Only modules carry a tier.
                if (const Module* module = mReward.getItemModule(i))
                    mRewards.add({"module", 1, static_cast<uint32_t>(module->getTier())});
                break;
            default: break;
        }
    }
}

void WarGames::loadScoreboard(const tournament::TournamentPlayerStateInfo& info) {
    mScoreboard.clear();
    // The server counts statuses from one higher than WarGameStatus: 1 becomes wgsInactive and 4
    // becomes wgsCountdown.
    mStatus = static_cast<int32_t>(info.status()) - 1;
    // Here the board is just the player's own row, with reward type and attacks left at their
    // defaults.
    if (mStatus == wgsStarted) {
        ScoreboardRow own;
        own.mPlayerId = mCurrentPlayerId;
        own.mPlayerName = mCurrentPlayerName;
        own.mCorporationName = mCurrentPlayerCorporationName;
        own.mGoldNick = info.gold_nick();
        mScoreboard.push_back(own);
        return;
    }
    // An inactive tournament keeps the scoreboard empty.
    if (mStatus < wgsActive) return;
    mScoreboard.reserve(static_cast<size_t>(info.scoreboard_size()));
    for (const tournament::TournamentPlayerScoreboardInfo& entry : info.scoreboard()) {
        ScoreboardRow row;
        row.mPlayerId = cut(entry.player_id());
        row.mPlayerName = cut(entry.player_name());
        row.mCorporationName = cut(entry.corporation_name());
        row.mRewardType = static_cast<int32_t>(entry.reward_type());
        row.mBestAttack = attackOf(entry.best_attack());
        row.mLastAttack = attackOf(entry.last_attack());
        row.mIsAttacking = entry.is_attacking();
        row.mGoldNick = entry.gold_nick();
        mScoreboard.push_back(row);
    }
}

// 1-based, the last row with the player's id.
int32_t WarGames::findPlace() const {
    int32_t place = kNoPlace;
    // There is no early exit, so a later match wins: ids A, B, A give player A place 3.
    for (size_t i = 0; i < mScoreboard.size(); ++i)
        if (std::strcmp(mScoreboard[i].mPlayerId.c_str(), mCurrentPlayerId.c_str()) == 0)
            place = static_cast<int32_t>(i + 1);
    return place;
}

}  // namespace gameAPI
