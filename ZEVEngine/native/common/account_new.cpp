// The account id and its file, the define service and the application start request.
#include "ZEVEngine/native/common/account_new.h"

#include <cstring>

#include "ZEVEngine/native/common/account_file.h"
#include "ZEVEngine/native/common/account_internal.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/content.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/stream/network_stream.h"
#include "ZEVEngine/native/tools/tools.h"

namespace account_new {

using namespace internal;

namespace internal {

State& state() {
    static State gState;
    return gState;
}

// The game's queue, once given through setRequestQueue, takes the place of the module's own. It is
// looked up for each request, so one made earlier stays where it was sent.
GSQueue* queueInUse() { return state().gameQueue ? state().gameQueue : state().ownQueue; }

int32_t currentPublisher() {
    int32_t value = platform::numPublishers;
    platform::getPublisher(&value);
    return value;
}

const char* idForLog(const char* id) { return id && *id ? "<hidden>" : ""; }

}  // namespace internal

namespace {

// init subscribes and shutdown unsubscribes by walking this one list, so a new event needs an
// entry here as well as a case in onEvent.
constexpr unsigned char kEvents[] = {EVENT_GS_REQUEST_FINISHED, EVENT_GAME_CENTER_STATUS, EVENT_IDNET_LOGGED_IN_STATUS};
constexpr int32_t kCustomPublisher = 4;

void track(const char* label, const char* value) { platform::trackAnalyticsEvent("start_game", "engine_init", label, value); }

// Copies at most the fixed string's capacity, without the assertion of a cut.
template <uint32_t SIZE>
void assignCut(SimpleString<SIZE>& out, const char* text) {
    const uint32_t length = simple_string_impl::strlen(text);
    out.assign(text, length < out.capacity() ? length : out.capacity());
}

// Without a publisher name the result stays "z". A publisher named "abc" gives "z_abc", and
// publisher 4 with a custom_publisher of "xy" gives "z_abc_xy".
void buildFileName() {
    SimpleString<128>& name = state().fileName;
    name = kAccountFileName;
    const int32_t publisher = currentPublisher();
    platform::PublisherName publisherName;
    if (!platform::getPublisherName(publisher, publisherName)) return;
    name += "_";
    name += publisherName;
    if (publisher == kCustomPublisher) {
        platform::DeviceText custom;
        platform::getPublisherParam("custom_publisher", custom);
        // A platform parameter names no folder: only a plain suffix is taken.
        if (file::isPlainFileName(custom)) {
            name += "_";
            name += custom;
        }
    }
    ZEV_LOG_INFO("gAccountFileName = '%s'\n", name.c_str());
}

// Percent-encodes everything but the unreserved characters, so an id stays one path segment or query value.
template <uint32_t SIZE>
void appendEscaped(SimpleString<SIZE>& out, const char* text) {
    static const char kHex[] = "0123456789ABCDEF";
    // Read as unsigned char so that a byte of 0x80 or more cannot give a negative index into kHex.
    // The byte '/' (0x2F) becomes "%2F": 0x2F >> 4 is 2 and 0x2F & 15 is 15, the digit F.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // The loop stops at the 0 byte, which strchr would otherwise find as the terminator of its
        // list and count as unreserved.
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || std::strchr("-._~", *p)) {
            out.append(static_cast<char>(*p));
        } else {
            out.append('%');
            out.append(kHex[*p >> 4]);
            out.append(kHex[*p & 15]);
        }
    }
}

void onControlParamsResponse(const char* url, void* bytes, int64_t length, bool&) {
    State& s = state();
    // A late or foreign answer is dropped here: the address must equal the pending one, and
    // shutdown clears that, so an answer coming after it changes nothing.
    if (!url || s.pendingDefineUrl.empty() || s.pendingDefineUrl != url) return;
    // Cleared before anything else runs, since authenticate() below returns early while an address
    // is pending and requestMissingControlParams() would refuse to ask again.
    s.pendingDefineUrl.clear();
    if (s.controlParams) plist::releaseElement(s.controlParams);
    s.controlParams = nullptr;

    char statsText[kNetworkStatsTextSize] = "";
    if (const network_stream::LastRequestStats* stats = network_stream::getLastRequestStats(url)) {
        formatNetworkStats(statsText, 1, stats->resultCode, stats->stats);
    }
    track("define_service_finish", statsText);

    if (bytes && length > 0 && plist::isPlistData(bytes, static_cast<uint32_t>(length))) {
        s.controlParams = plist::loadFromMemory(bytes, static_cast<uint32_t>(length), nullptr);
        // The id points into the kept tree. It is set before the event and authenticate(), so the
        // authentication works with this id and does not ask for a new one.
        const char* id = plist::Elem(s.controlParams).getElem("account_id").getString("");
        if (*id) {
            ZEV_LOG_INFO("Account ID changed by define service to '%s'\n", idForLog(id));
            _setAuthenticatedID(id, true);
        }
    }
    // Fired after a failed or unreadable download too; handlers must then expect
    // getControlParams() to be null.
    event::fire(EVENT_DEFINE_SERVICE_PARAMS, nullptr);
    // Asked again after the start-up (requestMissingControlParams), the answer finds the account authenticated.
    if (!s.authenticated) authenticate();
}

// True means the download is under way; its outcome comes through onControlParamsResponse. Without
// an account id the advertising id stands in, and without either "no_adv_id", which gives a path
// such as "/api/get/no_adv_id?version=2.5.0&env=ios".
bool requestControlParams() {
    State& s = state();
    const EngineInitParams* params = app::getInitParams();
    const char* advertisingId = params ? params->advertisingId : "";
    const char* id = !s.accountId.empty() ? s.accountId.c_str() : (*advertisingId ? advertisingId : "no_adv_id");
    const bool secure = std::strncmp(GSProtocol::getBaseUrl(true), "https://", 8) == 0;
    SimpleString<512> url(secure ? "https://" : "http://");
    url += settings::get(settings::siDefineServiceHost);
    url += "/api/get/";
    appendEscaped(url, id);
    url += "?version=";
    url += kVersion;
    url += "&env=";
    url += platform::isTablet() ? "ioshd" : "ios";
    if (*advertisingId) {
        url += "&device_uid=";
        appendEscaped(url, advertisingId);
    }
    // Stored before the download starts because the answer handler accepts only this address. A
    // download that cannot start clears it again, or authenticate() would wait for an answer that
    // never comes.
    s.pendingDefineUrl = url;
    if (!network_stream::downloadData(url, &onControlParamsResponse)) {
        s.pendingDefineUrl.clear();
        return false;
    }
    track("define_service_start", "");
    return true;
}

void onRetryAlertClosed();

// Repeats on its first update what the start-up did not finish, then leaves the queue and deletes itself: the
// define service when its parameters never came (its answer authenticates), else the authentication.
class AuthenticateRetry : public Vary {
public:
    bool update(float) override {
        if (!requestMissingControlParams()) authenticate();
        return false;
    }
    void onRemovedFromQueue() override { delete this; }
};

void onRetryAlertClosed() {
    auto* retry = new AuthenticateRetry;
    // The queue owns the object once it is added, and onRemovedFromQueue deletes it; when adding
    // fails nothing else would, so it is deleted here.
    if (!vary::addToQueue(retry, 0)) delete retry;
}

void onUpdateAlertClosed() {
    if (!state().updateUrl.empty()) platform::openURL(state().updateUrl);
}

void onStartAnswer(const GSProtocol::Response& response) {
    State& s = state();
    // Cleared first so that an authenticate() called from a handler or after the retry alert is
    // not turned away as already in progress.
    s.startRequest = nullptr;
    char statsText[kNetworkStatsTextSize] = "";
    formatNetworkStats(statsText, response.status == GSProtocol::Response::sCompleted ? 1 : 0, response.resultCode,
                       response.stats);
    track("application_start_finish", statsText);

    if (response.status == GSProtocol::Response::sCompleted) {
        plist::Elem info(response.info);
        plist::Elem generated = info.getElem("generate_account");
        plist::Elem error = generated.getElem("error");
        if (error) {
            ZEV_LOG_ERROR("Error in application start request, step: 'generate_account', code: '%d', message: '%s'\n",
                          error.getElem("code").getInt(0), error.getElem("message").getString(""));
        }
        if (plist::Elem id = generated.getElem("id")) {
            s.existEarlier = generated.getElem("existEarlier").getBool(false);
            _setAuthenticatedID(id.getString(""), true);
        }
        plist::Elem configs = info.getElem("update_configs");
        // Handlers get a pointer to this local Elem, which ends with the function, so they must
        // read it during the call.
        event::fire(EVENT_CONFIGS_UPDATE_INFO, &configs);
        config::processDownloaded(config::kAllConfigs);
        plist::Elem staticContent = info.getElem("update_static_content");
        event::fire(EVENT_STATIC_CONTENT_UPDATE_INFO, &staticContent);
        s.authenticated = true;
        event::fire(EVENT_ACCOUNT_AUTHENTICATED, nullptr);
        return;
    }
    // With error code 505 the error message is taken as the address to open for the update. This
    // branch schedules no retry; an empty message falls through to the general network alert.
    if (response.status == GSProtocol::Response::sFailed && response.errorCode == 505 && response.errorMessage &&
        *response.errorMessage) {
        assignCut(s.updateUrl, response.errorMessage);
        platform::showAlert(localization::getString("IDS_UPDATE_AVAILABLE_TITLE", "New version is available"),
                            localization::getString("IDS_UPDATE_AVAILABLE_TEXT", "Please update the game to continue playing!"),
                            &onUpdateAlertClosed);
        return;
    }
    platform::showAlert("Network error",
                        response.status == GSProtocol::Response::sFailed
                            ? "Couldn't connect to server. Please try again later."
                            : "Couldn't connect to server. Please check your internet connection.",
                        &onRetryAlertClosed);
}

}  // namespace

// The order matters: the file name and clean service records come before _load, which uses both,
// and the handlers are subscribed before the first request so that no answer is missed.
bool init() {
    State& s = state();
    s.firstStart = false;
    s.rewrite = false;
    s.existEarlier = false;
    s.authenticated = false;
    buildFileName();
    s.startRequest = nullptr;
    for (ServiceRecord& record : s.services) record = ServiceRecord();
    for (unsigned char number : kEvents) event::subscribeHandler(number, &onEvent);
    s.ownQueue = GSProtocol::createQueue(5, false, 15, 2, false);
    if (!s.ownQueue) {
        ZEV_ASSERT(s.ownQueue != 0);
        ZEV_LOG_ERROR("Fail to create GS queue for account subsystem!\n");
    }
    if (!_load()) {
        // A missing, unreadable or damaged file counts as a first start. The empty id is not
        // saved, so whatever the file held stays until the next save.
        s.firstStart = true;
        _setAuthenticatedID("", false);
    }
    // When the define service cannot be asked, no answer will come to start the authentication, so
    // it is started here.
    if (!requestControlParams()) return authenticate();
    return true;
}

void shutdown() {
    State& s = state();
    for (unsigned char number : kEvents) event::unsubscribeHandler(number, &onEvent);
    if (s.ownQueue) GSProtocol::removeQueue(s.ownQueue);
    s.ownQueue = nullptr;
    s.gameQueue = nullptr;
    s.startRequest = nullptr;
    if (s.controlParams) plist::releaseElement(s.controlParams);
    s.controlParams = nullptr;
    s.pendingDefineUrl.clear();
    for (int32_t i = 0; i < numServices; ++i) {
        releaseServiceData(i);
        s.services[i].request = nullptr;
    }
}

// True means done, in progress or waiting for the define service; success itself is told by
// EVENT_ACCOUNT_AUTHENTICATED.
bool authenticate() {
    State& s = state();
    if (!s.pendingDefineUrl.empty()) return true;
    // On a first start an id made on the device is enough: it is saved and the account counts as
    // authenticated with no start request. When no UUID can be made the id stays empty and the
    // server is asked for one with generate_account_id.
    if (s.firstStart) {
        if (s.accountId.empty()) {
            platform::UUIDText uuid;
            if (platform::createUUID(uuid) && !uuid.empty()) _setAuthenticatedID(uuid, true);
        }
        if (!s.accountId.empty()) {
            s.authenticated = true;
            event::fire(EVENT_ACCOUNT_AUTHENTICATED, nullptr);
            return true;
        }
    }
    if (s.startRequest) {
        ZEV_LOG_WARNING("Authentication already in progress!\n");
        return true;
    }
    // Comes after the check above, so a start request in progress is not cancelled by a second
    // call.
    GSProtocol::cancelQueue(queueInUse());
    KeyValues args;
    if (s.accountId.empty()) addKeyValue(args, "generate_account_id", "1");
    KeyValues configs;
    config::checkForUpdates(config::kAllConfigs, &configs);
    addKeyValueMessage(args, "configs", configs);
    KeyValues packs;
    content::checkForUpdates(&packs);
    addKeyValueMessage(args, "static_content_packs", packs);
    s.startRequest = GSProtocol::makeRequest(kStartAction, args, queueInUse());
    if (!s.startRequest) {
        ZEV_ASSERT(s.startRequest != 0);
        ZEV_LOG_ERROR("Fail to authenticate Account, fail to make request to url: '%s'\n", kStartAction);
        return false;
    }
    track("application_start_start", "");
    return true;
}

bool requestMissingControlParams() {
    const State& s = state();
    return !s.controlParams && s.pendingDefineUrl.empty() && requestControlParams();
}

bool hasId() { return !state().accountId.empty(); }
const char* getId() { return state().accountId.c_str(); }
bool isExistEarlier() { return state().existEarlier; }
bool isFirstStart() { return state().firstStart; }
// The tree stays the module's: a later answer or shutdown releases it, so callers must not keep or
// release the pointer.
plist::Element* getControlParams() { return state().controlParams; }
void setRequestQueue(GSQueue* queue) { state().gameQueue = queue; }
const char* getAccountFileName() { return state().fileName.c_str(); }

void _setAuthenticatedID(const char* id, bool save) {
    ZEV_ASSERT(id);
    if (!id) return;
    // Done before _save, so a file written here lists no connected service. A caller that wants
    // one connected sets it afterwards and saves again, as onConnectAnswer does.
    for (int32_t i = 0; i < numServices; ++i) setServiceState(i, ssDisconnected);
    platform::setGlobalValue("zev_account_id", id);
    ZEV_LOG_INFO("ZEV Account ID is '%s'\n", idForLog(id));
    assignCut(state().accountId, id);
    if (save) _save();
    event::fire(EVENT_ACCOUNT_ID_CHANGED, nullptr);
}

bool _load() {
    State& s = state();
    if (s.fileName.empty()) buildFileName();
    uint32_t size = 0;
    char* bytes = file::readData(file::stDocuments, s.fileName, &size);
    if (!bytes) {
        if (s.fileName == kAccountFileName) return false;
        bytes = file::readData(file::stDocuments, kAccountFileName, &size);
        if (!bytes) return false;
        ZEV_LOG_INFO("Fail to open account file '%s', but open account file default! Resaving it...\n", s.fileName.c_str());
        // The bytes are copied still scrambled, before any check, so that the next start finds the
        // file under the publisher's name; the default file is left in place.
        file::writeData(file::stDocuments, s.fileName, bytes, size, true, false);
    }
    auto* stored = reinterpret_cast<uint8_t*>(bytes);
    const account_file::DecodeResult decoded = account_file::decode(stored, size);
    plist::Element* root = nullptr;
    if (decoded == account_file::drCorrupt) {
        ZEV_LOG_ERROR("Fail to load Account ID from file, it's corrupted!\n");
    } else if (decoded == account_file::drBadChecksum) {
        ZEV_LOG_ERROR("Fail to load Account ID from file, invalid control summ!\n");
    } else {
        root = plist::loadFromMemory(stored + account_file::kHeaderSize, size - account_file::kHeaderSize, nullptr);
        if (!root || root->getType() != plist::tDict) {
            ZEV_LOG_ERROR("Fail to load Account ID from file, invalid data!\n");
            if (root) plist::releaseElement(root);
            root = nullptr;
        }
    }
    zev_free(bytes);
    if (!root) return false;
    plist::Elem dict(root);
    // Save is off and the order matters: this call sets every service to Disconnected, so saving
    // here would wipe the stored Services, and the loop below must follow it to restore them. The
    // id comes out of the tree, which is therefore released last.
    _setAuthenticatedID(dict.getElem("AccountID").getString(""), false);
    plist::Elem services = dict.getElem("Services");
    for (int32_t i = 0; i < numServices; ++i) {
        setServiceState(i, services.getElem(getServiceName(i)).getBool(false) ? ssConnected : ssDisconnected);
    }
    plist::releaseElement(root);
    return true;
}

bool _save() {
    State& s = state();
    if (s.fileName.empty()) buildFileName();
    plist::Element* root = plist::createElement(plist::tDict, nullptr, nullptr);
    if (!root) return false;
    plist::Elem dict(root);
    dict.addString("AccountID", s.accountId);
    plist::Elem services = dict.addDict("Services");
    for (int32_t i = 0; i < numServices; ++i) {
        // Only Connected is stored, and an absent name reads back as false: a service that was
        // Connecting at the time of the save is Disconnected after the next _load.
        if (s.services[i].state == ssConnected) services.addBool(getServiceName(i), true);
    }
    uint32_t length = 0;
    uint8_t* payload = plist::saveToMemory(root, true, &length);
    plist::releaseElement(root);
    if (!payload) {
        ZEV_LOG_ERROR("Fail to serialize plist!\n");
        return false;
    }
    uint32_t storedLength = 0;
    // encode makes a block of its own, so the payload and the stored form are freed separately; a
    // 100-byte payload is written as 133 bytes.
    uint8_t* stored = account_file::encode(payload, length, &storedLength);
    zev_free(payload);
    const bool written = stored && file::writeData(file::stDocuments, s.fileName, stored, storedLength, true, false);
    zev_free(stored);
    if (!written) {
        platform::trackAnalyticsEvent("start_game", "engine_init", "store_account_fail", "");
        ZEV_LOG_ERROR("Fail to save Account ID!\n");
        return false;
    }
    return true;
}

void onEvent(unsigned char number, void* data) {
    switch (number) {
        case EVENT_GS_REQUEST_FINISHED: {
            const auto* response = static_cast<const GSProtocol::Response*>(data);
            if (!response) return;
            // The null test keeps a response without a request from matching when no start is
            // pending. An answer to another request is offered to the services, which ignore it
            // unless it is theirs.
            if (state().startRequest && response->request == state().startRequest) {
                onStartAnswer(*response);
            } else {
                onServiceAnswer(*response);
            }
            break;
        }
        case EVENT_GAME_CENTER_STATUS:
            onGameCenterStatus();
            break;
        case EVENT_IDNET_LOGGED_IN_STATUS:
            ZEV_LOG_ERROR("event EVENT_IDNET_LOGGED_IN_STATUS\n");
            ZEV_LOG_INFO("_onIdnetLoggedIn\n");
            break;
        default:
            break;
    }
}

}  // namespace account_new

#ifdef ZEV_TEST_HOOKS
namespace account_new::testing {

void setControlParams(plist::Element* params) {
    // The old tree is released first, so the one already held must not be passed in again.
    if (state().controlParams) plist::releaseElement(state().controlParams);
    state().controlParams = params;
}

void clearId() { state().accountId.clear(); }

}  // namespace account_new::testing
#endif
