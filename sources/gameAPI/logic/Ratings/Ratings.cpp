/*
 * Asks the server for a player's profile and three rating tables, keeps the answers as models and
 * lends them to the scripts as dictionaries. A request stores its handle in its Kind; onEvent
 * matches the finished response to that handle, onAnswer loads the model, and the star base's
 * listener is told. The scripts then fetch the data, which builds the dictionary. For a table,
 * that dictionary also marks it as cached, so later requests are answered at once until clear().
 * Call init() before the first request, or its answer goes unheard.
 */
#include "sources/gameAPI/logic/Ratings/Ratings.h"

#include <cstring>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/names.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/ratings.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace ratings {
namespace {

// The index is the PlayerRank::Rank value, so both lists must keep the same order: index 10 is
// "captain", as Captain is 10. The texts are also the keys getRankByName compares with, so a
// changed spelling no longer matches its callers.
constexpr const char* kRankNames[kRanksCount] = {
    "private",          "private_first_class", "corporal",          "sergeant",          "master_sergeant",
    "first_sergeant",   "sergeant_major",      "warent_officer",    "second_lieutenant", "first_lieutenant",
    "captain",          "major",               "lieutenant_colonel", "colonel",          "brigadier_general",
    "major_general",    "lieutenant_general",  "general",           "army_general",      "general_of_the_galaxy",
};

PlayersRating gGlobalRating;
PlayersRating gCountryRating;
CorporationsRating gCorporationsRating;
PlayerProfile gPlayerProfile;
LentDocument gProfileData;
// Whether the latest profile request was for the logged-in player; if so, its answer also
// refreshes the base's own rank.
bool gOwnProfileRequested = false;

GSRequest* gProfileRequestHandle = nullptr;
GSRequest* gCorporationsRatingHandle = nullptr;
GSRequest* gGlobalRatingHandle = nullptr;
GSRequest* gCountryRatingHandle = nullptr;

using Notify = void (GameAPIEventHandler::*)();

// One kind of request: its handle, path, texts and notification.
struct Kind {
    // A reference to the global handle, so a change through the Kind and a direct read, as in
    // getPlayerProfile, see the same value. Null means no request is pending.
    GSRequest*& handle;
    const char* path;
    const char* handleName;
    const char* failure;
    const char* assertion;
    Notify notify;
};

Kind gProfileKind{gProfileRequestHandle, "/proto_gs_api/ratings_v2/player_profile", "gProfileRequestHandle",
                  "requestPlayerProfile(): error.\n", "gProfileRequestHandle != 0",
                  &GameAPIEventHandler::onPlayerProfileResponse};
Kind gCorporationsKind{gCorporationsRatingHandle, "/proto_gs_api/ratings_v2/corporations_ratings",
                       "gCorporationsRatingHandle", "requestCorporationsRating(): error.\n",
                       "gCorporationsRatingHandle != 0", &GameAPIEventHandler::onCorporationsRatingResponse};
Kind gGlobalKind{gGlobalRatingHandle, "/proto_gs_api/ratings_v2/global_ratings", "gGlobalRatingHandle",
                 "requestGlobalRating(): error.\n", "gGlobalRatingHandle != 0",
                 &GameAPIEventHandler::onGlobalRatingResponse};
Kind gCountryKind{gCountryRatingHandle, "/proto_gs_api/ratings_v2/country_ratings", "gCountryRatingHandle",
                  "requestCountryRating(): error.\n", "gCountryRatingHandle != 0",
                  &GameAPIEventHandler::onCountryRatingResponse};
Kind* const kKinds[] = {&gProfileKind, &gCorporationsKind, &gGlobalKind, &gCountryKind};

void tell(Notify notify) {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (GameAPIEventHandler* handler = base ? base->getListener() : nullptr) (handler->*notify)();
}

// Sends the kind's request after the pending user actions; false when it can't be made.
bool send(Kind& kind, const char* playerId) {
    KeyValues args;
    // A null id leaves the argument out, while an empty one is still sent.
    if (playerId) addKeyValue(args, "player_id", playerId);
    kind.handle = gameAPI::protocol::makeRequest(kind.path, args, gameAPI::profile::getGameAPIQueue());
    if (kind.handle) return true;
    __zev_assert(__FILE__, __LINE__, kind.assertion);
    ZEV_LOG_ERROR("%s", kind.failure);
    return false;
}

template <class Table>
bool requestTable(Kind& kind, const Table& table, const char* playerId) {
    // A built dictionary counts as the cache: the listener is told within this very call and
    // nothing is sent. Rows that were loaded but never read as a dictionary don't count, so the
    // next call asks the server again.
    if (table.data.isBuilt()) {
        tell(kind.notify);
        return true;
    }
    if (kind.handle) return false;
    return send(kind, playerId);
}

// Parses the answer; a message that does not parse leaves the model as it was.
template <class Message>
bool parse(const GSProtocol::Response& response, Message& message, const char* handleName) {
    if (message.ParseFromArray(response.data, static_cast<int>(response.dataSize))) return true;
    ZEV_LOG_ERROR("the answer of %s doesn't parse; the rating keeps its values\n", handleName);
    return false;
}

void reloadOwnRank(const game_logic::ratings::PlayerProfileResponse& answer) {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (!base) return;
    // Stands in when the answer has no rating info: PlayerRank::load refuses null and would leave
    // the old rank and gold name in place.
    const game_logic::ratings::PlayerRating fallback;
    base->getPlayerInfo().getPlayerRank().load(answer.has_rating_info() ? &answer.rating_info() : &fallback, true);
}

void load(const Kind& kind, const GSProtocol::Response& response) {
    if (&kind == &gProfileKind) {
        game_logic::ratings::PlayerProfileResponse answer;
        if (!parse(response, answer, kind.handleName)) return;
        gPlayerProfile.load(answer);
        if (gOwnProfileRequested) reloadOwnRank(answer);
    } else if (&kind == &gCorporationsKind) {
        game_logic::ratings::CorporationRatingResponse answer;
        if (parse(response, answer, kind.handleName)) loadTable(gCorporationsRating, answer);
    } else {
        // The global and country answers share one message type, so this branch serves both. A
        // further kind needs its own branch above, or its answer would land in the country table.
        game_logic::ratings::PlayersRatingsResponse answer;
        if (parse(response, answer, kind.handleName))
            loadTable(&kind == &gGlobalKind ? gGlobalRating : gCountryRating, answer);
    }
}

void onAnswer(Kind& kind, const GSProtocol::Response& response) {
    // Cleared before anything else, so a failed answer doesn't block the kind and the listener can
    // send a new request from its notification. A failed answer tells the listener nothing; one
    // that doesn't parse still does, with the old values.
    kind.handle = nullptr;
    if (response.status != GSProtocol::Response::sCompleted) {
        ZEV_LOG_INFO("onEvent(EVENT_GS_REQUEST_FINISHED):response isn't completed, response is %s.\n",
                     kind.handleName);
        return;
    }
    load(kind, response);
    tell(kind.notify);
}

// Both directions go through the same two lines, so an event added here is also unsubscribed at
// shutdown.
void subscribe(bool on) {
    auto change = on ? &event::subscribeHandler : &event::unsubscribeHandler;
    change(EVENT_GS_REQUEST_FINISHED, &onEvent);
    change(EVENT_STAR_BASE_RELEASED, &onEvent);
}

}  // namespace

void init() {
    for (Kind* kind : kKinds) kind->handle = nullptr;
    subscribe(true);
}

void shutdown() {
    clear();
    cancelRequests();
    subscribe(false);
}

bool getPlayerProfile(const char* playerId) {
    if (gProfileRequestHandle) return false;
    // Set after the check for a pending request, so a refused call can't change whose profile the
    // pending answer is taken for. An empty id means the own player; a null one doesn't.
    gOwnProfileRequested = playerId && *playerId == '\0';
    return send(gProfileKind, playerId);
}

bool getCorporationsRating() { return requestTable(gCorporationsKind, gCorporationsRating, nullptr); }
bool getGlobalRating() { return requestTable(gGlobalKind, gGlobalRating, nullptr); }
bool getCountryRating(const char* playerId) { return requestTable(gCountryKind, gCountryRating, playerId); }

const ScriptElem& playerProfileData() {
    // Each call builds the dictionary anew, so the handle from the call before turns invalid.
    gPlayerProfile.save(gProfileData.rebuild());
    return gProfileData.handle();
}
const ScriptElem& corporationRatingData() { return gCorporationsRating.build(); }
const ScriptElem& globalRatingData() { return gGlobalRating.build(); }
const ScriptElem& countryRatingData() { return gCountryRating.build(); }

// Drops the tables with their dictionaries, so the next request goes to the server. The profile's
// values stay, and pending requests go on and can still fill the tables.
void clear() {
    gProfileData.release();
    gGlobalRating.clear();
    gCountryRating.clear();
    gCorporationsRating.clear();
}

void tutorShown() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (!base) return;
    getCurrentUnlocks().openState(Unlocks::RATING);
    // Sent after the unlock is opened, and the local flag is set without waiting for a new rating.
    gameAPI::protocol::flushActions(false);
    base->getPlayerInfo().getPlayerRank().setTutorComplete();
}

const char* getRankName(int32_t rank) {
    // Rank -1 comes from a grade below 10 and gives an empty name; a rank past the end, such as
    // 25, gives the last name. Both raise an assertion first.
    if (rank < 0) {
        ZEV_ASSERT(rank >= 0);
        return "";
    }
    if (rank >= kRanksCount) {
        __zev_assert(__FILE__, __LINE__, "(int)rank < (int)RankType::RanksCount");
        return kRankNames[kRanksCount - 1];
    }
    return kRankNames[rank];
}

int32_t getRankByName(const char* name) {
    // An unknown name gives kRanksCount, one past the last rank, so callers must check for it
    // before they use the result as a rank.
    const int32_t rank = indexOfName(kRankNames, name);
    if (rank == kRanksCount) ZEV_ASSERT(!"Unknown rank name!");
    return rank;
}

void cancelRequests() {
    for (Kind* kind : kKinds)
        if (GSRequest* pending = kind->handle) GSProtocol::cancelRequest(pending);
    // With the handles null, an answer that still arrives matches no kind and is ignored.
    for (Kind* kind : kKinds) kind->handle = nullptr;
}

void onEvent(unsigned char event, void* data) {
    if (event == EVENT_STAR_BASE_RELEASED) {
        cancelRequests();
        return;
    }
    if (event != EVENT_GS_REQUEST_FINISHED || !data) return;
    const auto& response = *static_cast<const GSProtocol::Response*>(data);
    // Idle kinds have a null handle, so a response without a request would match the first of
    // them.
    if (!response.request) return;
    for (Kind* kind : kKinds)
        if (response.request == kind->handle) {
            onAnswer(*kind, response);
            return;
        }
}

const PlayerProfile& getPlayerProfileModel() { return gPlayerProfile; }
const PlayersRating& getGlobalRatingModel() { return gGlobalRating; }
const PlayersRating& getCountryRatingModel() { return gCountryRating; }
const CorporationsRating& getCorporationsRatingModel() { return gCorporationsRating; }

namespace testing {

// Also empties the profile and its flag, which clear() leaves alone. The handles are dropped
// without cancelling their requests.
void reset() {
    clear();
    gPlayerProfile = PlayerProfile();
    gOwnProfileRequested = false;
    for (Kind* kind : kKinds) kind->handle = nullptr;
}

}  // namespace testing

}  // namespace ratings
