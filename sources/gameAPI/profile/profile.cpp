/*
 * Keeps one star base loaded at a time and turns game-server answers into it. A request function
 * fills an argument list and sendBaseRequest stops the loaded base, records the request in gSent
 * and sends it; the answer comes back through onEvent, which picks the handler by comparing
 * request handles. A star-base answer is checked first, then the old base is dropped, gSent
 * becomes gLoaded, the builder makes the new base and the action channel starts. An answer that
 * builds nothing restarts the base that was stopped. Since posted events reach scripts that may
 * end the session, code after them compares gSessionSerial before touching shared state. init must
 * run before requests are sent, because it creates the queue they use.
 */
#include "sources/gameAPI/profile/profile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/notification.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/tools.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/game_state.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/profile/answer_documents.h"
#include "sources/gameAPI/profile/base_answer_check.h"
#include "sources/gameAPI/profile/local_profile.h"
#include "sources/gameAPI/profile/request_args.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::profile::LoadedBase;
using game_logic::profile_data::ProfileData;

constexpr uint32_t kQueueCapacity = 32;
constexpr uint32_t kQueueTimeout = 15;
constexpr int32_t kQueueAttempts = 4;
constexpr int32_t kQueueSlowThreshold = 5;
// Caps both the stored request path and the channel URL made from it.
constexpr size_t kMaxBaseUrl = 255;
constexpr size_t kMaxSourceAccountId = 63;
// The own-base request lists configuration MD5s from this index on; indexes 0 to 3 are left out.
constexpr int32_t kFirstGameConfig = 4;

// Indexed by StarBaseSearchParam, so the order must follow the enum: sbspFBId is 2 and gives
// "fb_id".
const char* const kSearchKeys[gameAPI::profile::numStarBaseSearchParams] = {"game_center_id", "email", "fb_id",
                                                                             "player_name"};

// What a star-base request asked for. The request in flight keeps its own; once its answer is built it becomes
// the loaded base's, and the attack start reads it from there.
struct BaseRequest {
    // The path without its action. Later requests append to it: "/enter", "/finish", "/set_name"
    // and "/apply_actions".
    std::string baseUrl{};
    // A revenge attack starts without "player_id" among its arguments.
    bool revenge = false;
    // A corporation-war attack: its preview does not start the battle by itself.
    bool warAttack = false;
    // Repeated at the attack's start, so that preview and start carry the same flag.
    bool reinforcement = false;
    // The developer attack group's star port; it replaces the one the attack starts with.
    int32_t debugStarPortId = -1;
};

// What is needed to put a base back into play without asking the server: the base, the request it
// came from and the channel's settings. While base is set, dropStarBase does not end it and the
// next own-base request takes it back.
struct KeptBase {
    LoadedBase* base = nullptr;
    BaseRequest request;
    uint32_t sendIntervalMs = 0;
    uint32_t nextActionIndex = 0;
    bool heartbeat = true;
};

bool gInited = false;
// Bumped at every init and shutdown: an answer whose build saw it change belongs to a session that has ended.
uint64_t gSessionSerial = 0;
// Created by init and removed by shutdown; account_new is lent the same queue for that time.
GSQueue* gGameAPIQueue = nullptr;
gameAPI::profile::base_builder::Builder gBuilder;
// Set by setStarBase or from the kept base, and cleared by dropStarBase before the base is ended.
// It may point to the same base as gKept.base.
LoadedBase* gStarBase = nullptr;
KeptBase gKept;
// The request the loaded base was built from, and the star-base request in flight.
BaseRequest gLoaded;
// Copied to gLoaded when its answer is built, and set back to gLoaded when the request builds
// nothing.
BaseRequest gSent;
// The loaded base was stopped while the request in flight is answered; a refused answer starts it again.
bool gPausedForRequest = false;
// Stays until a star base is built, so an own-base request that failed sends it again on the next
// try.
std::string gSourceAccountId;
// The four handles are compared with a response's request in onEvent. Null means no such request
// is awaited, and an answer whose handle was cleared meanwhile is ignored.
GSRequest* gRequestStarBaseHandle = nullptr;
GSRequest* gSearchStarBaseHandle = nullptr;
GSRequest* gRequestAttackHandle = nullptr;
GSRequest* gRequestSetPlayerNameHandle = nullptr;
// False while the last attack search carried "query_session"; a 404 then leads to one more search
// without it.
bool gSearchWithoutSession = true;
// The attack timer of the current attack base: enabled means no attack heartbeat.
bool gAttackTimerEnabled = true;
std::string gAttackSessionId;
// Neither tracking flag is reset by init or shutdown, so each analytics event goes out once per
// process, not once per session.
bool gOwnEnterTracked = false;
bool gOwnEnterFinishTracked = false;
// Cleared once the answer is handled, so a builder must copy whatever it wants to keep from it.
ProfileData gAnswer;

bool hasText(const char* text) { return text && *text; }

// The URL comes from gLoaded, not from the base, so gLoaded must already hold this base's request
// when this is called.
void startChannel(LoadedBase* base, uint32_t sendIntervalMs, uint32_t nextActionIndex, bool heartbeat) {
    // The cut falls on the joined text: "/apply_actions" has 14 characters, so a path of up to 241
    // keeps the suffix whole.
    const std::string url = (gLoaded.baseUrl + "/apply_actions").substr(0, kMaxBaseUrl);
    gameAPI::protocol::start(base->getMode(), heartbeat, url.c_str(), sendIntervalMs, nextActionIndex);
}

// The attack-session id sent with the next search; none while no attack base with a status is loaded.
const char* attackSession() {
    if (!gStarBase || gStarBase->getAttackStage() == LoadedBase::AttackStage::none) return nullptr;
    // An empty id counts as none, which makes the next search go out without "query_session".
    return gAttackSessionId.empty() ? nullptr : gAttackSessionId.c_str();
}

// The server copy of the local profile from the own base's key/value storage.
void takeServerProfile(const ProfileData& answer) {
    // Points into the answer instead of copying the stored profile; the answer outlives the call
    // below.
    const std::string* bytes = nullptr;
    std::string md5;
    // The whole list is read because the two keys may come in either order; of a repeated key the
    // last item wins.
    for (const auto& item : answer.key_value_storage().items()) {
        if (item.key() == "profileServer") bytes = &item.value();
        // An MD5 written as hexadecimal text has 32 characters; anything after them is dropped.
        if (item.key() == "profileServerMD5") md5 = item.value().substr(0, 32);
    }
    // Without "profileServer" nothing is handed over, even if an MD5 was present.
    if (bytes) game::setProfile(bytes->data(), static_cast<uint32_t>(bytes->size()), md5.c_str());
}

// Posts event 132 with the loaded base and ends it (unless kept); the request records stay as they are. Both reach
// the scripts, which may stop the session (an error alert does) and start another: false then, and nothing more is
// done, since what follows would act on the session that may stand now.
bool dropStarBase() {
    // Remembered before the first call that can reach scripts, and compared after each such call.
    const uint64_t session = gSessionSerial;
    LoadedBase* base = gStarBase;
    // Posted while gStarBase is still set, so handlers can read the departing base through
    // getLoadedBase. It is posted with null when no base is loaded.
    event::fire(EVENT_STAR_BASE_RELEASED, base);
    if (gSessionSerial != session) return false;
    // Cleared before end, so code reached from there no longer finds the base that is going away.
    gStarBase = nullptr;
    gPausedForRequest = false;
    // A kept base merely stops being the current one; its owner is now gKept.
    if (base && base != gKept.base) base->end();
    if (gSessionSerial != session) return false;
    gameAPI::protocol::stop();
    // Answers to the old base's attack or name request now match no handle and are ignored. The
    // star-base handle is left alone, because this also runs while that request's answer is being
    // built.
    gRequestAttackHandle = gRequestSetPlayerNameHandle = nullptr;
    return true;
}

// The reason a star base answer cannot be built, "" once it is built. Nothing of a refused answer is built or
// installed, and the base the player had stays.
std::string buildFromAnswer(const GSProtocol::Response& response) {
    gAnswer.Clear();
    // The tests that judge the content stand before the first lasting change, so a refusal here
    // costs the player nothing.
    if (!response.data || response.dataSize == 0) return "the answer holds no star base";
    if (!gAnswer.ParseFromArray(response.data, static_cast<int>(response.dataSize)))
        return "the answer is no star base (it does not parse)";
    std::string refusal = gameAPI::profile::checkBaseAnswerShape(gAnswer);
    if (!refusal.empty()) return refusal;
    if (!gBuilder.checkRules || !gBuilder.build) return "no star base builder is installed";
    gameAPI::profile::AnswerDocuments documents(gAnswer);
    refusal = gBuilder.checkRules(gAnswer, documents);
    if (!refusal.empty()) return refusal;
    // From here the answer takes effect: its configuration documents go in, then the old base
    // goes. The refusals still possible below come from what scripts did meanwhile, not from the
    // answer.
    documents.install();
    if (!dropStarBase()) return "the session ended while the base it replaces was released";
    // Must precede the build: isRevenge, isWarAttack and getBaseUrl then already speak for the new
    // base while the builder runs, and startChannel takes its URL from here.
    gLoaded = gSent;
    // An answer without attack data counts as timer enabled, which gives a channel without
    // heartbeat.
    gAttackTimerEnabled = !gAnswer.has_attack_mode_data() || gAnswer.attack_mode_data().timer_enabled();
    // The builder is expected to hand its base to setStarBase; gStarBase is null until it does.
    gBuilder.build(gAnswer);
    // The build reaches the scripts, which may release the base (or ask for another) before it is started.
    if (!gStarBase) return "the star base was released while it was built";
    if (gStarBase->getMode() == gameAPI::modeOwn) takeServerProfile(gAnswer);
    const bool attack = gStarBase->getMode() == gameAPI::modeAttack;
    // setStarBase has already started the channel with a mode and index; this start adds the URL,
    // send interval and heartbeat. An attack numbers its actions from 0, while other modes go on
    // from the index in the answer.
    startChannel(gStarBase, gAnswer.value_17(), attack ? 0 : gAnswer.star_base().next_action_index(),
                 !gAttackTimerEnabled);
    // Consumed only now that a base stands; the earlier returns leave the id for another attempt.
    gSourceAccountId.clear();
    return {};
}

// A request that built nothing leaves the loaded base as it was.
void keepLoadedBase() {
    // Connection events are matched against gSent too, so it must not go on naming a request that
    // is over.
    gSent = gLoaded;
    // Starts the base only if sendBaseRequest stopped it; one that was not running before stays
    // stopped.
    if (gPausedForRequest && gStarBase) gStarBase->start();
    gPausedForRequest = false;
}

// A completed answer that was not built becomes the request's error, naming why.
void refuseAnswer(GSProtocol::Response& response, const std::string& refusal) {
    // Static because the response stores a bare pointer to the text and is then passed to the
    // error event's handlers. The next refusal overwrites it.
    static std::string message;
    message = refusal;
    ZEV_LOG_ERROR("Star base answer of '%s' refused: %s\n", response.url ? response.url : "", message.c_str());
    response.errorCode = GSProtocol::kErrorInvalidResponse;
    response.errorName = "StarBaseAnswerRefused";
    response.errorMessage = message.c_str();
}

// Settles one star-base request. A built base posts event 130; a completed but refused answer is
// rewritten as an error; a 404 to a search with a session repeats the search; whatever remains is
// posted as a request error.
void onStarBaseAnswer(GSProtocol::Response& response) {
    const uint64_t session = gSessionSerial;
    const std::string refusal = buildFromAnswer(response);
    // The answer of a session that ended while it was built: the session that may stand now is left as it is.
    if (gSessionSerial != session) {
        ZEV_LOG_WARNING("Star base answer of '%s' dropped: %s\n", response.url ? response.url : "", refusal.c_str());
        return;
    }
    if (!gOwnEnterFinishTracked) {
        gOwnEnterFinishTracked = true;
        const bool succeeded = refusal.empty() && response.status == GSProtocol::Response::sCompleted;
        char stats[kNetworkStatsTextSize] = "";
        formatNetworkStats(stats, succeeded ? 1 : 0, response.resultCode, response.stats);
        platform::trackAnalyticsEvent("start_game", "hlx_start", "request_to_owner_enter_finish", stats);
    }
    // Until this point isStarBaseRequesting is true and sendBaseRequest refuses, even for scripts
    // called during the build. Clearing it before the events lets their handlers ask for another
    // base.
    gRequestStarBaseHandle = nullptr;
    gAnswer.Clear();
    const bool built = refusal.empty() && response.status == GSProtocol::Response::sCompleted;
    // Runs before the error is posted, so handlers find the old base running again.
    if (!built) keepLoadedBase();
    if (response.status == GSProtocol::Response::sCompleted) {
        if (built) {
            event::fire(EVENT_STAR_BASE_READY, gStarBase);
            return;
        }
        refuseAnswer(response, refusal);
    }
    if (response.errorCode == 404 && !gSearchWithoutSession) {
        // The server knows the session no more: the search goes again without it.
        gAttackSessionId.clear();
        // The empty player id and cleared session make this a plain search, which sets
        // gSearchWithoutSession. A second 404 is therefore reported as an error and the search
        // does not loop.
        gameAPI::profile::requestStarBaseForAttack("", false, false);
        return;
    }
    event::fire(EVENT_GS_REQUEST_ERROR, &response);
}

// Start and finish share one handle, so the base's attack stage tells which was answered:
// goingToBattle means the start, finishing the end. Another stage, a missing base or an error code
// is posted as a request error.
void onAttackAnswer(GSProtocol::Response& response) {
    gRequestAttackHandle = nullptr;
    if (response.status == GSProtocol::Response::sCompleted && response.errorCode == 0 && gStarBase) {
        const LoadedBase::AttackStage stage = gStarBase->getAttackStage();
        if (stage == LoadedBase::AttackStage::finishing) {
            // The finish hands its response on to the handlers, whereas the start below is posted
            // without data.
            event::fire(EVENT_ATTACK_FINISHED, &response);
            return;
        }
        if (stage == LoadedBase::AttackStage::goingToBattle) {
            event::fire(EVENT_ATTACK_STARTED, nullptr);
            return;
        }
    }
    event::fire(EVENT_GS_REQUEST_ERROR, &response);
}

void onPlayerNameAnswer(const GSProtocol::Response& response) {
    gRequestSetPlayerNameHandle = nullptr;
    // Starts as 3, the general failure, so unlisted codes and an answer without a name keep that
    // value.
    gameAPI::profile::PlayerNameResult result{3, ""};
    std::string name;
    if (response.status != GSProtocol::Response::sCompleted || response.errorCode != 0) {
        // For example code 555405 gives result 2, while an unlisted code such as 500 stays at 3.
        switch (response.errorCode) {
            case 555406: result.result = 4; break;
            case 555405: result.result = 2; break;
            case 555400: result.result = 1; break;
            default: break;
        }
    } else {
        name = plist::Elem(response.info).getElem("player_name").getString("");
        if (name.empty())
            ZEV_ASSERT(!"wtf?");
        else
            result.result = 0;
    }
    // Points into the local string, so a handler that needs the name after the event must copy it.
    result.name = name.c_str();
    event::fire(EVENT_PLAYER_NAME_RESULT, &result);
}

// An answer lacking the fields is still posted, as an empty player id that is offline. The id
// points into a local string and is valid during the event only.
void onSearchAnswer(const GSProtocol::Response& response) {
    gSearchStarBaseHandle = nullptr;
    const plist::Elem info(response.info);
    const std::string playerId = info.getElem("player_id").getString("");
    gameAPI::profile::PlayerSearchResult result{playerId.c_str(), info.getElem("player_online").getBool(false)};
    event::fire(EVENT_PLAYER_SEARCH_RESULT, &result);
}

bool isSessionUrl(const char* url, const std::string& baseUrl) {
    // The path may stand anywhere in the full URL, hence a substring search. The empty test is
    // needed because an empty path would be found in every URL.
    return !baseUrl.empty() && std::strstr(url, baseUrl.c_str());
}

// Follow-up requests are built on the loaded base's path, so they need one, and they must not go
// out while a star-base request or a player search is awaiting its answer.
bool canRequestFromBase() { return !gLoaded.baseUrl.empty() && !gameAPI::profile::isStarBaseRequesting(); }

GSRequest* send(const std::string& url, const KeyValues& args) {
    return gameAPI::protocol::makeRequest(url.c_str(), args, gGameAPIQueue);
}

}  // namespace

namespace gameAPI::profile {

// Begins a session: the queue comes first, then its users, and last the serial that marks earlier
// work as outdated.
void init() {
    ZEV_ASSERT(!gInited);
    ZEV_ASSERT(gGameAPIQueue == nullptr);
    gGameAPIQueue = GSProtocol::createQueue(kQueueCapacity, false, kQueueTimeout, kQueueAttempts, false);
    GSProtocol::setQueueSlowThreshold(gGameAPIQueue, kQueueSlowThreshold);
    account_new::setRequestQueue(gGameAPIQueue);
    gSourceAccountId.clear();
    gStarBase = nullptr;
    vary::createQueue(game_queues::kGameAPIQueue, game_queues::kGameAPIQueueDesc);
    event::subscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
    event::subscribeHandler(EVENT_GS_CONNECTION_STATE, &onEvent);
    protocol::init();
    gInited = true;
    ++gSessionSerial;
}

// Ends the session and does nothing when none is open. The base is released while the queue and
// the event subscriptions still exist, because event 132 reaches scripts. A kept base survives
// this and is ended by dropKeptBase.
void shutdown() {
    if (!gInited) return;
    protocol::shutdown();
    releaseStarBase();
    if (gGameAPIQueue) GSProtocol::removeQueue(gGameAPIQueue);
    account_new::setRequestQueue(nullptr);
    gGameAPIQueue = nullptr;
    vary::destroyQueue(game_queues::kGameAPIQueue);
    event::unsubscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
    event::unsubscribeHandler(EVENT_GS_CONNECTION_STATE, &onEvent);
    gRequestStarBaseHandle = gSearchStarBaseHandle = gRequestAttackHandle = gRequestSetPlayerNameHandle = nullptr;
    gAnswer.Clear();
    gSourceAccountId.clear();
    gInited = false;
    // A build still running further up the call stack sees the change and drops its answer.
    ++gSessionSerial;
}

bool isInited() { return gInited; }

// Null clears the id, so the next search carries no session.
void setAttackSessionId(const char* sessionId) { gAttackSessionId = sessionId ? sessionId : ""; }

// Entry point for both network events. Connection changes are passed on if they concern this
// session's URLs; finished requests go to the handler whose stored handle matches, and other
// users' requests on the shared queue fall through.
void onEvent(unsigned char event, void* data) {
    if (event == EVENT_GS_CONNECTION_STATE) {
        const auto* state = static_cast<const GSProtocol::ConnectionState*>(data);
        // Both paths count: the loaded base's channel may be talking while a request for another
        // base is on its way.
        const bool ours =
            state && state->url && (isSessionUrl(state->url, gSent.baseUrl) || isSessionUrl(state->url, gLoaded.baseUrl));
        if (ours && game_state::isInited())
            client_services::onServerConnectionState(state->state);
        return;
    }
    if (event != EVENT_GS_REQUEST_FINISHED || !data) return;
    auto* response = static_cast<GSProtocol::Response*>(data);
    // Without this test a response with no request would equal the first handle that is null and
    // be taken for its answer.
    if (!response->request) return;
    if (response->request == gRequestStarBaseHandle)
        onStarBaseAnswer(*response);
    else if (response->request == gRequestAttackHandle)
        onAttackAnswer(*response);
    else if (response->request == gSearchStarBaseHandle)
        onSearchAnswer(*response);
    else if (response->request == gRequestSetPlayerNameHandle)
        onPlayerNameAnswer(*response);
}

void base_builder::install(const Builder& builder) { gBuilder = builder; }
// With an empty builder, later star-base answers are refused before the loaded base is touched.
void base_builder::remove() { gBuilder = Builder{}; }

LoadedBase* getLoadedBase() { return gStarBase; }
int32_t getStarBaseMode() { return gStarBase ? gStarBase->getMode() : -1; }
bool isStarBaseStarted() { return gStarBase && gStarBase->isStarted(); }
GSQueue* getGameAPIQueue() { return gGameAPIQueue; }
// Speaks for the request behind the loaded base; one in flight shows here once its answer is being
// built. The pointer must not be held across the next change of gLoaded.
const char* getBaseUrl() { return gLoaded.baseUrl.c_str(); }
// A developer's player search counts as well, so it blocks star-base requests until it is
// answered.
bool isStarBaseRequesting() { return gRequestStarBaseHandle != nullptr || gSearchStarBaseHandle != nullptr; }
bool isRevenge() { return gLoaded.revenge; }
bool isWarAttack() { return gLoaded.warAttack; }

void setSourceAccountId(const char* sourceId) {
    if (!hasText(sourceId)) {
        ZEV_ASSERT(sourceId && *sourceId);
        return;
    }
    // Keeps at most 63 characters; a longer id is cut, not refused.
    gSourceAccountId.assign(sourceId, std::min(std::strlen(sourceId), kMaxSourceAccountId));
}

// Called with no base loaded, normally from inside the builder. It does not start the base itself,
// only the channel.
void setStarBase(LoadedBase* base, uint32_t nextActionIndex) {
    ZEV_ASSERT(!gStarBase && base);
    gStarBase = base;
    protocol::start(base->getMode(), nextActionIndex);
}

void releaseStarBase() {
    if (!dropStarBase()) return;
    // Keeps the path but returns the flags to their defaults, so isRevenge and isWarAttack answer
    // false once no base is loaded.
    gLoaded = BaseRequest{gLoaded.baseUrl};
}

// The base stays current, though stopped, until something replaces or releases it; dropStarBase
// then spares it because gKept holds it.
void keepStarBaseForReuse() {
    if (!gStarBase) return;
    ZEV_ASSERT(gStarBase->isStarted());
    if (gStarBase->isStarted()) gStarBase->stop();
    // Only one base can be kept, so a different one kept earlier is ended here.
    if (gKept.base && gKept.base != gStarBase) gKept.base->end();
    // The channel's interval and next action index are read now, before dropStarBase stops the
    // channel.
    gKept = KeptBase{gStarBase, gLoaded, protocol::getSendIntervalMs(), protocol::getNextActionIndex(),
                     !gAttackTimerEnabled};
}

void dropKeptBase() {
    // If the kept base is also the current one it is merely forgotten here, and dropStarBase ends
    // it later like any other.
    if (gKept.base && gKept.base != gStarBase) gKept.base->end();
    gKept = KeptBase{};
}

void installConfigs(const ProfileData& answer) { AnswerDocuments(answer).install(); }

namespace {

// Sends a star-base request with what it asks for. The loaded base stays, stopped, until the answer is built.
bool sendBaseRequest(BaseRequest request, const char* baseUrl, const char* action, const KeyValues& args) {
    if (!hasText(baseUrl) || !hasText(action)) {
        ZEV_ASSERT(baseUrl && *baseUrl && action && *action);
        return false;
    }
    ZEV_LOG_INFO("Request star base with action '%s/%s'\n", baseUrl, action);
    // One star-base request or search at a time: gSent and the handle have room for a single one.
    if (isStarBaseRequesting()) {
        ZEV_ASSERT(!isStarBaseRequesting());
        return false;
    }
    config::processDownloaded(config::kAllConfigs);
    request.baseUrl.assign(baseUrl, std::min(std::strlen(baseUrl), kMaxBaseUrl));
    // Set before sending, so connection events for this request are already recognised as the
    // session's own.
    gSent = request;
    // The pause is noted only for a base that was running, which is what lets keepLoadedBase
    // restore the earlier state exactly.
    if (gStarBase && gStarBase->isStarted()) {
        gStarBase->stop();
        gPausedForRequest = true;
    }
    gRequestStarBaseHandle = send(gSent.baseUrl + "/" + action, args);
    ZEV_ASSERT(gRequestStarBaseHandle != nullptr);
    // No answer will come for a request that was not sent, so the paused base is started again at
    // once.
    if (!gRequestStarBaseHandle) keepLoadedBase();
    return gRequestStarBaseHandle != nullptr;
}

}  // namespace

bool requestStarBaseImpl(const char* baseUrl, const char* action, const KeyValues& args) {
    return sendBaseRequest(BaseRequest{}, baseUrl, action, args);
}

// Returns to the player's base. A kept base is put back on the spot, and true then means it is
// ready, not that a request was sent; otherwise the server is asked, with the MD5s of the
// configurations held here.
bool requestOwnStarBase(bool editor) {
    if (!gOwnEnterTracked) {
        gOwnEnterTracked = true;
        platform::trackAnalyticsEvent("start_game", "hlx_start", "request_to_owner_enter", "");
    }
    if (gKept.base) {
        // If the kept base is still the current one, this posts its release but does not end it.
        if (!dropStarBase()) return false;
        gStarBase = gKept.base;
        // Copied first, since gKept is emptied before the base starts again and would otherwise
        // lose the channel's settings.
        const KeptBase kept = gKept;
        gKept = KeptBase{};
        gLoaded = gSent = kept.request;
        gStarBase->start();
        // Resumes with the action index saved at keeping time, so numbering continues where the
        // channel left off.
        startChannel(gStarBase, kept.sendIntervalMs, kept.nextActionIndex, kept.heartbeat);
        event::fire(EVENT_STAR_BASE_READY, gStarBase);
        return true;
    }
    KeyValues args;
    KeyValues configs;
    for (uint32_t index = kFirstGameConfig; index < config::getNumConfigs(); ++index) {
        const config::ConfigDescriptor* descriptor = config::getDescriptor(static_cast<int32_t>(index));
        // A configuration without an MD5 is still listed, with an empty text.
        const char* md5 = config::getMD5(static_cast<int32_t>(index));
        if (descriptor) addKeyValue(configs, descriptor->name, md5 ? md5 : "");
    }
    addKeyValueMessage(args, "configs", configs);
    if (!gSourceAccountId.empty()) addKeyValue(args, "source_account_id", gSourceAccountId.c_str());
    if (!editor && notification::getNumMessages() > 0) {
        // The message is read before the queue is emptied. The remaining messages are discarded,
        // so none is sent with a later request.
        addKeyValue(args, "push_id", notification::getMessage());
        while (notification::popMessage()) {
        }
    }
    return requestStarBaseImpl(editor ? "proto_gs_api/star_base/editor" : "proto_gs_api/star_base/owner", "enter",
                               args);
}

bool requestGuestStarBase(const char* playerId) {
    if (!hasText(playerId)) {
        ZEV_ASSERT(playerId && *playerId);
        return false;
    }
    KeyValues args;
    addKeyValue(args, "player_id", playerId);
    return requestStarBaseImpl("proto_gs_api/star_base/guest", "enter", args);
}

// With a player id this previews that player. Without one it searches, adding the session of the
// loaded attack base if there is one.
bool requestStarBaseForAttack(const char* playerId, bool afterDownload, bool reinforcement) {
    gSearchWithoutSession = true;
    KeyValues args;
    const char* action = "search";
    if (hasText(playerId)) {
        addKeyValue(args, "player_id", playerId);
        action = "preview";
    } else if (const char* session = attackSession()) {
        addKeyValue(args, "query_session", session);
        gSearchWithoutSession = false;
    }
    if (reinforcement) addByteFlag(args, "add_reinforcment_squad");
    if (afterDownload) addByteFlag(args, "after_download_content");
    const bool sent =
        sendBaseRequest(BaseRequest{.reinforcement = reinforcement}, "proto_gs_api/star_base/attack", action, args);
    // Nothing went out, so no later 404 may be taken for a lost search session.
    if (!sent) gSearchWithoutSession = true;
    return sent;
}

bool requestStarBaseForReplay(const char* matchId) {
    if (!hasText(matchId)) {
        ZEV_ASSERT(matchId && *matchId);
        return false;
    }
    KeyValues args;
    addKeyValue(args, "match_id", matchId);
    return requestStarBaseImpl("proto_gs_api/star_base/attack", "replay", args);
}

bool requestStarBaseForRevenge(int32_t starPortUID) {
    if (starPortUID <= 0) {
        ZEV_ASSERT(starPortUID > 0);
        return false;
    }
    // The revenge mark travels with the request and takes effect at the attack's start, once this
    // answer has become the loaded base.
    return sendBaseRequest(BaseRequest{.revenge = true}, "proto_gs_api/star_base/revenge", "preview", KeyValues());
}

bool requestStarBaseForPVPAttack(bool tournament) {
    return requestStarBaseImpl(tournament ? "proto_gs_api/pvp_duel_tournament_attack" : "proto_gs_api/pvp_duel_attack",
                               "preview", KeyValues());
}

bool requestStarBaseForPVPReplay(bool tournament, const char* matchId) {
    if (!hasText(matchId)) {
        ZEV_ASSERT(matchId && *matchId);
        return false;
    }
    KeyValues args;
    addKeyValue(args, "match_id", matchId);
    return requestStarBaseImpl(tournament ? "proto_gs_api/pvp_duel_tournament_attack" : "proto_gs_api/pvp_duel_attack",
                               "replay", args);
}

bool requestStarBaseForWarAttack(int32_t starBaseId, int32_t starPortBuildId) {
    KeyValues args;
    addInt32(args, "star_port_build_id", starPortBuildId);
    // A negative id means none and is left out; 0 is sent as a real id.
    if (starBaseId >= 0) addInt32(args, "star_base_id", starBaseId);
    // Only a preview that went out makes this session a war attack.
    return sendBaseRequest(BaseRequest{.warAttack = true}, "proto_gs_api/corporation_war_v2_attack", "preview", args);
}

bool requestStarBaseForTutorialAttack(const char* missionId) {
    KeyValues args;
    addKeyValue(args, "company_mission_id", missionId ? missionId : "");
    return requestStarBaseImpl("proto_gs_api/tutorial/attack", "preview", args);
}

bool requestMission(int32_t, const char* missionName) {
    if (!hasText(missionName)) {
        ZEV_ASSERT(missionName && *missionName);
        return false;
    }
    KeyValues args;
    // The mission's name travels under "player_id".
    addKeyValue(args, "player_id", missionName);
    return requestStarBaseImpl("proto_gs_api/company/attack", "preview", args);
}

bool requestDeveloperStarBase(const char* playerId) {
    if (!gStarBase) {
        ZEV_ASSERT(gStarBase);
        return false;
    }
    // An empty id or the loaded base's own id counts as the player's own base. Another id needs
    // both permissions checked below, the own-base one and the other-base one.
    const bool other = hasText(playerId) && std::strcmp(playerId, gStarBase->getPlayerId()) != 0;
    if (!gStarBase->canManageOwnStarBase() || (other && !gStarBase->canManageOtherStarBase())) {
        platform::showAlert("error", "You have not permission for this action!", [] { client_services::restartToHUD(); });
        return false;
    }
    KeyValues args;
    if (hasText(playerId)) addKeyValue(args, "player_id", playerId);
    return requestStarBaseImpl("proto_gs_api/star_base/developer", "enter", args);
}

bool requestDeveloperMission(const char* playerId) {
    if (!hasText(playerId) || !gStarBase) {
        ZEV_ASSERT(playerId && *playerId && gStarBase);
        return false;
    }
    KeyValues args;
    addKeyValue(args, "player_id", playerId);
    return requestStarBaseImpl("proto_gs_api/company/developer", "enter", args);
}

namespace {

constexpr const char* kDebugAttackPath = "proto_gs_api/star_base/attack_debug";
constexpr const char* kCompanyDebugAttackPath = "proto_gs_api/company/attack_debug";
constexpr int32_t kNumSinglePlayerMissions = 50;

// The single-player missions, the tutorial mission and the first-launch and epic bases are company bases.
bool isCompanyBase(const char* playerId) {
    char name[32];
    // Builds "singleplayer01" to "singleplayer50" and compares whole names, so "singleplayer1"
    // does not match.
    for (int32_t index = 1; index <= kNumSinglePlayerMissions; ++index) {
        std::snprintf(name, sizeof(name), "singleplayer%02d", index);
        if (std::strcmp(playerId, name) == 0) return true;
    }
    std::snprintf(name, sizeof(name), "tutorial%02d", 1);
    // The tutorial name must match exactly, while the other two texts may stand anywhere in the
    // id.
    return std::strcmp(playerId, name) == 0 || std::strstr(playerId, "FirstLaunch") || std::strstr(playerId, "EpicBase");
}

}  // namespace

bool requestDebugAttack(const char* playerId, int32_t group) {
    if (!gStarBase) return false;
    // A negative result means the group offers no star port, and nothing is sent.
    const int32_t starPortId = gStarBase->getDevAttackStarPort(group);
    if (starPortId < 0) return false;
    KeyValues args;
    const char* path = kDebugAttackPath;
    const char* action = "search";
    gSearchWithoutSession = true;
    if (hasText(playerId)) {
        addKeyValue(args, "player_id", playerId);
        if (isCompanyBase(playerId)) path = kCompanyDebugAttackPath;
        action = "preview";
    } else if (const char* session = attackSession()) {
        addKeyValue(args, "query_session", session);
        gSearchWithoutSession = false;
    }
    addInt32(args, "star_port_build_id", starPortId);
    if (!sendBaseRequest(BaseRequest{.debugStarPortId = starPortId}, path, action, args)) {
        gSearchWithoutSession = true;
        return false;
    }
    return true;
}

// Asks to enter the battle of the base already previewed, on the same path it was loaded from. The
// answer is told apart from a finish by the base's attack stage in onAttackAnswer.
bool requestAttackStart(int32_t starPortBuildId) {
    if (!gStarBase || !hasText(gStarBase->getPlayerId()) || !canRequestFromBase()) {
        ZEV_ASSERT(gStarBase && *gStarBase->getPlayerId() && !gLoaded.baseUrl.empty() && !isStarBaseRequesting());
        return false;
    }
    KeyValues args;
    // Each kind of attack names its target differently: the tutorial by "company_mission_id", a
    // war attack by "star_base_id", a revenge by neither, and the rest by "player_id".
    if (gLoaded.baseUrl == "proto_gs_api/tutorial/attack")
        addKeyValue(args, "company_mission_id", gStarBase->getPlayerId());
    else if (!gLoaded.revenge && !gLoaded.warAttack)
        addKeyValue(args, "player_id", gStarBase->getPlayerId());
    if (gLoaded.warAttack) addInt32(args, "star_base_id", gStarBase->getWarStarBaseId());
    if (gLoaded.reinforcement) addByteFlag(args, "add_reinforcment_squad");
    // The star port chosen when the debug attack was requested overrides the caller's, for
    // instance 7 remembered against 3 passed sends 7. The swap needs the loaded path to be
    // kDebugAttackPath and the stored port to be above 0.
    if (gLoaded.baseUrl == kDebugAttackPath && gLoaded.debugStarPortId > 0) starPortBuildId = gLoaded.debugStarPortId;
    addInt32(args, "star_port_build_id", starPortBuildId);
    ZEV_LOG_INFO("Request for attack start with action '%s'\n", gLoaded.baseUrl.c_str());
    gRequestAttackHandle = send(gLoaded.baseUrl + "/enter", args);
    ZEV_ASSERT(gRequestAttackHandle != nullptr);
    return gRequestAttackHandle != nullptr;
}

// Reports the end of the battle, and is accepted only while the base is in its finishing stage.
// Optional texts that are null or empty are left out.
bool requestAttackFinish(bool flag, const char* stats, const char* savedUnits, const char* endReason,
                         int32_t battleTime) {
    if (!gStarBase || gStarBase->getAttackStage() != LoadedBase::AttackStage::finishing || !canRequestFromBase()) {
        ZEV_ASSERT(gStarBase && gStarBase->getAttackStage() == LoadedBase::AttackStage::finishing);
        return false;
    }
    ZEV_LOG_INFO("Request for attack finish with action '%s' (%d)\n", gLoaded.baseUrl.c_str(), flag ? 1 : 0);
    KeyValues args;
    if (flag) addByteFlag(args, "suka");
    if (hasText(stats)) addKeyValue(args, "stats", stats);
    // -1 stands for an unknown time and is not sent; 0 is.
    if (battleTime != -1) addInt32(args, "battle_time", battleTime);
    if (hasText(savedUnits)) addKeyValue(args, "saved_units", savedUnits);
    if (hasText(endReason)) addKeyValue(args, "end_reason", endReason);
    gRequestAttackHandle = send(gLoaded.baseUrl + "/finish", args);
    ZEV_ASSERT(gRequestAttackHandle != nullptr);
    return gRequestAttackHandle != nullptr;
}

bool requestToSetupPlayerName(const char* name, bool setToZero) {
    if (!gStarBase || !gStarBase->canChange() || !hasText(name) || !canRequestFromBase()) {
        ZEV_ASSERT(gStarBase && gStarBase->canChange() && name && *name);
        return false;
    }
    ZEV_LOG_INFO("Request for set player name '%s' with action '%s'\n", name, gLoaded.baseUrl.c_str());
    KeyValues args;
    addKeyValue(args, "name", name);
    // Sent as text in both cases, unlike the byte flags, which are present only when set.
    addKeyValue(args, "set_to_zero", setToZero ? "true" : "false");
    gRequestSetPlayerNameHandle = send(gLoaded.baseUrl + "/set_name", args);
    return gRequestSetPlayerNameHandle != nullptr;
}

bool searchStarBase(int32_t param, const char* value, const char* playerName) {
    if (param < 0 || param >= numStarBaseSearchParams || isStarBaseRequesting()) {
        ZEV_ASSERT(param >= 0 && param < numStarBaseSearchParams && !isStarBaseRequesting());
        return false;
    }
    // The player name has its own parameter: sbspPlayerName sends playerName under "player_name",
    // while sbspEmail sends value under "email". The argument not chosen is ignored and may be
    // null.
    const char* text = param == sbspPlayerName ? playerName : value;
    if (!hasText(text)) {
        ZEV_ASSERT(text && *text);
        return false;
    }
    KeyValues args;
    addKeyValue(args, kSearchKeys[param], text);
    gSearchStarBaseHandle = send("proto_gs_api/star_base/developer/search_player_id", args);
    ZEV_ASSERT(gSearchStarBaseHandle != nullptr);
    return gSearchStarBaseHandle != nullptr;
}

}  // namespace gameAPI::profile
