#pragma once

#include <cstdint>

#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"
#include "sources/gameAPI/logic/Ratings/RatingRecords.h"

// The rating service: the public profile of a player and the global, country and corporation rankings, each
// asked for at most once at a time and kept until the next answer; the dictionaries built for the scripts double
// as the cache of the three rankings. Also names the military ranks. Main thread only.
namespace ratings {

constexpr int32_t kRanksCount = 20;

// Started and stopped by the game session's profile module.
void init();
void shutdown();

// Each answers false, sending nothing, while a request of its kind is pending or when the request can't be made.
// An empty player id asks for the own profile (its answer also reloads the own base's rank); none sends no id.
bool getPlayerProfile(const char* playerId);
// These answer from the built dictionary (telling the scripts at once) before anything else.
bool getCorporationsRating();
bool getGlobalRating();
bool getCountryRating(const char* playerId);

// Build the dictionary of a model anew; the handle stays valid until the next build or clear.
const ScriptElem& playerProfileData();
const ScriptElem& corporationRatingData();
const ScriptElem& globalRatingData();
const ScriptElem& countryRatingData();

// Empties the three rankings and releases every dictionary; the profile's values stay.
void clear();
// Marks the rating introduction as seen on the loaded own base; nothing without a base.
void tutorShown();

// Ranks 0..19; a rank above them asserts and names rank 19, a negative one asserts and answers "".
const char* getRankName(int32_t rank);
// kRanksCount with an assertion for a name outside the table.
int32_t getRankByName(const char* name);

// Cancels every pending request (each logs its unfinished answer); the scripts are not told.
void cancelRequests();
void onEvent(unsigned char event, void* data);

const PlayerProfile& getPlayerProfileModel();
const PlayersRating& getGlobalRatingModel();
const PlayersRating& getCountryRatingModel();
const CorporationsRating& getCorporationsRatingModel();

namespace testing {
// Back to the state at program start, without touching requests or subscriptions.
void reset();
}  // namespace testing

}  // namespace ratings
