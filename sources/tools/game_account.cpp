/*
 * Handles a base that a sign-in service reports for the player's account. A state event leads to
 * reading the service's status: the service is either connected at once or its base is stored as
 * awaiting, and the star base's listener is told. The player then cancels, which signs the service
 * out, or changes base, which starts the migration; the sign-in follows when the script interface
 * is next ready. One awaiting entry is shared by all services, so a new one replaces the old.
 * Automatic Game Center sign-in and the achievements screen hang on the same events.
 */
#include "sources/tools/game_account.h"

#include <cstring>
#include <string>

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/services/account_migration.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_events.h"

namespace {

constexpr int32_t kGameCenter = 0;
constexpr int32_t kSocialNetwork = 1;
constexpr int32_t kWebPublisher = 12;
constexpr int32_t kStatusReceived = 4;
constexpr int32_t kConnected = 6;
constexpr int32_t kDisconnected = 0;
constexpr const char* kIgnoredFile = "i";
// Sizes below 128 are accepted, so the text fits the 128-character string it is copied into.
constexpr uint32_t kMaxIgnoredFile = 128;

int32_t gAwaitingService = game_account::kNoService;
SimpleString<64> gAwaitingAccountId;
int32_t gAwaitingBaseRank = 0;
SimpleString<64> gAwaitingBaseName;
bool gAwaitingBaseNewEmpty = false;
// Set by changeBase and read at the next script interface ready event, which completes the move.
// clearAwaiting resets it with the rest of the entry.
bool gMigrating = false;
bool gShowAchievementsAfterSignIn = false;
SimpleString<128> gIgnoredPlayerId;
bool gGameCenterLoggedIn = false;
bool gAutoSignInDone = false;

void clearAwaiting() {
    gAwaitingService = game_account::kNoService;
    gAwaitingAccountId.clear();
    gAwaitingBaseRank = 0;
    gAwaitingBaseName.clear();
    gAwaitingBaseNewEmpty = false;
    gMigrating = false;
}

// A missing file or one that is too large leaves the id empty, which means no player is ignored.
void readIgnored() {
    gIgnoredPlayerId.clear();
    uint32_t size = 0;
    char* data = file::readData(file::stDocuments, kIgnoredFile, &size);
    if (!data) return;
    if (size < kMaxIgnoredFile) gIgnoredPlayerId = SimpleString<128>(data);
    zev_free(data);
}

// Keeps memory and file in step. The length + 1 stores the ending zero too, so readIgnored can
// take the data as a C string; an empty id is written as one zero byte.
void writeIgnored(const char* playerId) {
    gIgnoredPlayerId = SimpleString<128>(playerId);
    file::writeData(file::stDocuments, kIgnoredFile, gIgnoredPlayerId.c_str(), gIgnoredPlayerId.length() + 1, true,
                    false);
}

// Gives an empty string when the platform has no player id.
std::string gameCenterPlayerId() {
    platform::DeviceText id;
    return platform::gameCenterGetPlayerId(id) ? std::string(id.c_str()) : std::string();
}

// The service is taken by value, so a caller may pass gAwaitingService although clearAwaiting
// resets it.
void signOutAndClear(int32_t service) {
    account_new::signOutService(service);
    clearAwaiting();
}

void onServiceStatus(int32_t service) {
    const plist::Elem info(account_new::getServiceStatusInfo(service));
    const std::string status = info.getElem("status").getString("");
    if (status == "not_exists") {
        if (info.getElem("can_auto_connect").getBool(false)) {
            ZEV_LOG_INFO("Service '%d' connecting automatically\n", service);
            account_new::connectService(service);
        } else if (!game_account::setupBaseInfo(service, "new_account_id", true, 0, "")) {
            signOutAndClear(service);
        }
    } else if (status == "exists") {
        const char* accountId = info.getElem("account_id").getString("");
        const char* ownId = account_new::getId();
        // The service already belongs to the current account, so there is nothing for the player
        // to decide.
        if (ownId && std::strcmp(accountId, ownId) == 0) {
            ZEV_LOG_INFO("Service '%d' connecting automatically to own account\n", service);
            account_new::connectService(service);
        } else {
            const plist::Elem profile = info.getElem("profile_info");
            // A missing name arrives as null and is refused by setupBaseInfo, so an incomplete
            // profile ends in a sign-out.
            if (!game_account::setupBaseInfo(service, accountId, false, profile.getElem("rank").getInt(0),
                                             profile.getElem("name").getString(nullptr)))
                signOutAndClear(service);
        }
    } else {
        __zev_assert(__FILE__, __LINE__, "!\"Unknown service status!\"");
        signOutAndClear(service);
    }
    // A base that now waits for the player's decision cancels an earlier wish to open the
    // achievements.
    if (game_account::hasServiceAwaiting()) gShowAchievementsAfterSignIn = false;
}

// Runs when the script interface becomes ready. The done flag limits it to one decision, and init
// does not reset that flag.
void autoSignInGameCenter() {
    if (gAutoSignInDone) return;
    if (!gGameCenterLoggedIn) {
        // Not being logged in at this point also counts as the decision, so a later login does not
        // sign in automatically.
        gAutoSignInDone = true;
        return;
    }
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    // Without a base, or on one that is not the player's own, nothing is marked as done and the
    // next ready event tries again.
    if (!base || base->getMode() != gameAPI::modeOwn) return;
    const int32_t firstLoginRank =
        plist::Elem(config::get(ctConfig)).getElemByPath("game.first_login_rank").getInt(5);
    // With the default of 5, a player of rank 3 waits and one of rank 5 signs in. A service
    // already connected or an account that existed earlier skips the wait.
    if (base->getRank() < firstLoginRank && account_new::getServiceState(kGameCenter) != kConnected &&
        !account_new::isExistEarlier())
        return;
    gAutoSignInDone = true;
    account_new::signInService(kGameCenter);
}

void onEvent(unsigned char event, void* data) {
    if (event == EVENT_GAME_CENTER_STATUS) {
        gGameCenterLoggedIn = static_cast<int32_t>(reinterpret_cast<intptr_t>(data)) == 1;
    } else if (event == EVENT_GAME_SCRIPT_INTERFACE_READY) {
        if (gMigrating) {
            ZEV_LOG_INFO("service is %d\n", gAwaitingService);
            // The sign-in must come before clearAwaiting, which resets the service number used
            // here.
            account_new::signInService(gAwaitingService);
            clearAwaiting();
        } else {
            autoSignInGameCenter();
        }
    } else if (event == EVENT_ACCOUNT_SERVICE_STATE) {
        const int32_t service = static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
        if (service != kGameCenter && service != kSocialNetwork && service != kWebPublisher) return;
        const int32_t state = account_new::getServiceState(service);
        if (state == kStatusReceived) onServiceStatus(service);
        // The screen is opened before the flag is dropped below. Only connected and disconnected
        // end the wish; states in between keep it.
        if (service == kGameCenter && state == kConnected && gShowAchievementsAfterSignIn)
            platform::gameCenterShowAchievementsUI();
        if (service == kGameCenter && (state == kConnected || state == kDisconnected))
            gShowAchievementsAfterSignIn = false;
    }
}

// One list serves init and shutdown, so each subscription has its matching removal.
constexpr unsigned char kEvents[] = {EVENT_ACCOUNT_SERVICE_STATE, EVENT_GAME_SCRIPT_INTERFACE_READY,
                                     EVENT_GAME_CENTER_STATUS};

}  // namespace

namespace game_account {

void init() {
    // Old state is cleared and the ignored id is loaded before subscribing, so the first event
    // already meets valid values.
    clearAwaiting();
    readIgnored();
    for (unsigned char event : kEvents) event::subscribeHandler(event, &onEvent);
}

void shutdown() {
    for (unsigned char event : kEvents) event::unsubscribeHandler(event, &onEvent);
}

// Stores the offered base and answers whether it was accepted. The old entry is cleared even when
// the new one is refused. accountId and name must not point into the awaiting texts, since those
// are emptied before the copy.
bool setupBaseInfo(int32_t service, const char* accountId, bool isNewEmpty, int32_t rank, const char* name) {
    if (hasServiceAwaiting()) ZEV_LOG_WARNING("Setuping base info, but it already exists! Clear and setup new...\n");
    ZEV_ASSERT(accountId && *accountId && "accountId && *accountId");
    ZEV_ASSERT((isNewEmpty || (rank > 0 && name && *name)) && "isNewEmpty || (rank > 0 && name && *name)");
    clearAwaiting();
    if (!accountId || !*accountId || !name || (rank <= 0 && !isNewEmpty)) return false;
    // The player of this Game Center id refused a base before, so the offer is dropped and the
    // caller signs the service out.
    if (service == kGameCenter && !gIgnoredPlayerId.empty() && gameCenterPlayerId() == gIgnoredPlayerId.c_str()) {
        ZEV_LOG_INFO("Ignoring Game Center player Id...\n");
        return false;
    }
    gAwaitingService = service;
    gAwaitingAccountId = SimpleString<64>(accountId);
    gAwaitingBaseNewEmpty = isNewEmpty;
    gAwaitingBaseRank = rank;
    gAwaitingBaseName = SimpleString<64>(name);
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    // Called after all fields are set, so the listener can read the rank, the name and the
    // new-base flag right away.
    if (base && base->getListener()) base->getListener()->onAccountServiceHasConnectedBase();
    return true;
}

// Relies on kNoService being larger than every service number in use, 12 included.
bool hasServiceAwaiting() { return gAwaitingService < kNoService; }
bool isAwaitingBaseNewEmpty() { return gAwaitingBaseNewEmpty; }
int32_t getAwaitingBaseRank() { return gAwaitingBaseRank; }
const char* getAwaitingBaseName() { return gAwaitingBaseName.c_str(); }

bool cancelServiceAwaiting() {
    if (!hasServiceAwaiting()) {
        __zev_assert(__FILE__, __LINE__, "hasServiceAwaiting()");
        return false;
    }
    // Remembers the refusal so the same player is not asked again. It holds until changeBase or
    // signInGameCenter(true) empties the id.
    if (gAwaitingService == kGameCenter) writeIgnored(gameCenterPlayerId().c_str());
    signOutAndClear(gAwaitingService);
    return true;
}

// Accepts the awaiting base and starts the migration. The entry is kept, because onEvent still
// needs its service number for the sign-in afterwards.
bool changeBase() {
    if (!hasServiceAwaiting()) {
        __zev_assert(__FILE__, __LINE__, "hasServiceAwaiting()");
        return false;
    }
    if (gAwaitingService == kGameCenter && !gIgnoredPlayerId.empty()) writeIgnored("");
    gameAPI::accMigration::perform_migration(gAwaitingAccountId.c_str());
    gMigrating = true;
    return true;
}

// Pass true for a sign-in the player asked for: it lifts an earlier refusal, so setupBaseInfo can
// offer the base again.
void signInGameCenter(bool forgetIgnored) {
    if (forgetIgnored && !gIgnoredPlayerId.empty()) writeIgnored("");
    account_new::signInService(kGameCenter);
}

void showAchievementsUI() {
    if (platform::gameCenterIsLoggedIn()) {
        platform::gameCenterShowAchievementsUI();
        return;
    }
    // Set before the sign-in starts, so a state event raised during that call already finds the
    // wish.
    gShowAchievementsAfterSignIn = true;
    signInGameCenter(true);
}

}  // namespace game_account
