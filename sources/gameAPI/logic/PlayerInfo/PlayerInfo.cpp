/*
 * Keeps one player's record, filled from a server message by load and read by the scripts. Changes
 * that go to the server take different paths: a country choice and the corporation reward are
 * queued as actions, while a new name is requested first and stored only when onEvent receives a
 * successful answer. The star base pointer decides what is allowed, and its own mode marks the
 * record whose name may be changed. leaveBase ends the record's ties to the event bus and ends the
 * life of its league and rank.
 */
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "ZEVEngine/native/tools/utf8.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/player_info.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/game_events.h"

namespace gameAPI {

namespace {

// 60 bytes plus the three dots make 63, exactly kMaxNameBytes.
constexpr uint32_t kCutNameBytes = 60;
constexpr int32_t kSetCountryCodeAction = 2;
constexpr int32_t kCorporationJoinRewardAction = 3;

bool isCountryCode(const char* code) { return code && std::strlen(code) == 2; }

// Caps instead of wrapping: 3000000000 becomes 2147483647 rather than a negative number.
int32_t clampedInt(uint32_t value) { return static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX)); }

bool storeCountryCode(SimpleString<3>& member, const char* code) {
    if (!isCountryCode(code)) {
        __zev_assert(__FILE__, __LINE__, "countryCode && strlen(countryCode) == 2");
        return false;
    }
    // The casts to unsigned char are needed because toupper is undefined for negative values,
    // which a plain char can hold.
    const char upper[3] = {static_cast<char>(std::toupper(static_cast<unsigned char>(code[0]))),
                           static_cast<char>(std::toupper(static_cast<unsigned char>(code[1]))), '\0'};
    member = upper;
    return true;
}

}  // namespace

// Runs leaveBase even if the base has already called it, so every step in there must bear being
// repeated.
PlayerInfo::~PlayerInfo() { leaveBase(); }

void PlayerInfo::leaveBase() {
    // Its handles answer gone from now on.
    endLife();
    mLeague.endLife();
    mPlayerRank.endLife();
    // A name request may still be waiting for its answer; the bus must not keep a pointer to a
    // record that is going away.
    event::unsubscribe(EVENT_PLAYER_NAME_RESULT, this);
    mDuelInfo.leaveBase();
}

bool PlayerInfo::canChangeOnServer() const { return mStarBase && mStarBase->getMode() == gameAPI::modeOwn; }

bool PlayerInfo::load(const game_logic::player_info::PlayerInfo& info) {
    const std::string& name = info.player_name();
    // Lengths are in bytes, not characters. A name of 70 bytes keeps a UTF-8 prefix of at most 60
    // and gains "...", so it still fits the member.
    if (name.size() > kMaxNameBytes) {
        const uint32_t kept = utf8PrefixLength(name.data(), static_cast<uint32_t>(name.size()), kCutNameBytes);
        mName = SimpleString<kMaxNameBytes + 1>((name.substr(0, kept) + "...").c_str());
        ZEV_LOG_WARNING("PlayerInfo: WARNING: playerName length( %d ) > %d !\n", static_cast<int>(name.size()),
                        static_cast<int>(kMaxNameBytes + 1));
    } else {
        mName = name.c_str();
    }
    mNameSelectionsLeft = info.count_name_selected();
    if (mName.empty()) mName = localization::getString("PLAYER_DEF_NAME", "Nomad");
    // An own name equal to the localized text of the name prompt counts as not yet chosen, so one
    // selection is granted whatever number the server sent.
    if (canChangeOnServer() &&
        std::strcmp(mName.c_str(), localization::getString("ENTER_YOUR_NAME_TEXTEDIT", "")) == 0)
        mNameSelectionsLeft = 1;
    mExperience = static_cast<int32_t>(info.exp());
    mRank = static_cast<int32_t>(info.rank());
    mTrophies = static_cast<int32_t>(info.trophies());
    mCrystals = static_cast<int32_t>(info.crystals());
    mAntimatter = static_cast<int32_t>(info.antimatter());
    mIsTutorial = info.is_tutorial();
    // Stops here on a bad entry, before unlocks, league and rating are touched; the fields above
    // have already been replaced.
    if (!loadResources(info)) return false;
    mUnlocks.load(&info);
    mLeague.load(&info);
    // Optional fields missing from the message keep their earlier values. A malformed country code
    // is refused by the setter but does not fail the load.
    if (info.has_detected_country_code()) setDetectedCountryCode(info.detected_country_code().c_str());
    if (info.has_selected_country_code()) setSelectedCountryCode(info.selected_country_code().c_str());
    mCorporationJoinCrystalsReceived = info.received_crystals_for_corporation_join();
    mCorporationJoinCrystals = clampedInt(info.crystals_for_corporation_join());
    if (info.has_force_unit_counter()) mForceUnitCounter = clampedInt(info.force_unit_counter());
    if (info.has_duel_info()) mDuelInfo.load(info.duel_info());
    if (canChangeOnServer()) chat::setUserDisplayName(mName.c_str());
    if (info.has_rating()) {
        mPlayerRank.load(&info.rating(), mLoggedInPlayer);
        // Read after the rank has been loaded, since the gold name follows from the current rank.
        mGoldName = mPlayerRank.isCurrentRankGold();
    }
    // Set last, so a first load that stops early leaves the record invalid.
    mLoaded = true;
    return true;
}

bool PlayerInfo::loadResources(const game_logic::player_info::PlayerInfo& info) {
    for (const auto& resource : info.resources()) {
        const resources::ResourceType type = resources::fromProto(resource.type());
        if (type < 0 || type >= resources::numResourceTypes) return false;
        // The amount serves as the capacity until the second loop finds an explicit one: 500
        // without a maximum gives a capacity of 500, with a maximum of 2000 it gives 2000. The
        // loops must therefore keep this order.
        mResources[type] = mCapacities[type] = clampedInt(resource.count());
    }
    for (const auto& capacity : info.resource_max_counts()) {
        // Rejected rather than capped, unlike the amounts above; the cast below would turn such a
        // value negative.
        if (capacity.max_count() > static_cast<uint32_t>(INT32_MAX)) {
            __zev_assert(__FILE__, __LINE__, "resourceCount >= 0");
            return false;
        }
        const resources::ResourceType type = resources::fromProto(capacity.type());
        if (type < 0 || type >= resources::numResourceTypes) return false;
        mCapacities[type] = static_cast<int32_t>(capacity.max_count());
    }
    return true;
}

const char* PlayerInfo::getCountryCode() const {
    return mSelectedCountryCode.empty() ? mDetectedCountryCode.c_str() : mSelectedCountryCode.c_str();
}

bool PlayerInfo::setDetectedCountryCode(const char* countryCode) {
    return storeCountryCode(mDetectedCountryCode, countryCode);
}

bool PlayerInfo::setSelectedCountryCode(const char* countryCode) {
    return storeCountryCode(mSelectedCountryCode, countryCode);
}

bool PlayerInfo::selectCountry(const char* countryCode) {
    // Checked before anything is sent, so a malformed code is neither stored nor queued and the
    // chat stays connected as it was.
    if (!setSelectedCountryCode(countryCode)) return false;
    const protocol::ActionParam param = protocol::ActionParam::makeString("country_code", countryCode);
    protocol::addMiscellaneousAction(kSetCountryCodeAction, &param, 1);
    client_services::reconnectChat();
    return true;
}

int32_t PlayerInfo::receiveCrystalsForCorporationJoin() {
    if (!mStarBase || mCorporationJoinCrystalsReceived) return 0;
    // Marked before the grant, so a second call returns 0 and cannot pay twice.
    mCorporationJoinCrystalsReceived = true;
    // Opened before the crystals are added and completed after the action is queued, so that both
    // belong to one payment operation.
    payments::Operation grant(*mStarBase, "corporation join reward");
    mStarBase->addCrystals(mCorporationJoinCrystals, "corporation join");
    const protocol::ActionParam param = protocol::ActionParam::makeInt("crystals", mCorporationJoinCrystals);
    protocol::addMiscellaneousAction(kCorporationJoinRewardAction, &param, 1);
    grant.complete();
    return mCorporationJoinCrystals;
}

int32_t PlayerInfo::getResource(resources::ResourceType type) const {
    if (type < 0 || type >= resources::numResourceTypes) {
        __zev_assert(__FILE__, __LINE__, "resourceType < numResourceTypes");
        return -1;
    }
    // Antimatter is kept in its own member, apart from the array; getCapacity has no such
    // exception and reads the array for every type.
    return type == resources::rtAntimatter ? mAntimatter : mResources[type];
}

int32_t PlayerInfo::getCapacity(resources::ResourceType type) const {
    if (type < 0 || type >= resources::numResourceTypes) {
        __zev_assert(__FILE__, __LINE__, "resourceType < numResourceTypes");
        return -1;
    }
    return mCapacities[type];
}

void PlayerInfo::setForceUnitCounter(int32_t v) {
    ZEV_ASSERT(v >= 0);
    if (!canChangeOnServer())
        __zev_assert(__FILE__, __LINE__, "mStarBase && mStarBase->getMode() == gameAPI::modeOwn");
    mForceUnitCounter = v;
}

bool PlayerInfo::setPlayerName(const char* name, bool setToZero) {
    // Remembered until the answer arrives, where onEvent uses it to decide how many selections
    // remain.
    mSetNameToZero = setToZero;
    const bool can = canChangeOnServer();
    if (!can || !name || !*name) {
        __zev_assert(__FILE__, __LINE__, "can && playerName && *playerName");
        return false;
    }
    // Subscribed before the request goes out, so that an answer cannot come before the record
    // listens. A request that was not sent takes the subscription back.
    event::subscribe(EVENT_PLAYER_NAME_RESULT, this);
    if (profile::requestToSetupPlayerName(name, setToZero)) return true;
    event::unsubscribe(EVENT_PLAYER_NAME_RESULT, this);
    return false;
}

void PlayerInfo::onEvent(unsigned char event, void* data) {
    if (event != EVENT_PLAYER_NAME_RESULT) return;
    // One answer per request: the subscription ends here whether the name was accepted or not.
    event::unsubscribe(EVENT_PLAYER_NAME_RESULT, this);
    if (!data) return;
    const auto* result = static_cast<const profile::PlayerNameResult*>(data);
    if (result->result == 0) {
        const char* name = result->name ? result->name : "";
        ZEV_ASSERT(mStarBase && mStarBase->getMode() == gameAPI::modeOwn);
        mName = SimpleString<kMaxNameBytes + 1>(
            name, utf8PrefixLength(name, static_cast<uint32_t>(std::strlen(name)), kMaxNameBytes));
        // With 3 selections left, an accepted name leaves 2, or 0 when setToZero was asked for. A
        // count of 0 stays 0 and does not go negative.
        if (mNameSelectionsLeft > 0) mNameSelectionsLeft = mSetNameToZero ? 0 : mNameSelectionsLeft - 1;
        mSetNameToZero = false;
        chat::setUserDisplayName(mName.c_str());
    }
    // Called for refusals too, with the result code, and after the name is stored, so a script
    // that reads the record sees the new name.
    callLuaProc("GUICallbackCenter", "onPlayerNameSetup", static_cast<int>(result->result));
}

}  // namespace gameAPI
