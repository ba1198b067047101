/*
 * Plays the game server for the request layer: it starts the engine modules and the session once
 * over copied sample data, finds the requests waiting in two queues, and completes one by filling
 * its receive buffer and calling the transport's finish handler directly. A caller lists the
 * pending requests, triggers a send, picks out the new request by comparison and plays an answer
 * into it. ownBase takes the same path to load a recorded base.
 */
#include "fuzz/support/played_answers.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/common/network_link.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/network/NetworkAPI.h"
#include "ZEVEngine/native/network/network_host.h"
#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "ZEVEngine/native/network/zev_curl.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "fuzz/support/fuzz_storage.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/profile/profile.h"
#include "tests/support/rig_device_info.h"

namespace fuzz_support {

namespace {

// The sample game rules, string tables and recorded answers of the tree, as the data folder holds them.
bool copySampleData() {
    for (const char* folder : {"configs", "strings", "modes"}) {
        std::error_code error;
        std::filesystem::copy(std::filesystem::path(ZEV_FUZZ_SOURCE_DIR) / "data" / folder,
                              storage().pathOf(file::stData, folder), std::filesystem::copy_options::recursive,
                              error);
        if (error) return false;
    }
    return true;
}

// The modules in start-up order, and their shutdown in the client's shutdown order when the run ends (before the
// leak check): the task module last, which reports every lock still in use.
class GameSession {
public:
    GameSession() {
        if (!storage().ok() || !copySampleData()) return;
        platform::setGetDeviceInfoCallback(&support::rigDeviceInfo);
        zev_time::init();
        vary::init();
        vary::createQueue(app::kAppQueue, app::kAppQueueDesc);
        event::init();
        task::init();
        plist::init();
        localization::init();
        config::init();
        network_host::install(network_link::host());
        if (!GSProtocol::init()) return;
        // Set only once the request layer is up, so that the destructor ends the account, the
        // session and the protocol only when they were started.
        mStarted = true;
        account_new::_setAuthenticatedID("fuzz-account");
        gameAPI::session::start();
    }
    ~GameSession() {
        if (mStarted) {
            account_new::shutdown();
            gameAPI::session::stop();
            GSProtocol::shutdown();
        }
        graveyard::sweep();
        config::shutdown();
        vary::shutdown();
        localization::shutdown();
        plist::shutdown();
        event::shutdown();
        zev_time::shutdown();
        task::shutdown();
        network_host::remove();
    }
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    bool started() const { return mStarted; }

private:
    bool mStarted = false;
};

}  // namespace

bool startGameSession() {
    // Built on the first call; later calls return that first result, a failed start included. The
    // constructor uses storage(), whose static is therefore complete earlier and destroyed later,
    // so the folders outlast the modules' shutdown.
    static const GameSession session;
    return session.started();
}

std::vector<GSRequest*> pendingRequests() {
    std::vector<GSRequest*> requests;
    for (GSQueue* queue : {gameAPI::profile::getGameAPIQueue(), GSProtocol::getDefaultQueue()}) {
        // Asked before the queue is read, so a queue the request layer does not hold adds nothing
        // to the list.
        if (!GSProtocol::hasQueue(queue)) continue;
        for (uint32_t i = 0; i < queue->count; ++i) requests.push_back(queue->requests[i]);
    }
    return requests;
}

void playAnswer(GSRequest* request, const void* body, size_t size) {
    NetworkAPI::DataBuffer& received = *request->receiveBuffer;
    // A body that fits goes into the existing buffer. When a larger one cannot get its memory, the
    // function returns without delivering an answer.
    if (size > received.capacity && !reallocBuffer(received, static_cast<uint32_t>(size), false)) return;
    if (size) std::memcpy(received.storage, body, size);
    received.size = static_cast<uint32_t>(size);
    // The transfer as the transport leaves it when the answer is in: running, with its handle.
    request->api = zev_curl::obtainHandle();
    request->running = true;
    GSProtocol::NetworkAPIListener transport;
    transport.onRequestFinished(request, NetworkAPI::rsOK, 200, "", 0);
}

std::string successEnvelope(const void* data, size_t size) {
    gs_protocol::Response envelope;
    envelope.set_text("");
    envelope.set_server_time(1700000000);
    envelope.set_success(true);
    envelope.set_data(data, size);
    return envelope.SerializeAsString();
}

void cancelPendingRequests() {
    for (GSQueue* queue : {gameAPI::profile::getGameAPIQueue(), GSProtocol::getDefaultQueue()})
        if (GSProtocol::hasQueue(queue)) GSProtocol::cancelQueue(queue);
}

// Requests are compared by address, so the earlier list has to be taken just before the send. The
// search runs from the back: with A and B before and A, C, B, D after, D is returned, not C.
GSRequest* newRequest(const std::vector<GSRequest*>& before) {
    const std::vector<GSRequest*> after = pendingRequests();
    for (auto it = after.rbegin(); it != after.rend(); ++it)
        if (std::find(before.begin(), before.end(), *it) == before.end()) return *it;
    return nullptr;
}

gameAPI::StarBase* ownBase() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (base && base->getMode() == gameAPI::modeOwn) return base;
    static const std::string recorded = [] {
        uint32_t size = 0;
        char* bytes = file::readData(file::stData, "modes/offline/star_base.owner.enter.1.bin", &size);
        // The bytes are copied into the string before the buffer is freed. When the read gives
        // null, the data is empty and the envelope still reports success.
        std::string data(bytes ? bytes : "", bytes ? size : 0);
        zev_free(bytes);
        return successEnvelope(data.data(), data.size());
    }();
    // Older requests are cancelled before the snapshot, so the one found below comes from this
    // load.
    cancelPendingRequests();
    const std::vector<GSRequest*> before = pendingRequests();
    gameAPI::profile::requestOwnStarBase(false);
    if (GSRequest* request = newRequest(before)) playAnswer(request, recorded.data(), recorded.size());
    // Handling the answer may have sent further requests; they are cancelled too, as nothing here
    // would answer them.
    cancelPendingRequests();
    // Fetched again, because the pointer read at the top may be null or another player's base, and
    // the load may have put a new one in place.
    base = gameAPI::profile::getStarBase();
    return base && base->getMode() == gameAPI::modeOwn ? base : nullptr;
}

}  // namespace fuzz_support
