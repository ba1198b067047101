/*
 * Fills a player's rank record from a rating message, adds the introduction flags from the current
 * unlocks, and writes the rank part into a dictionary.
 */
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/protocol/proto/ratings.pb.h"

void PlayerRank::loadRating(const game_logic::ratings::PlayerRating& rating) {
    // Grades count in tens from 10, ranks from 0: grade 10 gives 0, 35 gives 2 and 200 gives 19,
    // GeneralOfGalaxy. The cast to signed comes before the subtraction, so a grade below 10 gives
    // -1.
    mRank = static_cast<int32_t>(rating.grade()) / 10 - 1;
    mGold = rating.is_gold();
    mMedals = static_cast<int32_t>(rating.medals());
}

bool PlayerRank::fillFromRating(const game_logic::ratings::PlayerRating* rating) {
    if (!rating) return false;
    loadRating(*rating);
    const int32_t state = getCurrentUnlocks().getState(Unlocks::RATING);
    mTutor = state == Unlocks::TUTORIAL;
    mTutorComplete = state == Unlocks::OPENED;
    return true;
}

bool PlayerRank::load(const game_logic::ratings::PlayerRating* rating, bool loggedInPlayer) {
    if (!rating) return false;
    fillFromRating(rating);
    // Only the logged-in player's own rating decides the chat's gold name.
    if (loggedInPlayer) chat::setCustomInfoValue("goldName", mGold ? "true" : "");
    return true;
}

void PlayerRank::save(plist::Elem dict) const {
    dict.addInt("currentRank", mRank);
    dict.addBool("isGold", mGold);
    dict.addInt("medals", mMedals);
}
