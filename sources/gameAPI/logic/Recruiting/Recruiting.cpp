/*
 * Keeps the player's own recruiting request and the board of requests as plain records, filled
 * from server answers and turned into dictionaries when the scripts ask. A sending function stores
 * a request handle, onEvent matches the finished answer to that handle, the answer is parsed into
 * the records, and the star base's listener is told to read them. The handles double as the
 * pending marks, so init, which subscribes onEvent, has to run before answers can arrive. Two
 * flags, for an expired request and for showing the corporation screens, are set from the profile
 * and the tutorials.
 */
#include "sources/gameAPI/logic/Recruiting/Recruiting.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/Ratings/LentDocument.h"
#include "sources/gameAPI/logic/Ratings/RatingRecords.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/proto/recruiting.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"

namespace recruiting {
namespace {

// Longest language list, in bytes, that addRequestToBoard takes; the rest is cut off before the
// list is split.
constexpr uint32_t kMaxLanguages = 31;
constexpr size_t kBoardReserve = 200;
// Indexed by Filter, so the order must follow rfAverageDamage, rfPlayerRank, rfCrystalsPrice.
constexpr const char* kSortNames[] = {"average_damage", "player_grade", "crystals_price"};

bool gInitialised = false;
// A handle that isn't null means a request of that kind is pending and blocks another one until
// onEvent or clearHandles empties it.
GSRequest* gRecruitingRequestHandle = nullptr;
GSRequest* gRecruitingRequestAddHandle = nullptr;
GSRequest* gRecruitingBoardStateHandle = nullptr;
GSRequest* gRecruitingBuyRequestHandle = nullptr;
Request gPlayerRequest;
std::vector<Request> gBoardRequests;
std::vector<SimpleString<4>> gBoardCountries;
bool gRequestExpired = false;
bool gShowCorporateUI = false;
LentDocument gPlayerRequestData;
LentDocument gBoardData;

// The listener hangs on the own star base, so without a base the answers are still stored but
// nobody is told.
GameAPIEventHandler* scriptHandler() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? base->getListener() : nullptr;
}

// Sends after the pending user actions; false when pending or when the request can't be made.
bool makeRecruitingRequest(GSRequest*& handle, const char* path, const KeyValues& args, const char* failure) {
    if (handle) return false;
    // Flushed before the request is made, so that the server hears of the player's earlier actions
    // first.
    gameAPI::protocol::flushActions(false);
    handle = gameAPI::protocol::makeRequest(path, args, gameAPI::profile::getGameAPIQueue());
    if (handle) return true;
    ZEV_ASSERT(handle != 0);
    ZEV_LOG_ERROR("%s\n", failure);
    return false;
}

// A number as its 4 bytes, least significant first.
void addNumber(KeyValues& args, const char* key, uint32_t value) {
    // Shifting fixes the byte order whatever the platform's own is: 300 (0x12C) goes out as 2C 01
    // 00 00.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    addKeyValueData(args, key, bytes, sizeof(bytes));
}

// Shared by the own request and the board entries, so both reach the scripts under the same keys;
// a key renamed here changes for both.
void saveRequest(const Request& request, plist::Elem dict) {
    dict.addInt("status", request.status);
    dict.addString("playerID", request.playerId.c_str());
    dict.addString("playerName", request.playerName.c_str());
    dict.addInt("rank", request.rank);
    dict.addInt("warDestr", static_cast<int32_t>(request.warDestruction));
    dict.addInt("assaults", static_cast<int32_t>(request.assaults));
    dict.addInt("price", static_cast<int32_t>(request.price));
    dict.addString("country", request.country.c_str());
}

void loadPlayerRequest(const GSProtocol::Response& response) {
    // Parsed into a local message first, so a broken answer leaves the kept request untouched.
    game_logic::recruiting::RecruitingRequest answer;
    if (!answer.ParseFromArray(response.data, static_cast<int>(response.dataSize))) {
        ZEV_LOG_ERROR("the recruiting request answer doesn't parse; the request stays as it was\n");
        return;
    }
    gPlayerRequest = Request();
    gPlayerRequest.load(answer);
}

void loadBoard(const GSProtocol::Response& response) {
    game_logic::recruiting::RecruitingBoard answer;
    if (!answer.ParseFromArray(response.data, static_cast<int>(response.dataSize))) {
        ZEV_LOG_ERROR("the recruiting board answer doesn't parse; the board stays as it was\n");
        return;
    }
    // Cleared only after the parse succeeded; each good answer replaces the whole board, and a
    // page asked for with a cursor isn't appended to the earlier one.
    gBoardRequests.clear();
    gBoardCountries.clear();
    for (const std::string& code : answer.countries()) {
        if (code.empty()) continue;
        gBoardCountries.emplace_back();
        ratings::copyText(gBoardCountries.back(), code);
    }
    // Room for at least 200 entries, or for the whole answer when it is longer, so the loop below
    // doesn't reallocate.
    gBoardRequests.reserve(std::max<size_t>(kBoardReserve, static_cast<size_t>(answer.requests_size())));
    for (const auto& request : answer.requests()) {
        gBoardRequests.emplace_back();
        gBoardRequests.back().load(request);
    }
}

// Stores a completed answer and tells the scripts. The listener is called after a failed or
// unparsable answer too, with the old records still in place, so a script waiting for an answer
// isn't left hanging.
void handleResponse(const char* handleName, const char* heard, const GSProtocol::Response& response) {
    const bool completed = response.status == GSProtocol::Response::sCompleted;
    if (!completed)
        ZEV_LOG_INFO("%s\n", (std::string("onEvent(EVENT_GS_REQUEST_FINISHED):isn't completed, response is ") +
                              handleName + ".\n").c_str());
    // The board is recognised by the text of its handle's name, which must match what onEvent
    // passes; heard goes to the log alone. The state, accept and purchase answers all take the
    // other branch and are read as a single request into gPlayerRequest.
    const bool board = std::strcmp(handleName, "gRecruitingBoardStateHandle") == 0;
    if (completed) board ? loadBoard(response) : loadPlayerRequest(response);
    ZEV_LOG_INFO("Get responce from %s, call Event.\n", heard);
    GameAPIEventHandler* handler = scriptHandler();
    if (!handler) return;
    if (board)
        handler->onRecruitingBoardStateResponse();
    else
        handler->onPlayerRequestResponse();
}

void subscribe(bool on) {
    if (on)
        event::subscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
    else
        event::unsubscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
}

// Forgets the requests without cancelling them; an answer that comes later matches no handle in
// onEvent and is dropped.
void clearHandles() {
    gRecruitingRequestHandle = gRecruitingRequestAddHandle = nullptr;
    gRecruitingBoardStateHandle = gRecruitingBuyRequestHandle = nullptr;
}

// Without a base nothing is opened and the flag for the screens stays as it was.
void openUnlock(int32_t type) {
    if (!gameAPI::profile::getStarBase()) return;
    getCurrentUnlocks().openState(type);
    gShowCorporateUI = true;
}

}  // namespace

void Request::load(const game_logic::recruiting::RecruitingRequest& info) {
    status = static_cast<int32_t>(info.status());
    ratings::copyText(playerId, info.player_id());
    ratings::copyText(playerName, info.player_name());
    // The tens of the grade, counted from zero: grade 57 gives 57 / 10 - 1 = 4, grade 10 gives 0,
    // and grades 0 to 9 give -1.
    rank = static_cast<int32_t>(info.player_grade()) / 10 - 1;
    warDestruction = info.war_destruction();
    assaults = info.assaults();
    price = info.price();
    ratings::copyText(country, info.country());
}

void init() {
    // A second call does nothing, so the handler is subscribed once and pending handles aren't
    // lost.
    if (gInitialised) return;
    clearHandles();
    subscribe(true);
    gInitialised = true;
}

// The dictionaries are released even without a previous init, but the handler is unsubscribed only
// if init subscribed it. The records and both flags keep their values.
void shutdown() {
    gPlayerRequestData.release();
    gBoardData.release();
    clearHandles();
    if (gInitialised) subscribe(false);
    gInitialised = false;
}

void load(gameAPI::StarBase& base, const game_logic::profile_data::ProfileData& info) {
    const Unlocks& unlocks = getCurrentUnlocks();
    const int32_t corporation = unlocks.getState(Unlocks::CORPORATION);
    if (corporation == Unlocks::NOTLOADED || corporation == Unlocks::LOCKED || !gInitialised) return;
    // A profile without the field counts as not expired, which clears a mark left by an earlier
    // load.
    gRequestExpired = info.has_player_request_expired() && info.player_request_expired();
    const bool opened = corporation == Unlocks::OPENED;
    bool firstTutorial = corporation == Unlocks::TUTORIAL;
    const bool secondTutorial = unlocks.getState(Unlocks::CORPORATION_PART2) == Unlocks::TUTORIAL;
    const gameAPI::StarBase::BuildingList* headquarters = base.getBuildingsOfType(gameAPI::Building::btCorporateHQ);
    // The first tutorial needs the headquarters on the base, so without one it can't show the
    // screens by itself. An opened corporation or a running second tutorial still shows them,
    // though the error is logged in those cases as well.
    if (!headquarters || headquarters->empty()) {
        firstTutorial = false;
        ZEV_LOG_ERROR("'corporate_hq' isn't exist, 1st tutorial set as broken!\n");
    }
    gShowCorporateUI = opened || firstTutorial || secondTutorial;
}

bool isPlayerRequestExpired() { return gRequestExpired; }
bool isShowCorporateUI() { return gShowCorporateUI; }
void tutorial1stComplete() { openUnlock(Unlocks::CORPORATION); }
void tutorial2ndComplete() { openUnlock(Unlocks::CORPORATION_PART2); }

bool getPlayerRecruitingRequest() {
    return makeRecruitingRequest(gRecruitingRequestHandle, "/proto_gs_api/recruiting/request/state", KeyValues(),
                                 "player recruiting request error");
}

// Splits the list at commas and sends one "languages" pair for each part. For "en,ru" the comma at
// index 2 sends "en" and moves start to 3, and the tail after the loop sends "ru". Null counts as
// an empty list, which sends no pair.
bool addRequestToBoard(const char* languages) {
    KeyValues args;
    const std::string text = std::string(languages ? languages : "").substr(0, kMaxLanguages);
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ',') continue;
        addKeyValue(args, "languages", text.substr(start, i - start).c_str());
        start = i + 1;
    }
    // The last part has no comma behind it and is added here; a list ending in a comma leaves no
    // tail and adds nothing more.
    if (start < text.size()) addKeyValue(args, "languages", text.substr(start).c_str());
    return makeRecruitingRequest(gRecruitingRequestAddHandle, "/proto_gs_api/recruiting/request/accept", args,
                                 "add request to board error");
}

// Leaves out each argument that sets no condition: a sort outside the three names (rfNone, for
// instance), a zero price or limit, an empty cursor or language text. Unlike in addRequestToBoard,
// the languages go out as one unsplit value.
bool getRecruitingBoardState(const char* cursor, uint32_t limit, int32_t sort, int32_t grade, const char* languages,
                             uint32_t maxPrice) {
    KeyValues args;
    if (sort >= rfAverageDamage && sort < rfFiltersCount) addKeyValue(args, "sort", kSortNames[sort]);
    if (languages && *languages) addKeyValue(args, "languages", languages);
    if (maxPrice != 0) addNumber(args, "max_price", maxPrice);
    if (limit != 0) addNumber(args, "limit", limit);
    // Sent even when zero; a negative grade keeps its bit pattern, so -1 travels as four FF bytes.
    addNumber(args, "grade", static_cast<uint32_t>(grade));
    if (cursor && *cursor) addKeyValue(args, "cursor", cursor);
    return makeRecruitingRequest(gRecruitingBoardStateHandle, "/proto_gs_api/recruiting/board/state", args,
                                 "get recruitinig board error");
}

bool buyRequest(const char* playerId) {
    KeyValues args;
    addKeyValue(args, "player_id", playerId ? playerId : "");
    return makeRecruitingRequest(gRecruitingBuyRequestHandle, "/proto_gs_api/recruiting/board/purchase", args,
                                 "buy request error");
}

// Rebuilds the document before handing out its handle, so the scripts see the record as it is now;
// before any answer it holds the defaults of Request.
const ScriptElem& playerRecruitingRequest() {
    saveRequest(gPlayerRequest, gPlayerRequestData.rebuild());
    return gPlayerRequestData.handle();
}

const ScriptElem& getRecruitingBoardState() {
    plist::Elem root = gBoardData.rebuild();
    plist::Elem requests = root.addArray("requests");
    // Entries share the key "player" and are told apart by position, in the order the server sent
    // them.
    for (const Request& request : gBoardRequests) saveRequest(request, requests.addDict("player"));
    plist::Elem countries = root.addArray("countries");
    for (const SimpleString<4>& code : gBoardCountries) countries.addString("code", code.c_str());
    return gBoardData.handle();
}

const Request& getPlayerRequest() { return gPlayerRequest; }
const std::vector<Request>& getBoardRequests() { return gBoardRequests; }
const std::vector<SimpleString<4>>& getBoardCountries() { return gBoardCountries; }

void onEvent(unsigned char event, void* data) {
    if (event != EVENT_GS_REQUEST_FINISHED || !data) return;
    const auto& response = *static_cast<const GSProtocol::Response*>(data);
    // Idle handles are null, so an answer without a request would match the first idle one below.
    if (!response.request) return;
    if (response.request == gRecruitingRequestHandle) {
        // Each branch empties its handle before handling the answer, so the listener called from
        // there can already send the next request of the same kind.
        gRecruitingRequestHandle = nullptr;
        handleResponse("gRecruitingRequestHandle", "gRecruitingRequestHandle", response);
    } else if (response.request == gRecruitingRequestAddHandle) {
        gRecruitingRequestAddHandle = nullptr;
        handleResponse("gRecruitingRequestAddHandle", "gRecruitingRequestAdd", response);
    } else if (response.request == gRecruitingBuyRequestHandle) {
        gRecruitingBuyRequestHandle = nullptr;
        handleResponse("gRecruitingBuyRequestHandle", "gRecruitingBUYRequest", response);
    } else if (response.request == gRecruitingBoardStateHandle) {
        gRecruitingBoardStateHandle = nullptr;
        handleResponse("gRecruitingBoardStateHandle", "gRecruitingBoardSTATE", response);
    }
}

namespace testing {

// gInitialised stays as it is because it mirrors the subscription, which isn't touched here;
// clearing it would make the next init subscribe again.
void reset() {
    gPlayerRequestData.release();
    gBoardData.release();
    clearHandles();
    gPlayerRequest = Request();
    gBoardRequests.clear();
    gBoardCountries.clear();
    gRequestExpired = false;
    gShowCorporateUI = false;
}

}  // namespace testing

}  // namespace recruiting
