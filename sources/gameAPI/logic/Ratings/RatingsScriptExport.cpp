/*
 * Hands the rating service to the scripts by listing "ratings_*" names against C++ functions in
 * one table. Requests, rank lookups and clearing go straight to the service, while the four
 * dictionary getters pass through local wrappers first. A script asks for data with a get function
 * and reads the result through the matching data function, which rebuilds the dictionary at each
 * call.
 */
#include "sources/gameAPI/logic/Ratings/RatingsScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/Ratings/Ratings.h"

namespace {

// The service returns a reference to a handle it keeps; these wrappers return the handle by value.
ScriptElem playerProfileData() { return ratings::playerProfileData(); }
ScriptElem corporationRatingData() { return ratings::corporationRatingData(); }
ScriptElem globalRatingData() { return ratings::globalRatingData(); }
ScriptElem countryRatingData() { return ratings::countryRatingData(); }

}  // namespace

namespace ratings_export {

void registerAll() {
    luaExportFunctions({
        {"ratings_getPlayerProfile", luaFunction<&ratings::getPlayerProfile>},
        {"ratings_getCorporationsRating", luaFunction<&ratings::getCorporationsRating>},
        {"ratings_getGlobalRating", luaFunction<&ratings::getGlobalRating>},
        {"ratings_getCountryRating", luaFunction<&ratings::getCountryRating>},
        {"ratings_playerProfileData", luaFunction<&playerProfileData>},
        {"ratings_corporationRatingData", luaFunction<&corporationRatingData>},
        {"ratings_globalRatingData", luaFunction<&globalRatingData>},
        {"ratings_countryRatingData", luaFunction<&countryRatingData>},
        {"ratings_clear", luaFunction<&ratings::clear>},
        {"ratings_tutorShown", luaFunction<&ratings::tutorShown>},
        {"ratings_getRankName", luaFunction<&ratings::getRankName>},
        {"ratings_getRankByName", luaFunction<&ratings::getRankByName>},
    });
}

}  // namespace ratings_export
