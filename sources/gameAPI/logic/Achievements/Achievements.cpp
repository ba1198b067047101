/*
 * Holds the achievements of one star base and pays their rewards. load fills mInfos from the
 * profile, infoAt guards access by index, and the static getInfo_ calls read targets and rewards
 * from the configuration by name and star. A claim raises the star count, grants crystals and
 * experience through the star base and then adds the action for the server. Claimed achievements
 * are mirrored to Game Center straight from load or, while its list is still loading, from
 * onEvent.
 */
#include "sources/gameAPI/logic/Achievements/Achievements.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/game_center.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/record_field.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {

namespace {

constexpr int32_t kClaimRewardAction = 50;
constexpr double kReportedPercent = 100.0;
// An achievement that Game Center already holds at 90 or more is left alone, so repeated loads do
// not report it again.
constexpr double kReportBelowPercent = 90.0;

// The platform identifier of each achievement that Game Center mirrors, sorted by key.
struct GameCenterAchievement {
    const char* key;
    const char* identifier;
};
// New rows must keep the strcmp order of the keys, because gameCenterIdentifier uses a binary
// search and could miss rows in an unsorted table.
constexpr GameCenterAchievement kGameCenterAchievements[] = {
    {"destroy_dron_pods", "zev.achievement.01"},     {"destroy_hq", "zev.achievement.02"},
    {"destroy_multirockets", "zev.achievement.03"},  {"destroy_walls", "zev.achievement.04"},
    {"earn_trophies", "zev.achievement.05"},         {"garbage_remove", "zev.achievement.06"},
    {"grab_energy", "zev.achievement.07"},           {"grab_titan", "zev.achievement.08"},
    {"league_level", "zev.achievement.09"},          {"unit_open", "zev.achievement.10"},
    {"upgrade_corp_hq", "zev.achievement.11"},       {"upgrade_hq", "zev.achievement.12"},
    {"upgrade_titan_storage", "zev.achievement.13"}, {"win_battles", "zev.achievement.14"},
    {"win_defense", "zev.achievement.15"},
};

const char* gameCenterIdentifier(const char* key) {
    const auto* end = std::end(kGameCenterAchievements);
    const auto* found = std::lower_bound(std::begin(kGameCenterAchievements), end, key,
                                         [](const GameCenterAchievement& row, const char* name) {
                                             return std::strcmp(row.key, name) < 0;
                                         });
    // The search answers the first key not below the wanted one, which may be another key or the
    // end, so equality is tested as well.
    return found != end && std::strcmp(found->key, key) == 0 ? found->identifier : nullptr;
}

// Stars count from 0 here: with one star claimed, entry 1 describes the second star, the next to
// win.
int32_t starValue(const char* name, int32_t star, const char* key) {
    plist::Elem info = Achievements::getStarInfo(name, star);
    if (!info.isValid()) return 0;
    plist::Elem attr = info.getElem(key);
    ZEV_ASSERT(attr.isValid());
    return attr.getInt(0);
}

}  // namespace

Achievements::Achievements(StarBase* starBase) : mStarBase(starBase) { ZEV_ASSERT(mStarBase); }

Achievements::~Achievements() { leaveBase(); }

// The destructor calls this too, so that the event bus keeps no pointer to a destroyed listener.
void Achievements::leaveBase() { event::unsubscribe(EVENT_GAME_CENTER_ACHIEVEMENTS_LOADED, this); }

bool Achievements::load(const game_logic::profile_data::ProfileData& info) {
    // A repeated load starts from an empty list instead of adding duplicates.
    mInfos.clear();
    plist::Elem rules(config::get(ctAchievements));
    for (const auto& achievement : info.achievements()) {
        if (!rules.getElem(achievement.name().c_str()).isValid()) continue;
        Info& record = mInfos.emplace_back();
        record.name.append(achievement.name().substr(0, record.name.capacity()).c_str());
        // Limited first, so that a huge unsigned count cannot turn negative and pass the kMaxStars
        // test.
        record.stars = static_cast<int32_t>(std::min<uint32_t>(achievement.stars(), INT32_MAX));
        record.progress = achievement.progress();
    }
    if (game_center::areAchievementsLoaded()) {
        // The event may already have passed, so a loaded list is used at once. Otherwise the flag
        // keeps a second load from subscribing again.
        syncGameCenter();
    } else if (!mWaitingForGameCenter) {
        event::subscribe(EVENT_GAME_CENTER_ACHIEVEMENTS_LOADED, this);
        mWaitingForGameCenter = true;
    }
    return true;
}

const Achievements::Info* Achievements::infoAt(int32_t index) const {
    if (index < 0 || index >= getNum()) {
        __zev_assert(__FILE__, __LINE__, "index < mNumInfos");
        return nullptr;
    }
    return &mInfos[static_cast<size_t>(index)];
}

const char* Achievements::getName(int32_t index) const {
    return record_field::textOr(infoAt(index), &Info::name);
}

int32_t Achievements::getNumStars(int32_t index) const {
    return record_field::valueOr(infoAt(index), &Info::stars);
}

int64_t Achievements::getProgress(int32_t index) const {
    return record_field::valueOr(infoAt(index), &Info::progress);
}

int32_t Achievements::getCompletePercent(int32_t index) const {
    const Info* info = infoAt(index);
    if (!info) return 0;
    // Past the last star the rules have no target: 0.
    const int64_t target = getInfo_target(info->name.c_str(), info->stars);
    if (target <= 0) return 0;
    // Progress 30 of 40 gives 75, and 50 of 40 gives 125, cut to 100. The division rounds down, so
    // 199 of 200 stays at 99 and cannot be claimed early.
    return static_cast<int32_t>(std::clamp<int64_t>(info->progress * 100 / target, 0, 100));
}

bool Achievements::canClaimReward(int32_t index) const {
    // Only the player's own base can claim. The star limit is tested before the percentage, so the
    // rules are not asked for a star past the last one.
    const Info* info = infoAt(index);
    return info && mStarBase->getMode() == gameAPI::modeOwn && info->stars < kMaxStars &&
           getCompletePercent(index) >= 100;
}

bool Achievements::claimReward(int32_t index) {
    // This also checks the index, which makes the direct access to mInfos below valid.
    const bool canClaim = canClaimReward(index);
    if (!canClaim) {
        ZEV_ASSERT(canClaim);
        return false;
    }
    Info& info = mInfos[static_cast<size_t>(index)];
    // The rewards belong to the star being claimed, so its number is kept before the count goes
    // up.
    const int32_t star = info.stars;
    // The star counts before the grants tell the scripts, which may claim again or end the base: what was
    // granted then went with it, and the server, asked nothing, still holds the star.
    ++info.stars;
    // A copy, because the scripts that hear of the grants may end the base and with it the record;
    // info must not be used from here on.
    const std::string name = info.name.c_str();
    payments::Operation payment(*mStarBase, "achievement reward claim");
    // The server action comes last and the payment is completed right after it, so a base that
    // ends during the grants leaves both undone.
    mStarBase->runWhileStands(
        [this, &name, star] { mStarBase->addCrystals(getInfo_crystals(name.c_str(), star), "achievement complete"); },
        [this, &name, star] { mStarBase->addExp(getInfo_exp(name.c_str(), star)); },
        [&name, &payment] {
            const auto key = protocol::ActionParam::makeString("achievement_key", name.c_str());
            protocol::addStarBaseAction(kClaimRewardAction, &key, 1);
            payment.complete();
        });
    // True also when the base ended on the way: the claim itself was accepted.
    return true;
}

plist::Elem Achievements::getStarInfo(const char* name, int32_t star) {
    if (!name || !*name || star < 0) {
        __zev_assert(__FILE__, __LINE__, "name && *name && forStar >= 0");
        return plist::Elem();
    }
    // The rules hold the stars of an achievement in order, so the star number serves as the index.
    // An invalid element goes back to the caller, and starValue turns it into 0.
    plist::Elem attr = plist::Elem(config::get(ctAchievements)).getElem(name).getElemByIndex(star);
    ZEV_ASSERT(attr.isValid());
    return attr;
}

int32_t Achievements::getInfo_target(const char* name, int32_t star) { return starValue(name, star, "target"); }
int32_t Achievements::getInfo_exp(const char* name, int32_t star) { return starValue(name, star, "exp"); }
int32_t Achievements::getInfo_crystals(const char* name, int32_t star) { return starValue(name, star, "crystals"); }

void Achievements::onEvent(unsigned char event, void*) {
    if (event != EVENT_GAME_CENTER_ACHIEVEMENTS_LOADED) return;
    // One event is enough, so the subscription ends here; clearing the flag lets a later load wait
    // again.
    event::unsubscribe(EVENT_GAME_CENTER_ACHIEVEMENTS_LOADED, this);
    mWaitingForGameCenter = false;
    syncGameCenter();
}

void Achievements::syncGameCenter() const {
    // Both load and onEvent lead here, so the conditions are tested in this one place; another
    // player's base must not report to this player's account.
    if (!game_center::areAchievementsLoaded() || mStarBase->getMode() != gameAPI::modeOwn) return;
    for (const Info& info : mInfos) {
        // No identifier means no claimed star yet or a key that Game Center does not mirror; both
        // are skipped.
        const char* identifier = info.stars > 0 ? gameCenterIdentifier(info.name.c_str()) : nullptr;
        if (identifier && game_center::getAchievementProgress(identifier) < kReportBelowPercent)
            game_center::updateAchievementProgress(identifier, kReportedPercent);
    }
}

}  // namespace gameAPI
