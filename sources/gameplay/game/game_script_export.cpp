#include "sources/gameplay/game/game_script_export.h"

#include "ZEVEngine/native/common/resource_loader.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/game/game.h"
#include "sources/root/game_events.h"

namespace {

namespace profile = gameAPI::profile;
namespace protocol = gameAPI::protocol;

bool requestOwnStarBase(bool editor) {
    game::takeAttackAfterContentDownload();
    game::listenForStarBase();
    return profile::requestOwnStarBase(editor);
}

bool requestGuestStarBase(const char* playerId) {
    game::listenForStarBase();
    return profile::requestGuestStarBase(playerId);
}

bool requestStarBaseForAttack(const char* playerId, bool reinforcement) {
    game::listenForStarBase();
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

void gameStartListenInput() { event::fire(EVENT_GAME_SCRIPT_INTERFACE_READY, nullptr); }

protocol::Action newAction(const char* name) { return protocol::Action(name ? name : ""); }

void disableActions(bool disabled) { protocol::setDisabled(disabled); }
void sendActionsForced() { protocol::sendActions(true); }

bool newGameSessionAsked = false;
bool isNewGameSession() {
    const bool first = !newGameSessionAsked;
    newGameSessionAsked = true;
    return first;
}
// Kept as the game has always answered it: nothing sets the first-launch flag.
bool isFirstGameLaunch() { return false; }
bool canUseFacebookForLogin() { return false; }
bool openURL(const char* url) { return platform::openURL(url); }

bool startResourceLoading() { return resource_loader::processResourcesAsync(); }

}  // namespace

namespace game {

void exportSessionScriptInterface() {
    luaExportClass<protocol::Action>({
        {"addParamInt", luaMethod<&protocol::Action::addParamInt>},
        {"addParamBool", luaMethod<&protocol::Action::addParamBool>},
        {"addParamString", luaMethod<&protocol::Action::addParamString>},
        {"go", luaMethod<&protocol::Action::go>},
        {"new", luaStaticMethod<protocol::Action, &newAction>},
    });
    luaExportFunctions({
        {"requestOwnStarBase", luaFunction<&requestOwnStarBase, LuaDefaults<false>>},
        {"requestGuestStarBase", luaFunction<&requestGuestStarBase>},
        {"requestStarBaseForAttack", luaFunction<&requestStarBaseForAttack, LuaDefaults<false>>},
        {"requestStarBaseForReplay", luaFunction<&requestStarBaseForReplay>},
        {"requestStarBaseForRevenge", luaFunction<&requestStarBaseForRevenge>},
        {"gameShutdown", luaFunction<&game::shutdown>},
        {"gameUpdate", luaFunction<&game::update>},
        {"gameStartListenInput", luaFunction<&gameStartListenInput>},
        {"profile_isStarBaseRequesting", luaFunction<&profile::isStarBaseRequesting>},
        {"protocol_resetNoActionTime", luaFunction<&protocol::resetNoActionTime>},
        {"protocol_disableActions", luaFunction<&disableActions>},
        {"protocol_sendActionsForced", luaFunction<&sendActionsForced>},
        {"root_openURL", luaFunction<&openURL>},
        {"root_isFirstGameLaunch", luaFunction<&isFirstGameLaunch>},
        {"root_isNewGameSession", luaFunction<&isNewGameSession>},
        {"root_canUseFacebookForLogin", luaFunction<&canUseFacebookForLogin>},
        {"resourceLoader_startAsync", luaFunction<&startResourceLoading>},
    });
}

}  // namespace game
