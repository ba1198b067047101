/*
 * Sends two kinds of request for moving an account and recognises each answer by its request
 * handle, because the finished-request event is shared with other senders. A confirmed switch
 * takes two stages: the id first travels in a queued object, then moves to
 * gPendingMigrationAccountId just before the restart, where takePendingAccountId picks it up.
 * Answers arrive only between subscribe and unsubscribe, and they reach the script listener only
 * while the own base is the current one.
 */
#include "sources/gameAPI/services/account_migration.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/services/offline_mode.h"

namespace {

using gameAPI::StarBase;

constexpr const char* kPathPrefix = "proto_gs_api/credentials/init/";
// One less than the 64 bytes of takePendingAccountId's buffer, so an id cut to this length fits
// there with its terminating zero.
constexpr size_t kMaxAccountId = 63;
constexpr size_t kMaxToken = 15;

GSRequest* gRequestMigrationKeyHandle = nullptr;
GSRequest* gValidateMigrationKeyHandle = nullptr;
std::string gPendingMigrationAccountId;
bool gSubscribed = false;

// Reads no further than limit bytes, so the text needs no terminator within them; null gives an
// empty string. With a limit of 15, a token of 20 characters keeps its first 15.
std::string cut(const char* text, size_t limit) { return text ? std::string(text, strnlen(text, limit)) : ""; }

GSRequest* send(const char* action, const KeyValues& args) {
    const std::string path = std::string(kPathPrefix) + action;
    return gameAPI::protocol::makeRequest(path.c_str(), args, GSProtocol::getDefaultQueue());
}

// Switches the account once the queue runs it, then leaves the queue.
class DeferredSetAccountIdCaller final : public Vary {
public:
    explicit DeferredSetAccountIdCaller(const char* accountId) : mAccountId(cut(accountId, kMaxAccountId)) {}
    bool update(float) override {
        chat::disconnect();
        // Stopping also deletes the saved offline state, so the tutorial progress of this account
        // is not met again after the switch.
        if (offline_mode::isActive()) offline_mode::stop();
        // Stored before the restart is requested, so the id is in place when the restarted game
        // asks for it.
        gPendingMigrationAccountId = mAccountId;
        client_services::restartToHUD();
        return false;
    }
    // The object was created with new in perform_migration and nobody else keeps it, so it frees
    // itself here and must not be touched afterwards.
    void onRemovedFromQueue() override { delete this; }

private:
    std::string mAccountId;
};

GameAPIEventHandler* ownListener() {
    // Null in any mode but the own base's; an answer that arrives during an attack is dropped
    // without a call.
    StarBase* base = gameAPI::profile::getStarBase();
    return base && base->getMode() == gameAPI::modeOwn ? base->getListener() : nullptr;
}

}  // namespace

namespace gameAPI::accMigration {

void subscribe() {
    if (gSubscribed) return;
    event::subscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
    gSubscribed = true;
}

void unsubscribe() {
    if (gSubscribed) event::unsubscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
    gSubscribed = false;
    // With the handles forgotten, an answer still under way matches nothing if it arrives after a
    // new subscribe.
    gRequestMigrationKeyHandle = gValidateMigrationKeyHandle = nullptr;
}

bool obtainKey() {
    if (!profile::getStarBase()) return false;
    // A second call overwrites the handle, so only the answer to the latest request is recognised.
    gRequestMigrationKeyHandle = send("generate_account_token", KeyValues());
    ZEV_ASSERT(gRequestMigrationKeyHandle != nullptr);
    return true;
}

void checkKeyOnServer(const char* token) {
    KeyValues args;
    addKeyValue(args, "token", token ? token : "");
    gValidateMigrationKeyHandle = send("find_account_by_token", args);
    ZEV_ASSERT(gValidateMigrationKeyHandle != nullptr);
}

void perform_migration(const char* accountId) {
    ZEV_LOG_INFO("Account migration confirmed '%s'\n", game_tools::maskSecret(accountId).c_str());
    auto* caller = new DeferredSetAccountIdCaller(accountId);
    // When the queue refuses the object, it still belongs to this function and has to be freed
    // here.
    if (!vary::addToQueue(caller, game_queues::kRootQueue)) delete caller;
}

bool takePendingAccountId(char (&out)[64]) {
    // Copied before the string is cleared; out becomes an empty string when nothing is pending.
    std::snprintf(out, sizeof(out), "%s", gPendingMigrationAccountId.c_str());
    const bool pending = !gPendingMigrationAccountId.empty();
    gPendingMigrationAccountId.clear();
    return pending;
}

void onEvent(unsigned char event, void* data) {
    if (event != EVENT_GS_REQUEST_FINISHED || !data) return;
    const auto& response = *static_cast<const GSProtocol::Response*>(data);
    // A null handle has to be turned away here, since both stored handles are null while idle and
    // would compare equal to it.
    if (!response.request) return;
    const bool failed = response.status != GSProtocol::Response::sCompleted;
    const plist::Elem info(response.info);
    if (response.request == gRequestMigrationKeyHandle) {
        // Cleared before the listener is called, so a new request started from inside the callback
        // keeps its handle.
        gRequestMigrationKeyHandle = nullptr;
        GameAPIEventHandler* listener = ownListener();
        if (!listener) return;
        if (failed) {
            // A failure uses the same callback as a token, told apart by the text "Error" and a
            // ttl of 0.
            listener->onSecretKeyObtained("Error", 0);
            return;
        }
        const std::string token = cut(info.getElem("token").getString(""), kMaxToken);
        listener->onSecretKeyObtained(token.c_str(), info.getElem("ttl").getInt(0));
    } else if (response.request == gValidateMigrationKeyHandle) {
        gValidateMigrationKeyHandle = nullptr;
        GameAPIEventHandler* listener = ownListener();
        if (!listener) return;
        if (failed) {
            listener->onSecretKeyInvalidated("statusFailed");
        } else if (info.getElem("exists").getBool(false)) {
            const std::string accountId = cut(info.getElem("account_id").getString(""), kMaxAccountId);
            // The base cannot be null here, because ownListener has just taken the listener from
            // it.
            listener->onSecretKeyValidated(accountId.c_str(), info.getElem("new_level").getInt(0),
                                           profile::getStarBase()->getRank());
        } else {
            listener->onSecretKeyInvalidated("wrongKey");
        }
    }
}

}  // namespace gameAPI::accMigration
