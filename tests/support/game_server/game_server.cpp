/*
 * Answers HTTP requests on loopback as the game server, with faults a test can order per action.
 * Listener threads enter through handleAction or handleDefine, which record the request, learn its
 * Behaviour from record and hand the finished bytes to respond. The test thread sets answers and
 * behaviours and reads the recorded requests meanwhile, so routes, requests and the hang
 * generation are shared under mMutex. mChanged wakes both tests waiting for requests and handlers
 * being held.
 */
#include "tests/support/game_server/game_server.h"

#include <ctime>

#include "tests/support/game_server/request_signature.h"

namespace support {

namespace {

constexpr const char* kEnvelopeType = "application/octet-stream";
constexpr const char* kPlistType = "text/xml";
// Field 0 with wire type 7 at the start: no protobuf message parses from these bytes.
const std::string kGarbage("\x07\xff\xfe garbage, not an envelope", 28);

int32_t now() { return static_cast<int32_t>(std::time(nullptr)); }

// Drops one leading slash, so the path "/proto_gs_api/application/start" finds the route set as
// "proto_gs_api/application/start".
std::string actionOf(const std::string& path) { return path.starts_with("/") ? path.substr(1) : path; }

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

std::string RecordedRequest::param(const std::string& name) const {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

// With duplicate keys the first argument wins. An argument present with an empty value gives an
// empty string, which differs from nullopt for a missing key.
std::optional<std::string> RecordedRequest::arg(const std::string& key) const {
    for (const gs_protocol::KeyValue& item : envelope.args()) {
        if (item.key() == key) {
            return item.value();
        }
    }
    return std::nullopt;
}

GameServer::GameServer(GameServerOptions options)
    : mOptions(std::move(options)),
      mHttp([this](httplib::Server& server, bool secure) { installRoutes(server, secure); }, mOptions.tls,
            mOptions.httpPort, mOptions.httpsPort) {
    mHttp.setKeptAliveConnections(mOptions.keptAliveConnections);
}

GameServer::~GameServer() { stop(); }

bool GameServer::start() { return mHttp.start(); }

void GameServer::stop() {
    // Must come before stopping the listeners: a held handler would otherwise keep its thread
    // until hangLimit passes, 30 seconds by default.
    releaseHangs();
    mHttp.stop();
}

std::string GameServer::hostAndPort() const { return "127.0.0.1:" + std::to_string(mHttp.port(mHttp.hasSecure())); }

gs_protocol::Response GameServer::success(const std::string& data, std::optional<int32_t> serverTime) {
    gs_protocol::Response response;
    response.set_text("ok");
    // Only an absent serverTime falls back to the clock; an explicit 0 is sent as 0.
    response.set_server_time(serverTime.value_or(now()));
    response.set_success(true);
    response.set_data(data);
    return response;
}

gs_protocol::Response GameServer::failure(int32_t code, const std::string& name, const std::string& message,
                                          std::optional<int32_t> serverTime) {
    gs_protocol::Response response;
    response.set_text("error");
    response.set_server_time(serverTime.value_or(now()));
    response.set_success(false);
    gs_protocol::Error* error = response.mutable_error();
    error->set_code(code);
    error->set_name(name);
    error->set_message(message);
    return response;
}

// A route holds either a fixed answer or an answerer, so each setter clears the other.
// handleAction relies on this, since it would prefer an answerer. Queued and lasting behaviours
// are untouched.
void GameServer::setAnswer(const std::string& action, const gs_protocol::Response& response) {
    std::lock_guard lock(mMutex);
    mRoutes[action].answer = response;
    mRoutes[action].answerer = nullptr;
}

void GameServer::setAnswerer(const std::string& action, Answerer answerer) {
    std::lock_guard lock(mMutex);
    mRoutes[action].answer.reset();
    mRoutes[action].answerer = std::move(answerer);
}

void GameServer::setDefineAnswer(const std::string& body) {
    std::lock_guard lock(mMutex);
    mDefineAnswer = body;
}

void GameServer::setBehaviour(const std::string& action, Behaviour behaviour) {
    std::lock_guard lock(mMutex);
    mRoutes[action].lasting = behaviour;
}

// Appends to what is already queued: pushing http500 twice and then reset gives two 500s, a reset,
// and then the lasting behaviour. A times of 0 or less adds nothing.
void GameServer::pushBehaviour(const std::string& action, Behaviour behaviour, int times) {
    std::lock_guard lock(mMutex);
    for (int i = 0; i < times; ++i) {
        mRoutes[action].next.push_back(behaviour);
    }
}

void GameServer::refuseConnections() { stop(); }

bool GameServer::acceptConnections() { return start(); }

void GameServer::releaseHangs() {
    std::lock_guard lock(mMutex);
    // A counter instead of a flag needs no resetting: requests held now see the number change,
    // while one that hangs later remembers the new number and waits for the next release.
    ++mHangGeneration;
    mChanged.notify_all();
}

std::vector<RecordedRequest> GameServer::requests() const {
    std::lock_guard lock(mMutex);
    return mRequests;
}

size_t GameServer::requestCount() const {
    std::lock_guard lock(mMutex);
    return mRequests.size();
}

// Counts the requests recorded since the last clearRequests, not since the start. They are counted
// on arrival, so their answers may still be on the way.
bool GameServer::waitForRequests(size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, limit, [&] { return mRequests.size() >= count; });
}

void GameServer::clearRequests() {
    std::lock_guard lock(mMutex);
    mRequests.clear();
}

void GameServer::installRoutes(httplib::Server& server, bool secure) {
    server.Get(R"(/api/get/[^/]*)", [this, secure](const httplib::Request& request, httplib::Response& response) {
        handleDefine(request, response, secure);
    });
    server.Post(R"(/.*)", [this, secure](const httplib::Request& request, httplib::Response& response) {
        handleAction(request, response, secure);
    });
}

Behaviour GameServer::record(RecordedRequest recorded, const std::string& key) {
    std::unique_lock lock(mMutex);
    // Runs before the request joins the list, so whoever sees it through waitForRequests knows the
    // callback has finished.
    if (mOptions.onRequest) mOptions.onRequest(recorded, key);
    mRequests.push_back(std::move(recorded));
    mChanged.notify_all();
    Route& route = mRoutes[key];
    Behaviour behaviour = route.lasting;
    // A queued behaviour is used up by one request, whatever the outcome, even when handleAction
    // then refuses it with 400 or 404.
    if (!route.next.empty()) {
        behaviour = route.next.front();
        route.next.pop_front();
    }
    if (behaviour == Behaviour::hang) {
        // Under the same lock as the recording: a release seen by a waiter of the request also frees it.
        const uint64_t generation = mHangGeneration;
        // The wait gives up the mutex, so other requests and the test's calls go on while this one
        // is held.
        mChanged.wait_for(lock, mOptions.hangLimit, [&] { return mHangGeneration != generation; });
    }
    return behaviour;
}

void GameServer::handleAction(const httplib::Request& request, httplib::Response& response, bool secure) {
    RecordedRequest recorded{request.method, request.path, secure, request.headers, request.params, request.body};
    recorded.envelopeComplete = recorded.envelope.ParseFromString(request.body);
    // A body lacking required fields is parsed again leniently, so the test can still inspect the
    // fields that were read.
    if (!recorded.envelopeComplete) {
        recorded.envelope.Clear();
        recorded.envelope.ParsePartialFromString(request.body);
    }
    const std::string fullUrl =
        std::string(secure ? "https://" : "http://") + request.get_header_value("Host") + request.path;
    recorded.signatureValid = recorded.envelopeComplete &&
                              isSignatureValid(recorded.envelope, request.path, fullUrl, mOptions.signatureSuffix);
    const std::string action = actionOf(request.path);
    const Behaviour behaviour = record(recorded, action);

    // Read after record returns, so an answer set while the request hung is the one used. Copying
    // under the lock lets the answerer run outside it, free to call the server.
    std::optional<gs_protocol::Response> answer;
    Answerer answerer;
    {
        std::lock_guard lock(mMutex);
        answer = mRoutes[action].answer;
        answerer = mRoutes[action].answerer;
    }
    if (!recorded.envelopeComplete) {
        response.status = 400;
        response.set_content("Bad request envelope", "text/plain");
        return;
    }
    if (!answer && !answerer) {
        response.status = 404;
        response.set_content("Unknown action", "text/plain");
        return;
    }
    // A wrong signature replaces even a fixed answer and skips the answerer. The behaviour still
    // applies to the resulting error envelope.
    if (!recorded.signatureValid) {
        answer = failure(kBadSignatureCode, "SignatureError", "Invalid request signature");
    } else if (answerer) {
        answer = answerer(recorded);
    }
    if (behaviour == Behaviour::noServerTime) {
        answer->clear_server_time();
    }
    // Partial serialization is needed because noServerTime leaves the envelope without a required
    // field.
    respond(request, response, behaviour, answer->SerializePartialAsString(), kEnvelopeType);
}

void GameServer::handleDefine(const httplib::Request& request, httplib::Response& response, bool secure) {
    const Behaviour behaviour =
        record(RecordedRequest{request.method, request.path, secure, request.headers, request.params, request.body},
               kDefineServiceKey);
    std::optional<std::string> body;
    {
        std::lock_guard lock(mMutex);
        body = mDefineAnswer;
    }
    if (!body) {
        response.status = 404;
        response.set_content("No define answer", "text/plain");
        return;
    }
    respond(request, response, behaviour, *body, kPlistType);
}

void GameServer::respond(const httplib::Request& request, httplib::Response& response, Behaviour behaviour,
                         const std::string& body, const char* contentType) {
    response.status = 200;
    switch (behaviour) {
    case Behaviour::reset:
        if (!resetConnection(request)) {
            response.status = 500;
            response.set_content("Connection reset failed", "text/plain");
        }
        return;
    case Behaviour::http500:
        response.status = 500;
        response.set_content("Internal Server Error", "text/plain");
        return;
    case Behaviour::http503:
        response.status = 503;
        response.set_content("Service Unavailable", "text/plain");
        return;
    case Behaviour::garbage:
        response.set_content(kGarbage, kEnvelopeType);
        return;
    case Behaviour::partialBody: {
        // For a 100-byte body the header announces 100, the first call sends bytes 0 to 49, and
        // the next, at offset 50, returns false. The lambda owns a copy of the body because it
        // runs after respond has returned.
        const size_t half = body.size() / 2;
        response.set_content_provider(body.size(), contentType,
                                      [body, half](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset >= half) {
                                              return false;  // closes the connection mid-body
                                          }
                                          return sink.write(body.data() + offset, half - offset);
                                      });
        return;
    }
    case Behaviour::chunked:
        // Two chunks; an empty chunk would end the body early.
        response.set_chunked_content_provider(contentType, [body](size_t, httplib::DataSink& sink) {
            const size_t half = body.size() / 2;
            // A 5-byte body goes out as chunks of 2 and 3. A 1-byte body has half 0, so only the
            // second write happens, and an empty body writes neither.
            const bool written = (half == 0 || sink.write(body.data(), half)) &&
                                 (body.size() == half || sink.write(body.data() + half, body.size() - half));
            sink.done();
            return written;
        });
        return;
    // With no length announced and no chunking, the client can tell the end of the body only by
    // the connection closing.
    case Behaviour::closeDelimited:
        response.set_content_provider(contentType, [body](size_t, httplib::DataSink& sink) {
            const bool written = sink.write(body.data(), body.size());
            sink.done();
            return written;
        });
        return;
    // Nothing is left to do for these here: record has already held a hang, and handleAction has
    // already cleared the server time. On the define service noServerTime therefore changes
    // nothing.
    case Behaviour::answer:
    case Behaviour::hang:
    case Behaviour::noServerTime:
        response.set_content(body, contentType);
        return;
    }
}

}  // namespace support
