/*
 * Tracks the player's revenge: whether it runs, when it ends, the result reached and the trophies
 * each result brings. That state sits in one file-wide record shared by all Revenge objects, while
 * the attacking player's details and the match logs belong to the object that loaded them. load
 * fills both from the profile and the configuration; afterwards the result, the bonus time and an
 * abort change the shared record directly.
 */
#include "sources/gameAPI/logic/Revenge/Revenge.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace gameAPI {
namespace {

constexpr size_t kMaxText = 63;

// One revenge at a time, seen by every star base.
struct KeptRevenge {
    bool active = false;
    bool tutorial = false;
    int64_t finishTime = 0;
    uint32_t duration = 1;
    uint32_t bonus = 0;
    // Trophies for results 1, 2 and 3 in that order, used until a profile brings others; result 0
    // has no entry.
    uint32_t trophies[Revenge::kMaxResult] = {5, 10, 30};
    uint32_t currentResult = 0;
    std::string currentMatchLogId;
};

KeptRevenge gKept;

// A duration key of the revenge document; the kept value stays when the key is missing.
void readDuration(const char* key, const char* def, uint32_t& value) {
    const plist::Elem entry = config_reader::document(ctRevenge).getElem(key);
    if (!entry.isValid()) {
        ZEV_LOG_ERROR("can't get 'config:Attack:%s'!\n", key);
        return;
    }
    value = static_cast<uint32_t>(game_tools::parseTimeStr(entry.getString(def)));
}

}  // namespace

Revenge::Revenge(StarBase* starBase) : mStarBase(starBase) { ZEV_ASSERT(mStarBase); }

// All checks come before the first write, so a refused load changes neither the object nor the
// shared record. The current match log id isn't part of the profile data read here and survives a
// load.
bool Revenge::load(const game_logic::profile_data::ProfileData& info) {
    if (!mStarBase) {
        ZEV_LOG_ERROR("load failed, mStarBase = null or ProfileData isn't contain Revenge!\n");
        return false;
    }
    if (!info.has_revenge()) {
        ZEV_LOG_INFO("can't load: ProfileData isn't contain Revenge!\n");
        return false;
    }
    const int32_t state = getCurrentUnlocks().getState(Unlocks::REVENGE);
    // Relies on the order of the unlock states: LOCKED and everything below it refuse the load.
    if (state <= Unlocks::LOCKED) {
        ZEV_LOG_INFO("Revenge loked, skip revenge loading.\n");
        return false;
    }
    const auto& revenge = info.revenge();
    mLoaded = true;
    gKept.active = revenge.active();
    gKept.tutorial = state == Unlocks::TUTORIAL;
    gKept.finishTime = revenge.finish_time();
    readDuration("revenge_duration", "1s", gKept.duration);
    readDuration("revenge_duration_bonus", "0s", gKept.bonus);
    // Bounded by both sizes: extra values from the server are ignored, and with fewer the
    // remaining places keep their earlier trophies.
    for (int32_t i = 0; i < kMaxResult && i < revenge.available_trophies_size(); ++i)
        gKept.trophies[i] = revenge.available_trophies(i);
    gKept.currentResult = revenge.current_result();
    mAttackPlayerName = revenge.attack_player_name().substr(0, kMaxText);
    if (revenge.has_attack_player_rating_info() &&
        !mAttackPlayerRating.fillFromRating(&revenge.attack_player_rating_info()))
        ZEV_LOG_ERROR("Can't load attack_player_rating_info!\n");
    mAttackPlayerLevel = revenge.attack_player_level();
    if (revenge.has_best_match()) {
        mBestMatchLog = std::make_unique<MatchLog>();
        mBestMatchLog->load(revenge.best_match());
    }
    if (revenge.has_has_been_attacked_match()) {
        mHasBeenAttackedMatchLog = std::make_unique<MatchLog>();
        mHasBeenAttackedMatchLog->load(revenge.has_been_attacked_match());
        // The count of new logs is taken only together with the match in which the player was
        // attacked.
        mNumNewLogs = revenge.num_new_logs();
    }
    return true;
}

bool Revenge::isActive() { return gKept.active; }
bool Revenge::isTutorial() { return gKept.tutorial; }
int64_t Revenge::getFinishTime() { return gKept.finishTime; }
uint32_t Revenge::getDurationTime() { return gKept.duration; }
uint32_t Revenge::getCurrentResult() { return gKept.currentResult; }
const std::string& Revenge::getCurrentMatchLogID() { return gKept.currentMatchLogId; }

// Results count from 1 and the array from 0, so result 1 reads trophies[0], 5 by default. Result 0
// is a normal case worth nothing; values outside the range are logged and give 0 too.
uint32_t Revenge::getAvaibleTrophies(int32_t result) {
    if (result == 0) return 0;
    if (result < 0 || result > kMaxResult) {
        ZEV_LOG_ERROR("wrong value = %d, det to 0\n", result);
        return 0;
    }
    return gKept.trophies[result - 1];
}

void Revenge::updateCurrentResult(int32_t result) {
    if (result < 0 || result > kMaxResult) {
        ZEV_LOG_ERROR("wrong value = %d\n", result);
        return;
    }
    gKept.currentResult = static_cast<uint32_t>(result);
}

// Extends the revenge only when less than one bonus is left, and answers the time added. With a
// bonus of 300 and 100 left, the end moves by 300 and 400 remain; with 300 left nothing changes
// and the answer is 0.
uint32_t Revenge::addBonusTime() {
    const int64_t now = game_tools::getServerTime();
    const int64_t remaining = gKept.finishTime - now;
    if (remaining >= static_cast<int64_t>(gKept.bonus)) return 0;
    // A revenge already past its end is extended from now, otherwise part of the bonus would fall
    // into the past.
    gKept.finishTime = (remaining < 0 ? now : gKept.finishTime) + gKept.bonus;
    return gKept.bonus;
}

void Revenge::abortRevenge() {
    gKept.active = false;
    gKept.tutorial = false;
    gKept.finishTime = 0;
    // The match log id is kept when a result was reached, and so is the result itself; only an
    // abort at result 0 forgets the id.
    if (gKept.currentResult == 0) gKept.currentMatchLogId.clear();
    ZEV_LOG_INFO("Revenge has been aborted!\n");
}

void Revenge::saveCurrentMatchLogID(const char* id) {
    const bool given = id && *id != '\0';
    // Null or empty text asserts and, if the program goes on, clears the kept id.
    if (!given) __zev_assert(__FILE__, __LINE__, "id && *id != '\\0'");
    gKept.currentMatchLogId = std::string(given ? id : "").substr(0, kMaxText);
}

// Puts the shared record back to its defaults for every Revenge object at once; what the objects
// hold themselves stays.
void Revenge::resetKept() { gKept = KeptRevenge(); }

}  // namespace gameAPI
