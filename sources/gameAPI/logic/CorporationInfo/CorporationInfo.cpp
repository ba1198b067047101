/*
 * Holds the player's corporation for a star base: its identity, level and crystals, and the
 * bonuses that follow from the level. load() fills the record silently, while the setters for id,
 * level, exp and crystals also pass the change on; those for exp and crystals first require that
 * the base may be changed. Bonuses, war rewards and crystal packs are read from the config at each
 * call. Buying a pack takes its price from the base, adds to the corporation's crystals and then
 * records the action for the server.
 */
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/CorporateWars/CorporateWars.h"
#include "sources/gameAPI/logic/Quests/QuestList.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {

namespace {

constexpr int32_t kBuyCorporationCrystalsAction = 90;
constexpr float kPercent = 0.01f;

int32_t bonus(uint32_t level, const char* key) {
    using namespace config_reader;
    // The level is unsigned but the row is signed, so the cap keeps a huge level from turning into
    // a negative row.
    const int32_t row = static_cast<int32_t>(std::min<uint32_t>(level, INT32_MAX));
    return getInt(entryAt(document(ctCorporationBonuses), row), key, 0);
}

plist::Elem corporations() { return config_reader::document(ctCorporations); }

// Gives an invalid element if the whole table is missing; both callers then read their number with
// a default of 0. The text passed in is the one shown by the assert.
plist::Elem placeGroup(const char* place, const char* missingText) {
    const plist::Elem groups = corporations().getElem("war_group_place_group");
    if (!groups.isValid()) {
        __zev_assert(__FILE__, __LINE__, missingText);
        return {};
    }
    return groups.getElem(place);
}

plist::Elem pack(const char* name) {
    const plist::Elem packs = corporations().getElem("corp_crystals_pack");
    const plist::Elem packParams = config_reader::entry(packs, name ? name : "");
    ZEV_ASSERT(packParams.isValid());
    return packParams;
}

}  // namespace

bool CorporationInfo::load(const game_logic::profile_data::CorporationInfo& info) {
    // At most 127 bytes go into a string of size 128, and below 15 into one of 16, which leaves
    // room for a closing zero.
    mCorporationId = SimpleString<128>(info.corporation_id().c_str(),
                                       static_cast<uint32_t>(std::min<size_t>(info.corporation_id().size(), 127)));
    const std::string& name = info.name();
    // The name is also cut at the first zero byte, which a std::string may contain, so the stored
    // length matches the text that can be read.
    const size_t nameBytes = strnlen(name.data(), std::min<size_t>(name.size(), 127));
    mName = SimpleString<128>(name.c_str(), static_cast<uint32_t>(nameBytes));
    // Both levels start equal and at least 1. setLevel() writes mLevel alone, so the capacity
    // bonus follows a new level at once, while the coefficients go on using mBonusLevel.
    mLevel = mBonusLevel = std::max<uint32_t>(info.level(), 1);
    mTrophies = info.trophies();
    mPlayerPosition = SimpleString<16>(info.player_position().c_str(),
                                       static_cast<uint32_t>(std::min<size_t>(info.player_position().size(), 15)));
    mIsInWar = info.is_in_war();
    mWarPoints = static_cast<int32_t>(std::min<uint32_t>(info.war_points(), INT32_MAX));
    return true;
}

// A true answer also proves that mStarbase isn't null, and callers use it afterwards without
// another test. A refusal raises an assert, so this is no silent query.
bool CorporationInfo::canChange() const {
    if (mStarbase && mStarbase->canChange()) return true;
    __zev_assert(__FILE__, __LINE__, "mStarbase->canChange()");
    return false;
}

void CorporationInfo::tellCrystals() const {
    if (GameAPIEventHandler* listener = mStarbase ? mStarbase->getListener() : nullptr)
        listener->onCorporationCrystalsChanged(mCorporationCrystals);
}

void CorporationInfo::setId(const char* corporationId) {
    if (!corporationId) {
        ZEV_ASSERT(corporationId);
        return;
    }
    mCorporationId = SimpleString<128>(corporationId, static_cast<uint32_t>(strnlen(corporationId, 127)));
    // Only in the player's own base does the id go further, to the war record, which needs it for
    // status requests, and to the chat. In other modes just the field changes.
    if (mStarbase && mStarbase->getMode() == gameAPI::modeOwn) {
        mStarbase->getCorporateWars().setPlayerCorporationId(mCorporationId.c_str());
        chat::setCustomInfoValue("corpId", mCorporationId.c_str());
        // An empty id means no corporation, which must not count as joining one for the quests.
        if (!mCorporationId.empty()) mStarbase->getQuestList().onJoinCorporation();
    }
}

void CorporationInfo::setName(const char* name) {
    if (!name) {
        ZEV_ASSERT(name);
        return;
    }
    mName = SimpleString<128>(name, static_cast<uint32_t>(strnlen(name, 127)));
}

void CorporationInfo::setLevel(uint32_t level) {
    mLevel = std::max<uint32_t>(level, 1);
    if (!mStarbase) return;
    if (GameAPIEventHandler* listener = mStarbase->getListener()) listener->onCorporationLevelChanged();
    // getPlayerCapacityBonus() depends on mLevel, so this has to come after the new level is
    // stored.
    mStarbase->updateStarPortsCapacity();
}

void CorporationInfo::setPlayerPosition(const char* playerPosition) {
    if (!playerPosition) {
        ZEV_ASSERT(playerPosition);
        return;
    }
    mPlayerPosition = SimpleString<16>(playerPosition, static_cast<uint32_t>(strnlen(playerPosition, 15)));
}

void CorporationInfo::setExp(int32_t exp) {
    if (exp < 0) {
        ZEV_ASSERT(exp >= 0);
        return;
    }
    if (!canChange()) return;
    mExp = static_cast<uint32_t>(exp);
    if (GameAPIEventHandler* listener = mStarbase->getListener()) listener->onCorporationExpChanged();
}

void CorporationInfo::setCorporationCrystals(int32_t crystals) {
    if (crystals < 0) {
        ZEV_ASSERT(crystals >= 0);
        return;
    }
    if (!canChange()) return;
    mCorporationCrystals = crystals;
    tellCrystals();
}

void CorporationInfo::addCorporationCrystals(int32_t crystals) {
    if (crystals == 0) {
        ZEV_ASSERT(crystals != 0);
        return;
    }
    if (!canChange()) return;
    // Added in 64 bits, so the sum can't overflow. With a balance of 100, adding -150 gives -50
    // and the balance stays 100; a sum above INT32_MAX is stored as INT32_MAX. The listener is
    // told in each case, even if nothing changed.
    const int64_t balance = int64_t{mCorporationCrystals} + crystals;
    if (balance < 0)
        __zev_assert(__FILE__, __LINE__, "(mCorporationCrystals - crystals) >= 0");
    else
        mCorporationCrystals = static_cast<int32_t>(std::min<int64_t>(balance, INT32_MAX));
    tellCrystals();
}

float CorporationInfo::getTimeToNextRequestTroopsAvailable() const {
    const int64_t now = game_tools::getServerTime();
    // Zero once the time has passed, never negative: a next time of 1500 gives 60 at server time
    // 1440 and 0 at 1501.
    return mNextRequestTroopsTime < now ? 0.0f : static_cast<float>(mNextRequestTroopsTime - now);
}

void CorporationInfo::updateTimeToNextRequestTroopsFromString(const char* text) {
    // Text that doesn't start with a number gives 0, as null does, and a time of 0 lies in the
    // past, so no wait is left.
    mNextRequestTroopsTime = text ? std::strtoll(text, nullptr, 10) : 0;
}

double CorporationInfo::getBuildingsDefenseCoef() const {
    // A bonus of 15 gives 1.15. The lower limit keeps a negative config value from weakening the
    // buildings.
    return std::max(1.0f, 1.0f + static_cast<float>(bonus(mBonusLevel, "builds_defense")) * kPercent);
}

double CorporationInfo::getBuildingsAttackCoef() const { return 1.0 + bonus(mBonusLevel, "builds_attack") / 100.0; }

float CorporationInfo::getTitanMiningCoef() const {
    // The level is at least 1 after load() even for a player without a corporation, so this test
    // is needed to keep that row's bonus from them.
    return isInCorporation() ? 1.0f + static_cast<float>(bonus(mBonusLevel, "titan_mining")) * kPercent : 1.0f;
}

float CorporationInfo::getEnergyMiningCoef() const {
    // The key must match the config letter for letter: one that isn't found gives 0, and the bonus
    // vanishes without notice.
    return isInCorporation() ? 1.0f + static_cast<float>(bonus(mBonusLevel, "energy_mininig")) * kPercent : 1.0f;
}

int32_t CorporationInfo::getPlayerCapacityBonus() const {
    return isInCorporation() ? bonus(mLevel, "add_capacity") : 0;
}

bool CorporationInfo::canBuyCrystalsPack(const char* packName) const {
    // The order matters: canChange() ensures there is a base, and isPack() turns away null and
    // unknown names before getPackCost() would assert on them. buyCrystalsPack() relies on this
    // too when it makes a std::string of the name.
    if (!canChange() || !corporation_crystal_packs::isPack(packName)) return false;
    return mStarbase->getCrystals() >= corporation_crystal_packs::getPackCost(packName);
}

bool CorporationInfo::buyCrystalsPack(const char* packName) {
    if (!canBuyCrystalsPack(packName)) return false;
    const int32_t cost = corporation_crystal_packs::getPackCost(packName);
    const int32_t amount = corporation_crystal_packs::getPackAmount(packName);
    // Copied because the payment can run scripts, and the caller's text need not outlive them.
    const std::string name = packName;
    // A base that its scripts end on hearing of the crystals goes with them and the pack: the server was never
    // asked.
    payments::Operation payment(*mStarbase, "corporation crystals buy");
    bool paid = false;
    // The steps are payment, crystals, then the action for the server. A cost of 0 or less counts
    // as paid without touching the balance. `paid` keeps the result of the first step, so the
    // answer is true even if the later ones didn't run.
    mStarbase->runWhileStands(
        [&] { return paid = cost <= 0 || mStarbase->addCrystals(-cost, "buy_corporation_crystals"); },
        [this, amount] {
            // addCorporationCrystals() asserts on 0, so an empty amount is left out.
            if (amount != 0) addCorporationCrystals(amount);
        },
        [&name, &payment] {
            const protocol::ActionParam param = protocol::ActionParam::makeString("pack_name", name.c_str());
            protocol::addStarBaseAction(kBuyCorporationCrystalsAction, &param, 1);
            payment.complete();
        });
    return paid;
}

const char* CorporationInfo::getInfo_warRewardType() {
    return corporations().getElem("war_reward_type").getString("crystals");
}

int32_t CorporationInfo::getInfo_warGroupReward(int32_t groupIndex, const char* place) {
    if (!place || !*place) {
        __zev_assert(__FILE__, __LINE__, "forPlace && *forPlace");
        return 0;
    }
    // Any type other than "antimatter" is paid from the ordinary reward table.
    const bool antimatter = std::strcmp(getInfo_warRewardType(), "antimatter") == 0;
    const plist::Elem rewards = corporations().getElem(antimatter ? "war_group_antimatter_reward" : "war_group_reward");
    if (!rewards.isValid()) __zev_assert(__FILE__, __LINE__, "rewardsAttr.isValid()");
    if (groupIndex < 0 || groupIndex >= rewards.getNumElems())
        __zev_assert(__FILE__, __LINE__, "warGroupIndex >= 0 && warGroupIndex < rewardsAttr.getNumElems()");
    const int64_t base = rewards.getElemByIndex(groupIndex).getInt(0);
    if (base <= 0) __zev_assert(__FILE__, __LINE__, "baseReward > 0");
    const int64_t percent = placeGroup(place, "rewardPercentsAttr.isValid()").getElem("reward_percent").getInt(0);
    if (percent < 0) return 0;
    // Multiplied in 64 bits before dividing, and the fraction is dropped: 30 percent of 255 is 76.
    return static_cast<int32_t>(std::clamp<int64_t>(base * percent / 100, INT32_MIN, INT32_MAX));
}

int32_t CorporationInfo::getInfo_warGroupSize(const char* place) {
    if (!place || !*place) {
        __zev_assert(__FILE__, __LINE__, "forPlace && *forPlace");
        return 0;
    }
    return placeGroup(place, "groupAttr.isValid()").getElem("size").getInt(0);
}

namespace corporation_crystal_packs {

namespace {
plist::Elem packs() { return corporations().getElem("corp_crystals_pack"); }
}  // namespace

// A missing table counts as no packs, so the loop in isPack() doesn't run and every name is
// refused.
int32_t getPacksCount() { return packs().isValid() ? packs().getNumElems() : 0; }

const char* getPackName(int32_t index) {
    const plist::Elem elem = packs().getElemByIndex(index);
    if (!elem.isValid()) {
        ZEV_ASSERT(elem.isValid());
        return "";
    }
    return elem.getName();
}

int32_t getPackCost(const char* name) { return pack(name).getElem("crystals_cost").getInt(0); }
int32_t getPackAmount(const char* name) { return pack(name).getElem("corp_crystals").getInt(0); }
int32_t getPackFreeAmount(const char* name) { return pack(name).getElem("corp_crystals_free").getInt(0); }

// Compares the names directly instead of calling pack(), whose assert would fire for a name that
// is only being tested.
bool isPack(const char* name) {
    if (!name) return false;
    for (int32_t i = 0; i < getPacksCount(); ++i)
        if (std::strcmp(packs().getElemByIndex(i).getName(), name) == 0) return true;
    return false;
}

}  // namespace corporation_crystal_packs

}  // namespace gameAPI
