#include "sources/gameAPI/logic/Ratings/PlayerRank.h"

#include "ZEVEngine/native/network/chat/chat.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/protocol/proto/ratings.pb.h"

bool PlayerRank::fillFromRating(const game_logic::ratings::PlayerRating* rating) {
    if (!rating) return false;
    mRank = static_cast<int32_t>(rating->grade()) / 10 - 1;
    mGold = rating->is_gold();
    mMedals = static_cast<int32_t>(rating->medals());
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
