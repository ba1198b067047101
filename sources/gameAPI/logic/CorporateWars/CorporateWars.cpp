/*
 * Keeps the corporation war as the server describes it, for the scripts to read. load() takes what
 * the profile carries; the rest comes through three requests, whose handles block a second request
 * of the same kind while one is under way and let onEvent() tell which one a finished response
 * belongs to. A war state answer replaces the lists of corporations and rewards, then the script
 * handler is told. The screen flags and the failed qualification sit in one process-wide record
 * that all instances share.
 */
#include "sources/gameAPI/logic/CorporateWars/CorporateWars.h"

#include <algorithm>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_state.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/Ratings/RatingRecords.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/common.pb.h"
#include "sources/gameAPI/protocol/proto/corporation_war.pb.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace gameAPI {
namespace {

constexpr int32_t kAttackMode = 3;
constexpr int32_t kWarVersion = 2;

// The values of the war screens, kept from one star base to the next.
struct ProcessValues {
    bool qualificationFail = false;
    CorporateWars::Corporation qualificationFailCorporation;
    // Raised by showInHUD() and lowered by the first needShowInHUD() after it, so a wish made
    // under one star base can be answered under the next.
    bool showWarInHUD = false;
    // True until load() has read the unlock state, so needTutorial() answers false before a
    // profile is loaded.
    bool warTutorialDone = true;
};

ProcessValues gProcess;

// Asks the profile for the current base instead of using mStarBase. The result is null without a
// base or a listener, so it has to be tested before use.
GameAPIEventHandler* scriptHandler() {
    StarBase* base = profile::getStarBase();
    return base ? base->getListener() : nullptr;
}

}  // namespace

void CorporateWars::LogoInfo::load(const game_logic::common::CorporationLogo& logo) {
    bg = logo.bg();
    fg = logo.fg();
    shape = logo.shape();
    ratings::copyText(bgColor, logo.bg_color());
    ratings::copyText(fgColor, logo.fg_color());
    ratings::copyText(shapeColor, logo.shape_color());
}

CorporateWars::CorporateWars(StarBase* starBase) : mStarBase(starBase) {
    event::subscribe(EVENT_GS_REQUEST_FINISHED, this);
}

CorporateWars::~CorporateWars() { leaveBase(); }

// Runs a second time from the destructor when the base has already called it, so every step added
// here must bear repetition.
void CorporateWars::leaveBase() {
    // Its handles answer gone from now on.
    endLife();
    event::unsubscribe(EVENT_GS_REQUEST_FINISHED, this);
}

void CorporateWars::load(const game_logic::profile_data::ProfileData& info) {
    // In any other mode mBases and mSelectedBase keep the values they had.
    if (static_cast<int32_t>(info.mode()) == kAttackMode && info.has_attack_mode_data()) {
        const auto& bases = info.attack_mode_data().war_star_bases();
        const int32_t baseCount = bases.size();
        // The bound of the loop holds whatever the assert does: 12 received bases fill the 10
        // slots, 7 leave the last three as they were.
        if (baseCount != 0) ZEV_ASSERT(baseCount == BASE_COUNT);
        for (int32_t i = 0; i < std::min(baseCount, BASE_COUNT); ++i) {
            mBases[i] = {bases.Get(i).destroy_percent(), bases.Get(i).selected()};
            // If several bases are marked, the last one wins; if none is, the earlier selection
            // stays, -1 at first.
            if (mBases[i].selected) mSelectedBase = i;
        }
    }
    ratings::copyText(mPlayerCorporationId, info.player_corporation_id());
    ratings::copyText(mPlayerRole, info.has_corporation_info() ? info.corporation_info().player_position() : "");
    const Unlocks& unlocks = getCurrentUnlocks();
    const plist::Elem version = config_reader::document(ctCorporateWars).getElem("war_version");
    // The war is off while its unlock is locked, when the config has no war_version, or when that
    // version isn't kWarVersion: 2 leaves it on, 3 turns it off.
    mWar2Disabled = unlocks.isStateLocked(Unlocks::CORPORATION_WAR) || !version.isValid() ||
                    version.getInt(0) != kWarVersion;
    // Written on every load, so needTutorial() follows the profile loaded last; any state but
    // OPENED means that the tutorial is still due.
    gProcess.warTutorialDone = unlocks.getState(Unlocks::CORPORATION_WAR) == Unlocks::OPENED;
}

int32_t CorporateWars::getLastWarResult(int32_t index) const {
    if (index < 0 || index >= getLastWarResultsCount()) return 0;
    return static_cast<int32_t>(mLastWarResults[static_cast<uint32_t>(index)]);
}

uint32_t CorporateWars::getDestroyPercent(int32_t index) const {
    if (index >= 0 && index < BASE_COUNT) return mBases[index].destroyPercent;
    ZEV_LOG_INFO("getDestroyPercent():index > base count.\n");
    return 0;
}

// Maps an index to a record for the damage, name, id and logo getters, so the special case of -1
// lives here alone. onStateAnswer() clears and refills mCorporations, so a pointer into it
// describes its corporation only until the next answer.
const CorporateWars::Corporation* CorporateWars::corporationAt(int32_t index) const {
    if (index == -1) return &gProcess.qualificationFailCorporation;
    if (index < 0 || index >= corporationsCount()) return nullptr;
    return &mCorporations[static_cast<uint32_t>(index)];
}

uint32_t CorporateWars::totalDamage(int32_t index) const {
    const Corporation* corporation = corporationAt(index);
    return corporation ? corporation->totalDamage : 0;
}

const char* CorporateWars::getCorporationName(int32_t index) const {
    const Corporation* corporation = corporationAt(index);
    return corporation ? corporation->name.c_str() : nullptr;
}

const char* CorporateWars::getCorporationId(int32_t index) const {
    const Corporation* corporation = corporationAt(index);
    return corporation ? corporation->id.c_str() : nullptr;
}

CorporateWars::LogoInfo* CorporateWars::getLogo(int32_t index) {
    // The cast drops a const that corporationAt() added: neither gProcess nor this object is const
    // here.
    return const_cast<LogoInfo*>(corporationAt(index) ? &corporationAt(index)->logo : nullptr);
}

const char* CorporateWars::getPlayerRole() const {
    // The role that came with the profile goes first, and the base's corporation info answers only
    // if it is empty. Without a base the result is an empty text, not null.
    if (!mPlayerRole.empty() || !mStarBase) return mPlayerRole.c_str();
    return mStarBase->getCorporationInfo().getPlayerPosition();
}

uint32_t CorporateWars::getMembersCount() const {
    // Without this test an empty player id could match a corporation whose entry came without an
    // id, and its member count would be returned.
    if (mPlayerCorporationId.empty()) return 0;
    for (uint32_t i = 0; i < mCorporations.size(); ++i)
        if (mCorporations[i].id == mPlayerCorporationId) return mCorporations[i].membersCount;
    return 0;
}

int32_t CorporateWars::chestCount(int32_t index) const {
    // Two limits apply: BASE_COUNT is fixed, while rewardsCount() is what the last answer
    // delivered. With 6 rewards, index 7 passes this test and is stopped by the next one.
    if (index < 0 || index >= BASE_COUNT) {
        ZEV_ASSERT(index < BASE_COUNT && index >= 0);
        return 0;
    }
    if (index >= rewardsCount()) {
        __zev_assert(__FILE__, __LINE__, "index < mNumElems");
        return 0;
    }
    return mRewards[static_cast<uint32_t>(index)].chestCount;
}

int32_t CorporateWars::chestType(int32_t index) const {
    if (index < 0 || index >= BASE_COUNT) {
        ZEV_ASSERT(index < BASE_COUNT && index >= 0);
        return 0;
    }
    if (index >= rewardsCount()) {
        __zev_assert(__FILE__, __LINE__, "index < mNumElems");
        return 0;
    }
    return mRewards[static_cast<uint32_t>(index)].chestType;
}

int32_t CorporateWars::getCantJoinTimer() const {
    if (mCanJoinWar) return 0;
    // Widened to 64 bits before the subtraction, so a moment already passed gives a negative
    // number: a join time of 1000 at server time 1060 answers -60.
    return static_cast<int32_t>(static_cast<int64_t>(mCantJoinTime) - GSProtocol::getServerTimeCurrent());
}

void CorporateWars::setSelectedBase(int32_t index) {
    // An index out of range leaves the earlier selection in place, so -1 can't be used to clear
    // it.
    if (index >= 0 && index < BASE_COUNT) mSelectedBase = index;
}

void CorporateWars::requestStartWar() {
    // A handle still set means that the earlier request is unanswered. onEvent() clears it
    // whatever the outcome, and only then can the next request go out.
    if (mStartWarHandle) return;
    mStartWarHandle =
        GSProtocol::makeRequest("proto_gs_api/corporation_war_v2/start_war", KeyValues(), GSProtocol::getDefaultQueue());
    if (mStartWarHandle) return;
    ZEV_ASSERT(mStartWarHandle != 0);
    ZEV_LOG_INFO("requestStartWar():error in request \"/proto_gs_api/corporation_war_v2/start_war\".\n");
}

void CorporateWars::requestWarStatus() {
    // The id tested here comes from load() or setPlayerCorporationId(), so one of them has to run
    // before the first status request.
    if (mStatusHandle || mPlayerCorporationId.empty()) return;
    mStatusHandle =
        GSProtocol::makeRequest("proto_gs_api/corporation_war_v2/war_state", KeyValues(), GSProtocol::getDefaultQueue());
    if (mStatusHandle) return;
    ZEV_ASSERT(mStatusHandle != 0);
    ZEV_LOG_INFO("requestWarStatus():error in request \"/proto_gs_api/corporation_war_v2/war_state\".\n");
}

void CorporateWars::requestWarRating(const char* corporationId) {
    if (mRatingHandle) return;
    KeyValues args;
    addKeyValue(args, "corporation_id", corporationId ? corporationId : "");
    mRatingHandle = GSProtocol::makeRequest("proto_gs_api/corporation_war_v2/war_rating", args,
                                            GSProtocol::getDefaultQueue());
    if (mRatingHandle) return;
    ZEV_ASSERT(mRatingHandle != 0);
    ZEV_LOG_INFO("requestWarRating():error in request \"/proto_gs_api/corporation_war_v2/war_rating\".\n");
}

void CorporateWars::setPlayerCorporationId(const char* corporationId) {
    // Null becomes an empty id, the state in which requestWarStatus() sends nothing and
    // getMembersCount() answers 0.
    ratings::copyText(mPlayerCorporationId, std::string(corporationId ? corporationId : ""));
}

void CorporateWars::onEvent(unsigned char event, void* data) {
    if (event != EVENT_GS_REQUEST_FINISHED || !data) return;
    const auto& response = *static_cast<const GSProtocol::Response*>(data);
    // Idle handles are null, so a response without a request would match the first idle one and
    // pass for its answer.
    if (!response.request) return;
    if (response.request == mStartWarHandle) {
        // Only the handle is released here; mWarStatus changes with the next war_state answer.
        mStartWarHandle = nullptr;
    } else if (response.request == mStatusHandle) {
        // Cleared before the answer is handled, so a script told of the new state can ask for the
        // next one from its callback.
        mStatusHandle = nullptr;
        if (response.status == GSProtocol::Response::sCompleted) onStateAnswer(response);
    } else if (response.request == mRatingHandle) {
        mRatingHandle = nullptr;
        // A failed rating request ends here without word to the scripts.
        if (response.status != GSProtocol::Response::sCompleted) return;
        if (GameAPIEventHandler* handler = scriptHandler()) handler->onWarRatingLoaded(plist::Elem(response.info));
    }
}

void CorporateWars::onStateAnswer(const GSProtocol::Response& response) {
    // An answer that doesn't parse leaves the war as it was; the scripts are told all the same.
    game_logic::corporation_war::CorporationWarState state;
    if (state.ParseFromArray(response.data, static_cast<int>(response.dataSize))) {
        mWarStatus = static_cast<int32_t>(state.status());
        mCorporations.clear();
        for (const auto& entry : state.corporations()) {
            Corporation* corporation = mCorporations.add();
            // An entry that gets no slot is skipped, and the rest of the answer is still read.
            if (!corporation) continue;
            ratings::copyText(corporation->name, entry.corporation_name());
            corporation->logo.load(entry.logo());
            corporation->totalDamage = entry.total_damage();
            // The id and the members count are optional in the message; when absent, the slot
            // keeps what add() gave it.
            if (entry.has_corporation_id()) ratings::copyText(corporation->id, entry.corporation_id());
            if (entry.has_members_count()) corporation->membersCount = entry.members_count();
        }
        mRewards.clear();
        for (const auto& entry : state.rewards())
            if (Reward* reward = mRewards.add()) *reward = {static_cast<int32_t>(entry.chest_type()), entry.chest_count()};
        // Results are taken only from an answer that says no war is active; during a war the list
        // keeps what the last such answer brought.
        if (state.status() == game_logic::corporation_war::NO_ACTIVE) {
            mLastWarResults.clear();
            for (const uint32_t result : state.last_war_results())
                if (uint32_t* slot = mLastWarResults.add()) *slot = result;
        }
        // The finish time is taken from every parsed answer, while the three values below change
        // only if the answer carries them.
        mFinishTime = state.finish_time();
        if (state.has_waiting_time()) mWaitingTime = state.waiting_time();
        if (state.has_can_join_war()) mCanJoinWar = state.can_join_war();
        if (state.has_cant_join_time()) mCantJoinTime = state.cant_join_time();
    }
    // An answer that comes before the game state is set up is stored all the same, but not
    // announced.
    if (!game_state::isInited()) return;
    if (GameAPIEventHandler* handler = scriptHandler()) handler->onCorpWarsLoaded();
}

bool CorporateWars::isQualificationFail() { return gProcess.qualificationFail; }
// Lowers the flag only; the failed corporation can still be read at index -1.
void CorporateWars::resetQualificationFail() { gProcess.qualificationFail = false; }

void CorporateWars::qualificationFail(plist::Elem info) {
    gProcess.qualificationFail = true;
    Corporation& record = gProcess.qualificationFailCorporation;
    ratings::copyText(record.name, std::string(info.getElem("corp_name").getString("")));
    // The "result" of the failed qualification is stored as damage, so totalDamage(-1) returns it.
    record.totalDamage = static_cast<uint32_t>(info.getElem("result").getInt(0));
    record.logo.bg = static_cast<uint32_t>(info.getElem("bg").getInt(0));
    record.logo.fg = static_cast<uint32_t>(info.getElem("fg").getInt(0));
    record.logo.shape = static_cast<uint32_t>(info.getElem("shape").getInt(0));
    ratings::copyText(record.logo.bgColor, std::string(info.getElem("bg_color").getString("")));
    ratings::copyText(record.logo.fgColor, std::string(info.getElem("fg_color").getString("")));
    ratings::copyText(record.logo.shapeColor, std::string(info.getElem("shape_color").getString("")));
}

bool CorporateWars::needTutorial() { return !gProcess.warTutorialDone; }

bool CorporateWars::needShowInHUD() {
    const bool show = gProcess.showWarInHUD;
    gProcess.showWarInHUD = false;
    return show;
}

void CorporateWars::showInHUD() { gProcess.showWarInHUD = true; }

// Replaces the whole record: the failed corporation goes with the flags, and the tutorial counts
// as done until the next load().
void CorporateWars::resetProcessValues() { gProcess = ProcessValues(); }

}  // namespace gameAPI
