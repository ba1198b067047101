#pragma once

#include <cstdint>

#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/profile/loaded_base.h"

// The session with the game server: the game's request queue, the one loaded star base and every way of
// entering a base. A star base is built from the server's profile answer by the builder the model installs, the
// channel started for its mode and event 130 posted. Main thread only.
namespace gameAPI::profile {

// Search keys of searchStarBase.
enum StarBaseSearchParam : int32_t {
    sbspGameCenter = 0,
    sbspEmail,
    sbspFBId,
    sbspPlayerName,
    numStarBaseSearchParams,
};

// Data of event 135.
struct PlayerNameResult {
    int32_t result;  // 0 set, 1 code 555400, 2 code 555405, 4 code 555406, 3 any other failure
    const char* name;
};

// Data of event 136.
struct PlayerSearchResult {
    const char* playerId;
    bool online;
};

void init();
void shutdown();
bool isInited();
void onEvent(unsigned char event, void* data);

// The current star base; null while none is loaded. The model reads it as its StarBase through getStarBase,
// declared with the star base.
LoadedBase* getLoadedBase();
// The current star base's mode and whether it has started, for the floors that know no star base; -1 and false
// while none is loaded.
int32_t getStarBaseMode();
bool isStarBaseStarted();
GSQueue* getGameAPIQueue();
// The path of the last star-base request without its action.
const char* getBaseUrl();
bool isStarBaseRequesting();
// The current attack was requested as a revenge.
bool isRevenge();
// The base loaded for attack is a corporation-war base: its preview does not start the battle by itself.
bool isWarAttack();
// An account id sent once with the next own-base request.
void setSourceAccountId(const char* sourceId);

// Makes a base built after releaseStarBase the current one (the channel starts to collect for its mode; the
// session's answer handling starts it with its URL and timers).
void setStarBase(LoadedBase* base, uint32_t nextActionIndex);
// Posts event 132, destroys the current base (unless kept) and stops the channel.
void releaseStarBase();
// Takes the current base out of play; the next own-base request takes it back without a request.
void keepStarBaseForReuse();
// Destroys a kept base (at the game's end).
void dropKeptBase();
// Puts the answer's configuration documents in place (never "purchases").
void installConfigs(const game_logic::profile_data::ProfileData& answer);

// The attack session of the loaded attack base, sent as "query_session" with the next search.
void setAttackSessionId(const char* sessionId);

// Star-base requests: each answers whether the request was sent. The loaded base stays, paused, until the answer
// is built; an answer that builds nothing leaves it running as it was.
bool requestStarBaseImpl(const char* baseUrl, const char* action, const KeyValues& args);
bool requestOwnStarBase(bool editor);
bool requestGuestStarBase(const char* playerId);
bool requestStarBaseForAttack(const char* playerId, bool afterDownload, bool reinforcement);
bool requestStarBaseForReplay(const char* matchId);
bool requestStarBaseForRevenge(int32_t starPortUID);
bool requestStarBaseForPVPAttack(bool tournament);
bool requestStarBaseForPVPReplay(bool tournament, const char* matchId);
bool requestStarBaseForWarAttack(int32_t starBaseId, int32_t starPortBuildId);
bool requestStarBaseForTutorialAttack(const char* missionId);
bool requestMission(int32_t ignored, const char* missionName);
bool requestDeveloperStarBase(const char* playerId);
bool requestDeveloperMission(const char* playerId);
// A developer attack with the developer attack group's star port: a preview of the player (a company base goes to
// the company's debug path), else a search; the star port is kept for the attack's start.
bool requestDebugAttack(const char* playerId, int32_t group);

// Requests built from the base path.
bool requestAttackStart(int32_t starPortBuildId);
bool requestAttackFinish(bool flag, const char* stats, const char* savedUnits, const char* endReason,
                         int32_t battleTime);
bool requestToSetupPlayerName(const char* name, bool setToZero);
bool searchStarBase(int32_t param, const char* value, const char* playerName);

}  // namespace gameAPI::profile
