/*
 * Gives the scripts their session calls: small wrappers pass a script call on to the profile, the
 * protocol or the game, and two export functions put them into tables under the script names.
 * Every star-base wrapper here subscribes the game to the base's arrival before it asks the
 * profile, so that game::onEvent is already listening when the base comes. The wrapper's result is
 * the profile's answer to the request, not the base itself, which arrives by event. The developer
 * requests follow the same path but are built in the session unit.
 */
#include "sources/gameplay/game/game_script_export.h"

#include "ZEVEngine/native/common/resource_loader.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/logic/OfferForAdvisor/OfferForAdvisor.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/profile/local_profile.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "sources/gameplay/game/game_session.h"
#include "sources/gameplay/game/game.h"
#include "sources/gameAPI/game_events.h"

namespace {

namespace profile = gameAPI::profile;
namespace protocol = gameAPI::protocol;

bool requestOwnStarBase(bool editor) {
    // Called for its side effect: reading clears the mark of a slow attack load, so a mark left by
    // an earlier attack is not reported with a later one.
    game::takeAttackAfterContentDownload();
    gameAPI::AttackInfo::resetLastStarport();
    // Must come before the request, because a base that arrived without a subscriber would not
    // start the game. The same order holds in the wrappers below.
    game::listenForStarBase();
    return profile::requestOwnStarBase(editor);
}

bool requestGuestStarBase(const char* playerId) {
    game::listenForStarBase();
    return profile::requestGuestStarBase(playerId);
}

bool requestStarBaseForAttack(const char* playerId, bool reinforcement) {
    game::listenForStarBase();
    // The slow-load mark is read and cleared while the arguments are built, so it travels with
    // this request alone and is used up even if the request is refused.
    return profile::requestStarBaseForAttack(playerId, game::takeAttackAfterContentDownload(), reinforcement);
}

bool requestStarBaseForReplay(const char* matchId) {
    game::listenForStarBase();
    return profile::requestStarBaseForReplay(matchId);
}

bool requestStarBaseForRevenge(int32_t starPortUID) {
    game::listenForStarBase();
    return profile::requestStarBaseForRevenge(starPortUID);
}

// The first script argument is ignored and the profile gets 0 in its place. The parameter still
// has to stand here, since the scripts pass the mission name second.
bool requestMission(int32_t, const char* missionName) {
    game::listenForStarBase();
    return profile::requestMission(0, missionName);
}

bool requestStarBaseForPVPAttack(bool tournament) {
    game::listenForStarBase();
    return profile::requestStarBaseForPVPAttack(tournament);
}

bool requestStarBaseForPVPReplay(bool tournament, const char* matchId) {
    game::listenForStarBase();
    return profile::requestStarBaseForPVPReplay(tournament, matchId);
}

bool requestStarBaseForWarAttack(int32_t starBaseId, int32_t starPortBuildId) {
    game::listenForStarBase();
    return profile::requestStarBaseForWarAttack(starBaseId, starPortBuildId);
}

bool requestStarBaseForTutorialAttack(const char* missionId) {
    game::listenForStarBase();
    return profile::requestStarBaseForTutorialAttack(missionId);
}

void gameStartListenInput() {
    // Input is opened before the event is fired, so a handler of the event finds map touches
    // already reaching the input manager.
    game::startListenInput();
    event::fire(EVENT_GAME_SCRIPT_INTERFACE_READY, nullptr);
}

const char* getDeviceSpecificExtension() { return TextureLoader::getPreferredExtension(); }

// The class OfferForAdvisor is registered by the advisor-offer unit; the object lives to the end of the run.
int getOfferForAdvisor(lua_State* L) {
    // Written as a raw Lua function: it pushes its result itself and returns what luaPushObject
    // gives as the number of results. That is why its row in the table below takes the plain
    // address without the luaFunction wrapper. The class name must match the registered one.
    return luaPushObject(L, &gameAPI::getOfferForAdvisor(), "luaL_OfferForAdvisor");
}

// The flag is passed on unchanged, so true switches the channel off and false switches it on
// again.
void disableActions(bool disabled) { protocol::setDisabled(disabled); }
void sendActionsForced() { protocol::sendActions(true); }

bool newGameSessionAsked = false;
// True for the first call in the process and false afterwards: two calls give true, then false.
// The flag lives outside the script state, so a newly made state does not get true again, and
// whichever script asks first uses up the answer.
bool isNewGameSession() {
    const bool first = !newGameSessionAsked;
    newGameSessionAsked = true;
    return first;
}
// A fixed answer, so a script that asks always takes its branch without this login.
bool canUseFacebookForLogin() { return false; }
bool openURL(const char* url) { return platform::openURL(url); }

bool startResourceLoading() { return resource_loader::processResourcesAsync(); }

}  // namespace

namespace game {

void exportSessionScriptInterface() {
    // The scripts receive the enum's numbers, 0 to 3 in this order, so reordering ChatRoom changes
    // the values they see. numChatRooms is not exported.
    luaExportConstants("GameChatRooms", {
        {"rGlobal", rGlobal},
        {"rCorporation", rCorporation},
        {"rTournament", rTournament},
        {"rCorporationDonate", rCorporationDonate},
    });
    // The strings are the names the scripts call, so renaming one breaks its callers, while the
    // C++ functions can be renamed freely. Unqualified names such as shutdown and update are found
    // in the namespace game, the request wrappers in the unnamed namespace above.
    luaExportFunctions({
        {"requestOwnStarBase", luaFunction<&requestOwnStarBase>},
        {"requestGuestStarBase", luaFunction<&requestGuestStarBase>},
        {"requestStarBaseForAttack", luaFunction<&requestStarBaseForAttack>},
        {"requestStarBaseForReplay", luaFunction<&requestStarBaseForReplay>},
        {"requestMission", luaFunction<&requestMission>},
        {"dev_requestStarBase", luaFunction<&devRequestStarBase>},
        {"dev_requestMission", luaFunction<&devRequestMission>},
        {"dev_requestStarBaseForAttack", luaFunction<&devRequestStarBaseForAttack>},
        {"requestStarBaseForRevenge", luaFunction<&requestStarBaseForRevenge>},
        {"requestStarBaseForPVPAttack", luaFunction<&requestStarBaseForPVPAttack>},
        {"requestStarBaseForPVPReplay", luaFunction<&requestStarBaseForPVPReplay>},
        {"requestStarBaseForWarAttack", luaFunction<&requestStarBaseForWarAttack>},
        {"requestStarBaseForTutorialAttack", luaFunction<&requestStarBaseForTutorialAttack>},
        {"gameShutdown", luaFunction<&shutdown>},
        {"gameUpdate", luaFunction<&update>},
        {"game_updateCorporationChatRoomAddress", luaFunction<&updateCorporationChatRoomAddress>},
        {"gameStartListenInput", luaFunction<&gameStartListenInput>},
        {"game_saveProfile", luaFunction<&saveProfile>},
        {"game_setCanReceiveDownloadSize", luaFunction<&setDownloadSizeCallbackEnabled>},
        {"tools_registerForPushNotifications", luaFunction<&registerForPushNotifications>},
        {"game_getDeviceSpecificExtension", luaFunction<&getDeviceSpecificExtension>},
        {"game_getOfferForAdvisor", &getOfferForAdvisor},
        {"game_getVideoDisableDurationHours", luaFunction<&getVideoDisableDurationHours>},
    });
}

void exportSessionExtras() {
    luaExportConstants("StarBaseSearchParam", {
        {"sbspGameCenter", profile::sbspGameCenter},
        {"sbspEmail", profile::sbspEmail},
        {"sbspFBId", profile::sbspFBId},
        {"sbspPlayerName", profile::sbspPlayerName},
        {"numStarBaseSearchParams", profile::numStarBaseSearchParams},
    });
    // Rows that need no adaptation bind the profile, protocol or client function directly. The
    // others go through the small wrappers above, which fix an argument or keep the flag.
    luaExportFunctions({
        {"searchStarBase", luaFunction<&profile::searchStarBase>},
        {"profile_isStarBaseRequesting", luaFunction<&profile::isStarBaseRequesting>},
        {"protocol_resetNoActionTime", luaFunction<&protocol::resetNoActionTime>},
        {"protocol_disableActions", luaFunction<&disableActions>},
        {"protocol_sendActionsForced", luaFunction<&sendActionsForced>},
        {"root_openURL", luaFunction<&openURL>},
        {"root_isFirstGameLaunch", luaFunction<&client_services::isFirstGameLaunch>},
        {"root_isNewGameSession", luaFunction<&isNewGameSession>},
        {"root_canUseFacebookForLogin", luaFunction<&canUseFacebookForLogin>},
        {"resourceLoader_startAsync", luaFunction<&startResourceLoading>},
    });
}

}  // namespace game
