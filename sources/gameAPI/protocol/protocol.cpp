/*
 * Gathers user actions into one shared batch and posts it as requests whose answers it watches.
 * The start functions reset the channel and set the mode; the one given a URL may also register
 * two timers, one queuing the heartbeat and counting idle time, the other sending. The action
 * functions check range and mode, then pass through queueAction, which numbers the action and
 * appends it to the batch. sendActions turns the batch into a request and records its handle, and
 * onEvent drops that handle when the answer arrives. init must come first, because without its
 * subscription the handles stay in flight and block unforced sends.
 */
#include "sources/gameAPI/protocol/protocol.h"

#include <cstring>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "sources/gameAPI/game_errors.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/action_message.h"
#include "sources/gameAPI/protocol/channel_state.h"
#include "sources/gameAPI/protocol/proto/user_actions.pb.h"
#include "sources/gameAPI/star_base_mode.h"

namespace gameAPI::protocol {

ChannelState gChannel;

}  // namespace gameAPI::protocol

namespace {

using gameAPI::protocol::gChannel;

constexpr int32_t kDefaultOnlineStatusSeconds = 60;
constexpr int32_t kDefaultMaxNoActionSeconds = 600;

int32_t gameSetting(const char* path, int32_t fallback) {
    return plist::Elem(config::get(ctConfig)).getElemByPath(path).getInt(fallback);
}

// kModeStopped is 6, just past the modes 0 to 5 that start accepts, so a stopped channel fails the
// upper bound.
bool isRunning() { return gChannel.mode >= 0 && gChannel.mode < gameAPI::numStarBaseModes; }

bool isWatched(GSRequest* handle) {
    for (GSRequest* inFlight : gChannel.inFlight)
        if (inFlight == handle) return true;
    return false;
}

void forgetInFlight(GSRequest* handle) {
    std::erase(gChannel.inFlight, handle);
}

// Ticks in the modes accepted by hasHeartbeat. The heartbeat is queued with force set, so it
// passes a disabled channel, and without the activity flag, so it does not refill the idle
// countdown and keep an abandoned session alive.
void heartbeatHandler(float step) {
    const int32_t mode = gameAPI::profile::getStarBaseMode();
    if (mode < 0 || gChannel.expired) return;
    const int64_t now = zev_time::getSecondsSince1970();
    if (now >= gChannel.nextHeartbeatTime) {
        gameAPI::protocol::addAction("is_online", nullptr, 0, 0, true, false, true);
        gChannel.nextHeartbeatTime = now + gameSetting("game.send_online_status_time", kDefaultOnlineStatusSeconds);
    }
    // Idle time counts only on a started base in own or editor mode; an attack with a heartbeat
    // never expires here.
    if (!gameAPI::profile::isStarBaseStarted() || (mode != gameAPI::modeOwn && mode != gameAPI::modeEditor))
        return;
    gChannel.noActionTimeLeft -= step;
    if (gChannel.noActionTimeLeft > 0) return;
    // Set before the event fires, so later ticks return at the top and the expiry is reported once
    // per start. The response carries no request handle, only the error code.
    gChannel.expired = true;
    GSProtocol::Response expiry(nullptr, nullptr, "", -1);
    expiry.errorCode = game_errors::kErrorSessionExpired;
    event::fire(EVENT_GS_REQUEST_ERROR, &expiry);
}

// Time keeps adding up while a batch is unanswered, so the next send follows promptly after the
// answer. Subtracting the interval instead of zeroing keeps the remainder: with an interval of 2 s
// and 5 s accumulated, one send leaves 3 s, and the next tick with nothing in flight sends again.
void sendHandler(float step) {
    gChannel.accumulated += step;
    if (!gChannel.inFlight.empty()) return;
    if (gChannel.accumulated < gChannel.sendInterval) return;
    gChannel.accumulated -= gChannel.sendInterval;
    gameAPI::protocol::sendActions(false);
}

bool hasHeartbeat(int32_t mode, bool attackHeartbeat) {
    return mode == gameAPI::modeOwn || mode == gameAPI::modeEditor ||
           (mode == gameAPI::modeAttack && attackHeartbeat);
}

// Drops the batch, pending production and hits, so anything worth sending must go out before this
// call. It also lifts a script's setDisabled and an expiry. The next action index, the handles in
// flight, the attack heartbeat flag and the proxy are left alone; callers set or clear those
// themselves.
void resetChannel(int32_t mode) {
    gChannel.mode = mode;
    gChannel.actionsUrl.clear();
    gChannel.sendInterval = 0;
    gChannel.accumulated = 0;
    gChannel.expired = false;
    gChannel.disabled = false;
    gChannel.timers = false;
    gChannel.maxNoActionTime = static_cast<float>(gameSetting("game.max_no_action_time", kDefaultMaxNoActionSeconds));
    gChannel.noActionTimeLeft = gChannel.maxNoActionTime;
    gChannel.nextHeartbeatTime =
        zev_time::getSecondsSince1970() + gameSetting("game.send_online_status_time", kDefaultOnlineStatusSeconds);
    gameAPI::protocol::resetProduction();
    clearKeyValues(gChannel.batch);
    gChannel.hits.clear();
}

}  // namespace

namespace gameAPI::protocol {

void init() {
    gChannel.inFlight.clear();
    gChannel.nextActionIndex = 0;
    gChannel.mode = kModeStopped;
    resetProduction();
    clearKeyValues(gChannel.batch);
    event::subscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
}

// Stopping comes first because it may still send a last batch; the handles are then dropped and
// the subscription ends.
void shutdown() {
    stop();
    gChannel.inFlight.clear();
    event::unsubscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
}

void start(int32_t mode, bool attackHeartbeat, const char* actionsUrl, uint32_t sendIntervalMs,
           uint32_t nextActionIndex) {
    ZEV_ASSERT(mode >= 0 && mode < gameAPI::numStarBaseModes && actionsUrl);
    if (mode < 0 || mode >= gameAPI::numStarBaseModes || !actionsUrl) return;
    // The old base's actions must leave for the old URL before resetChannel clears it.
    if (isRunning()) stop();
    resetChannel(mode);
    gChannel.attackHeartbeat = attackHeartbeat;
    gChannel.actionsUrl.assign(actionsUrl, std::min<size_t>(std::strlen(actionsUrl), kMaxActionsUrl));
    gChannel.sendInterval = static_cast<float>(sendIntervalMs) * 0.001f;
    gChannel.nextActionIndex = nextActionIndex;
    // resetChannel has just cleared this flag. It tells stop that there are handlers to remove and
    // a URL to send to.
    gChannel.timers = true;
    if (hasHeartbeat(mode, attackHeartbeat)) vary::addHandler(&heartbeatHandler, game_queues::kRootQueue);
    if (mode != gameAPI::modeDeveloper) vary::addHandler(&sendHandler, game_queues::kGameAPIQueue);
}

// Leaves the timers flag false, so a later stop discards the collected batch instead of sending
// it.
void start(int32_t mode, uint32_t nextActionIndex) {
    ZEV_ASSERT(mode >= 0 && mode < gameAPI::numStarBaseModes);
    if (mode < 0 || mode >= gameAPI::numStarBaseModes) return;
    if (isRunning()) stop();
    resetChannel(mode);
    gChannel.nextActionIndex = nextActionIndex;
}

// The forced send needs the mode, URL and batch, so it precedes resetChannel. The handler
// conditions mirror those in start and must change together with them. Clearing the handles means
// that answers arriving later no longer match in onEvent and are ignored.
void stop() {
    if (!isRunning()) return;
    if (gChannel.timers) {
        if (gChannel.mode != gameAPI::modeDeveloper) {
            sendActions(true);
            vary::removeHandler(&sendHandler);
        }
        if (hasHeartbeat(gChannel.mode, gChannel.attackHeartbeat)) vary::removeHandler(&heartbeatHandler);
    }
    gChannel.inFlight.clear();
    resetChannel(kModeStopped);
}

int32_t getMode() { return gChannel.mode; }
uint32_t getNextActionIndex() { return gChannel.nextActionIndex; }
uint32_t getSendIntervalMs() { return static_cast<uint32_t>(gChannel.sendInterval * 1000.0f); }
bool isExpired() { return gChannel.expired; }
bool isDisabled() { return gChannel.disabled; }
void setDisabled(bool disabled) { gChannel.disabled = disabled; }
// Shares the flag with the idle timeout but fires no event; the heartbeat stops as well.
void disableActions() { gChannel.expired = true; }

void resetNoActionTime() { gChannel.noActionTimeLeft = gChannel.maxNoActionTime; }

namespace {

// Queues an action with an argument list of any length.
bool queueAction(const char* name, const ActionParam* params, int32_t count, int64_t timeOfAction,
                 bool flushProduction, bool activity, bool force) {
    if (gChannel.expired) return false;
    if (count < 0 || (count > 0 && !params) || !name) {
        ZEV_ASSERT(!"Invalid action arguments!");
        return false;
    }
    // A disabled channel still answers true, and activity still resets the idle countdown, but no
    // index is used up, so the numbering has no gap. Production is flushed first, so that it
    // enters the batch ahead of the action that follows it.
    if (!gChannel.disabled || force) {
        if (gChannel.mode == gameAPI::modeOwn && flushProduction) flushStarPortProduction();
        appendAction(gChannel.batch, name, params, count, timeOfAction, gChannel.nextActionIndex++);
    }
    if (activity) resetNoActionTime();
    return true;
}

}  // namespace

bool addAction(const char* name, const ActionParam* params, int32_t count, int64_t timeOfAction, bool flushProduction,
               bool activity, bool force) {
    // The limit of six applies to this entry point only; addTutorialAttackAction and
    // addStarBaseActionParams call queueAction directly to carry longer lists.
    if (count > kMaxActionParams) {
        ZEV_ASSERT(!"Invalid action arguments!");
        return false;
    }
    return queueAction(name, params, count, timeOfAction, flushProduction, activity, force);
}

bool addStarBaseAction(int32_t action, const ActionParam* params, int32_t count) {
    if (action < 0 || action >= numStarBaseActions) {
        ZEV_ASSERT(action < numStarBaseActions);
        return false;
    }
    // Model code may run in other modes too, so this counts as success and queues nothing. Compare
    // addMiscellaneousAction, which answers false.
    if (gChannel.mode != gameAPI::modeOwn) return true;
    return addAction(getStarBaseActionName(action), params, count, 0, true, true, false);
}

bool addDeveloperAction(int32_t action, const ActionParam* params, int32_t count) {
    if (action < 0 || action >= numStarBaseDeveloperActions) {
        ZEV_ASSERT(action < numStarBaseDeveloperActions);
        return false;
    }
    if (gChannel.mode != gameAPI::modeDeveloper) {
        ZEV_ASSERT(gChannel.mode == gameAPI::modeDeveloper);
        return true;
    }
    return addAction(getDeveloperActionName(action), params, count, 0, true, true, false);
}

bool addEditorAction(int32_t action, const ActionParam* params, int32_t count) {
    if (action < 0 || action >= numStarBaseEditorActions) {
        ZEV_ASSERT(action < numStarBaseEditorActions);
        return false;
    }
    if (gChannel.mode != gameAPI::modeEditor) {
        ZEV_ASSERT(gChannel.mode == gameAPI::modeEditor);
        return true;
    }
    return addAction(getEditorActionName(action), params, count, 0, true, true, false);
}

bool addAttackAction(int32_t action, const ActionParam* params, int32_t count) {
    // Index 5 is refused because hits are summed per building and flushed by sendActions.
    if (action < 0 || action >= numAttackActions || action == aaBuildingHit) {
        ZEV_ASSERT(action < numAttackActions && action != aaBuildingHit);
        return false;
    }
    if (gChannel.mode != gameAPI::modeAttack) return true;
    return addAction(getAttackActionName(action), params, count, 0, true, true, false);
}

bool addTutorialAttackAction(int32_t action, const ActionParam* params, int32_t count) {
    if (action < 0 || action >= numTutorialAttackActions) {
        ZEV_ASSERT(action < numTutorialAttackActions);
        return false;
    }
    if (gChannel.mode != gameAPI::modeAttack) return true;
    // The index is only range-checked; the action goes out under this fixed name.
    return queueAction("set_tutorial_info", params, count, 0, true, true, false);
}

bool addStarBaseActionParams(int32_t action, const ActionParam* params, int32_t count) {
    if (action < 0 || action >= numStarBaseActions) {
        ZEV_ASSERT(action < numStarBaseActions);
        return false;
    }
    if (gChannel.mode != gameAPI::modeOwn) return true;
    return queueAction(getStarBaseActionName(action), params, count, 0, true, true, false);
}

bool addMiscellaneousAction(int32_t action, const ActionParam* params, int32_t count) {
    if (action < 0 || action >= numMiscellaneousActions) {
        ZEV_ASSERT(action < numMiscellaneousActions);
        return false;
    }
    if (gChannel.mode != gameAPI::modeOwn) return false;
    return addAction(getMiscellaneousActionName(action), params, count, 0, true, true, false);
}

void sendActions(bool forced) {
    if (!isRunning()) return;
    if (!gChannel.inFlight.empty() && !forced) return;
    // Summed production and hits must be flushed before the empty check, or a batch made up of
    // nothing else would be left unsent.
    if (gChannel.mode == gameAPI::modeOwn) flushStarPortProduction();
    if (gChannel.mode == gameAPI::modeAttack) flushBuildingHits();
    if (isKeyValuesEmpty(gChannel.batch)) return;
    GSQueue* queue = profile::getGameAPIQueue();
    ZEV_ASSERT(GSProtocol::hasQueue(queue));
    // The proxy is offered the batch first; a null handle from it passes the batch on to the
    // server queue.
    GSRequest* handle = gChannel.proxy ? gChannel.proxy(gChannel.actionsUrl.c_str(), gChannel.batch, queue) : nullptr;
    if (!handle && queue) {
        handle = GSProtocol::makeRequest(gChannel.actionsUrl.c_str(), gChannel.batch, queue);
        ZEV_ASSERT(handle != nullptr);
    }
    // Every batch in flight is watched, so a failed earlier one is not missed behind a forced later one.
    if (handle) gChannel.inFlight.push_back(handle);
    clearKeyValues(gChannel.batch);
}

bool flushActions(bool atNextTick) {
    // Filling the accumulator makes sendHandler pass its interval test on its next tick, though it
    // still waits for a batch in flight. The other branch sends at once, even with one in flight.
    if (atNextTick)
        gChannel.accumulated = gChannel.sendInterval;
    else
        sendActions(true);
    return true;
}

GSRequest* makeRequest(const char* url, const KeyValues& args, GSQueue* queue) {
    // Forced, so that the actions are issued before a request that may depend on them, even while
    // an earlier batch is unanswered.
    sendActions(true);
    if (gChannel.proxy)
        if (GSRequest* handle = gChannel.proxy(url, args, queue)) return handle;
    return GSProtocol::makeRequest(url, args, queue);
}

void setRequestProxy(RequestProxy proxy) { gChannel.proxy = proxy; }

const KeyValues& getBatch() { return gChannel.batch; }
uint32_t getBatchesInFlight() { return static_cast<uint32_t>(gChannel.inFlight.size()); }

// Finished events also arrive for requests that are not action batches, so handles not in the
// watched list are ignored. Completed and cancelled batches end quietly; any other status is
// passed on as an error.
void onEvent(unsigned char event, void* data) {
    if (event != EVENT_GS_REQUEST_FINISHED || !data) return;
    auto* response = static_cast<GSProtocol::Response*>(data);
    if (!isWatched(response->request)) return;
    // Removed before the outcome is examined, so a failed batch also reopens the way for
    // sendHandler, and listeners to the error no longer see it in flight.
    forgetInFlight(response->request);
    if (response->status == GSProtocol::Response::sCompleted || response->status == GSProtocol::Response::sCancelled)
        return;
    ZEV_LOG_INFO("Action request (%ld) failed: %s (%s)!\n", reinterpret_cast<long>(response->request),
                 response->errorName ? response->errorName : "", response->errorMessage ? response->errorMessage : "");
    event::fire(EVENT_GS_REQUEST_ERROR, response);
}

}  // namespace gameAPI::protocol
