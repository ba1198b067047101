/*
 * Carries out the session operations that need more than a forwarded call: developer base
 * requests, the corporation's chat rooms, push registration and one settings value. The developer
 * requests share requestListening, which ties the game's subscription to the outcome of the
 * request. The chat room update reads the current base, sets both rooms and only then informs the
 * base's listener.
 */
#include "sources/gameplay/game/game_session.h"

#include <string>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/notification.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/profile/request_args.h"
#include "sources/gameplay/game/game.h"

namespace {

namespace profile = gameAPI::profile;

bool gPushRegistrationAsked = false;

// request is any callable without arguments that returns whether the request went out. It runs
// before this function returns, so the lambdas below may capture the caller's playerId pointer
// without copying the text.
template <class Request>
bool requestListening(Request request) {
    game::listenForStarBase();
    const bool sent = request();
    // After a refusal no base will come from this request, so the game must not stay subscribed
    // and react to one.
    if (!sent) event::unsubscribeHandler(EVENT_STAR_BASE_READY, &game::onEvent);
    return sent;
}

}  // namespace

namespace game {

bool devRequestStarBase(const char* playerId) {
    return requestListening([playerId] { return profile::requestDeveloperStarBase(playerId); });
}

bool devRequestMission(const char* playerId) {
    return requestListening([playerId] { return profile::requestDeveloperMission(playerId); });
}

bool devRequestStarBaseForAttack(const char* playerId, int32_t attackGroup) {
    return requestListening([playerId, attackGroup] { return profile::requestDebugAttack(playerId, attackGroup); });
}

void updateCorporationChatRoomAddress() {
    // Without a chat connection nothing happens at all, the listener's call included, so this has
    // to be called again once the chat is connected.
    if (!chat::isConnected()) return;
    gameAPI::StarBase* base = profile::getStarBase();
    // No base and a base outside a corporation both give an empty id, which then empties both
    // rooms. For id 42 and domain D the rooms are 42@D and donate_42@D.
    const std::string id = base && base->getCorporationInfo().isInCorporation() ? base->getCorporationInfo().getId()
                                                                                : std::string();
    const std::string domain = chat::getGroupChatDomain();
    const std::string room = id.empty() ? "" : id + "@" + domain;
    const std::string donate = id.empty() ? "" : "donate_" + id + "@" + domain;
    chat::setChatRoom(room.c_str(), rCorporation, true);
    chat::setChatRoom(donate.c_str(), rCorporationDonate, true);
    if (base && base->getListener()) base->getListener()->onCorporationChanged();
}

void registerForPushNotifications() {
    if (gPushRegistrationAsked) return;
    // Set before the platform is asked and never reset here, so a failed registration is not tried
    // again in this run.
    gPushRegistrationAsked = true;
    notification::registerForPush();
}

int32_t getVideoDisableDurationHours() {
    const char* text = plist::Elem(config::get(ctPlayerSettings)).getElem("video_disable_duration").getString("7d");
    // The division drops the rest: the default "7d" is 604800 seconds and gives 168, 5400 seconds
    // give 1, and anything under an hour gives 0.
    return game_tools::parseTimeStr(text) / 3600;
}

}  // namespace game
