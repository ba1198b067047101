#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"
#include "ZEVEngine/native/tools/simple_string.h"

namespace game_logic::profile_data {
class ProfileData;
}
namespace game_logic::recruiting {
class RecruitingRequest;
}
namespace gameAPI {
class StarBase;
}

// The recruiting board: the player's own request to join a corporation, the board of requests corporations browse
// and buy, and whether the corporation screens are shown. One pending request of each kind. Main thread only.
namespace recruiting {

// Sort orders of the board (script table RecruitinigFilter).
enum Filter : int32_t {
    rfAverageDamage = 0,
    rfPlayerRank,
    rfCrystalsPrice,
    rfFiltersCount,
    rfNone,
};

// One request as the server sent it.
struct Request {
    int32_t status = 0;
    SimpleString<64> playerId;
    SimpleString<64> playerName;
    int32_t rank = 0;
    uint32_t warDestruction = 0;
    uint32_t assaults = 0;
    uint32_t price = 0;
    SimpleString<8> country;

    void load(const game_logic::recruiting::RecruitingRequest& info);
};

// Started and stopped by the game session's profile module.
void init();
void shutdown();
// The own base's flags; nothing before init or while the corporation is locked.
void load(gameAPI::StarBase& base, const game_logic::profile_data::ProfileData& info);

bool isPlayerRequestExpired();
bool isShowCorporateUI();
void tutorial1stComplete();
void tutorial2ndComplete();

// Each answers false, sending nothing, while its kind is pending or when the request can't be made.
bool getPlayerRecruitingRequest();
bool addRequestToBoard(const char* languages);
bool getRecruitingBoardState(const char* cursor, uint32_t limit, int32_t sort, int32_t grade, const char* languages,
                             uint32_t maxPrice);
bool buyRequest(const char* playerId);

// The dictionaries built anew for the scripts; valid until the same function runs again or shutdown.
const ScriptElem& playerRecruitingRequest();
const ScriptElem& getRecruitingBoardState();

const Request& getPlayerRequest();
const std::vector<Request>& getBoardRequests();
const std::vector<SimpleString<4>>& getBoardCountries();

void onEvent(unsigned char event, void* data);

namespace testing {
// Back to the state at program start, without touching subscriptions.
void reset();
}  // namespace testing

}  // namespace recruiting
