/*
 * Sends the inventory's requests to the game server and takes in their answers. A send stores the
 * request's handle and subscribes to the finish event; the answer clears the handle, unsubscribes,
 * then either refunds the payment or loads the new inventory and announces the outcome. The handle
 * doubles as the busy flag, so a second send is refused until the first is answered.
 */
#include <cstdint>
#include <cstdio>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/modules.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {

bool Inventory::canSendRequest() const { return isOwnMode() && !mRequestHandle; }

bool Inventory::sendRequest(const char* name, const KeyValues& args) {
    // The inventory of a base that ended asks nothing more.
    if (hasEnded()) return false;
    const bool can = canSendRequest() && name && *name;
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    char url[512];
    std::snprintf(url, sizeof(url), "%s/%s", profile::getBaseUrl(), name);
    mRequestHandle = protocol::makeRequest(url, args, profile::getGameAPIQueue());
    if (!mRequestHandle) {
        ZEV_ASSERT(mRequestHandle != 0);
        return false;
    }
    event::subscribe(EVENT_GS_REQUEST_FINISHED, this);
    return true;
}

bool Inventory::requestCurrentModules() { return sendRequest("player_modules", KeyValues()); }

void Inventory::onEvent(unsigned char event, void* data) {
    auto* response = static_cast<GSProtocol::Response*>(data);
    // The event code is tested before the response is read, since data has this type only for that
    // event. The handle comparison then drops the answers to other requests.
    if (event != EVENT_GS_REQUEST_FINISHED || !response || !mRequestHandle || response->request != mRequestHandle)
        return;
    // Handle and pending payment are cleared before any event fires, so a listener that sends a
    // new request isn't refused as busy and its payment isn't mixed with this one.
    mRequestHandle = nullptr;
    event::unsubscribe(EVENT_GS_REQUEST_FINISHED, this);
    const Payment payment = mPendingPayment;
    mPendingPayment = Payment();
    if (response->status != GSProtocol::Response::sCompleted || response->errorCode != 0) {
        refund(payment);
        event::fire(EVENT_GS_REQUEST_ERROR, response);
        return;
    }
    game_logic::modules::PlayerModules answer;
    // An answer that is no inventory is damaged input: logged, then reported as a failed update.
    const bool parsed = answer.ParseFromArray(response->data, static_cast<int>(response->dataSize));
    if (!parsed) ZEV_LOG_ERROR("Module inventory answer couldn't be read (%u bytes)\n", response->dataSize);
    const bool success = parsed && load(&answer);
    // The result travels in the pointer value itself, 1 or 0: a receiver casts it back and must
    // not dereference it.
    event::fire(EVENT_MODULE_INVENTORY_UPDATED, reinterpret_cast<void*>(static_cast<intptr_t>(success)));
    if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onModuleInventoryUpdated(success ? 1 : 0);
}

}  // namespace gameAPI
