#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "tests/support/http/loopback_http_server.h"

namespace support {

// How the game server treats a request, instead of or around its normal answer.
enum class Behaviour {
    answer,            // the configured answer
    hang,              // hold the request until released, stopped or the hang limit passes, then answer
    reset,             // reset the connection before answering
    http500,           // HTTP 500 with a text body
    http503,           // HTTP 503 with a text body
    garbage,           // HTTP 200 with bytes that are no envelope
    noServerTime,      // the configured answer without its server time (an incomplete envelope)
    partialBody,       // the configured answer's length announced, half of it sent, then the connection closed
    chunked,           // the configured answer in chunked transfer encoding
    closeDelimited,    // the configured answer without a length, ended by closing the connection
};

// One request as the game server saw it.
struct RecordedRequest {
    std::string method;
    std::string path;                   // URL path without the query, e.g. "/proto_gs_api/application/start"
    bool secure = false;
    httplib::Headers headers;
    httplib::Params params;             // query parameters (define service)
    std::string body;
    bool envelopeComplete = false;      // the body is a gs_protocol.Request with all required fields
    gs_protocol::Request envelope{};    // as far as the body parsed
    bool signatureValid = false;

    std::string header(const std::string& name) const;
    std::string param(const std::string& name) const;
    // The envelope's argument with the key, if any.
    std::optional<std::string> arg(const std::string& key) const;
};

struct GameServerOptions {
    // The same setting the client signs with.
    std::string signatureSuffix = settings::get(settings::siRequestSignatureSuffix);
    std::optional<TlsFiles> tls{};             // certificate of the HTTPS listener; none: HTTP only
    int httpPort = 0;                          // 0: a free port
    int httpsPort = 0;
    std::chrono::milliseconds hangLimit{std::chrono::seconds(30)};
    // Connections kept open for further requests, each with a worker of its own; 0: one request each.
    size_t keptAliveConnections = 0;
    // Told of each request as it arrives, before it is answered, with its action (or kDefineServiceKey);
    // runs on a listener thread under the server's lock, so it must not call the server.
    std::function<void(const RecordedRequest& request, const std::string& action)> onRequest = nullptr;
};

// The game server on 127.0.0.1: POST of a gs_protocol.Request to any action path, answered with the
// gs_protocol.Response set for that path or computed from the request by the path's answer function, and the
// define service GET "/api/get/<id>". Requests whose
// envelope does not parse get HTTP 400, an action without a configured answer HTTP 404, and a wrong
// signature an error answer with kBadSignatureCode.
class GameServer {
public:
    static constexpr int32_t kBadSignatureCode = 403;
    // Behaviour key of the define service's requests.
    static constexpr const char* kDefineServiceKey = "api/get";

    explicit GameServer(GameServerOptions options);
    ~GameServer();

    bool start();
    void stop();
    // URL the client uses as its base URL ("http(s)://127.0.0.1:<port>/").
    std::string url(bool secure) const { return mHttp.url(secure); }
    // "127.0.0.1:<port>" of the HTTPS listener (HTTP without TLS), for the define service host setting.
    std::string hostAndPort() const;

    // Answers built the usual way: server time now unless given.
    static gs_protocol::Response success(const std::string& data, std::optional<int32_t> serverTime = std::nullopt);
    static gs_protocol::Response failure(int32_t code, const std::string& name, const std::string& message,
                                         std::optional<int32_t> serverTime = std::nullopt);

    // Computes an action's answer from its request, whose envelope is complete and signed correctly (other
    // requests get the refusals above without a call). Runs on a listener thread, outside the server's lock.
    using Answerer = std::function<gs_protocol::Response(const RecordedRequest& request)>;

    // action: the path after the base URL, e.g. "proto_gs_api/application/start". The fixed answer replaces an
    // answer function of the action.
    void setAnswer(const std::string& action, const gs_protocol::Response& response);
    // Answers the action from each request; replaces a fixed answer of the action.
    void setAnswerer(const std::string& action, Answerer answerer);
    // The define service's answer body (a property list, text or binary form).
    void setDefineAnswer(const std::string& body);
    // Behaviour for every later request of the action (or kDefineServiceKey).
    void setBehaviour(const std::string& action, Behaviour behaviour);
    // Behaviour for the next `times` requests of the action, before the lasting one applies again.
    void pushBehaviour(const std::string& action, Behaviour behaviour, int times = 1);

    // While refusing, nothing listens on the server's ports; accepting binds the same ports again.
    void refuseConnections();
    bool acceptConnections();
    // Lets every hanging request go on to its answer.
    void releaseHangs();

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    // Waits until at least count requests have arrived; false when the limit passes first.
    bool waitForRequests(size_t count, std::chrono::milliseconds limit) const;
    void clearRequests();

private:
    struct Route {
        std::optional<gs_protocol::Response> answer;
        Answerer answerer;
        Behaviour lasting = Behaviour::answer;
        std::deque<Behaviour> next;
    };

    void installRoutes(httplib::Server& server, bool secure);
    void handleAction(const httplib::Request& request, httplib::Response& response, bool secure);
    void handleDefine(const httplib::Request& request, httplib::Response& response, bool secure);
    // Records the request and answers the behaviour that applies to it, after holding it when that is hang.
    Behaviour record(RecordedRequest recorded, const std::string& key);
    // Writes the answer bytes with the behaviour's framing or fault.
    void respond(const httplib::Request& request, httplib::Response& response, Behaviour behaviour,
                 const std::string& body, const char* contentType);

    GameServerOptions mOptions;
    LoopbackHttpServer mHttp;

    mutable std::mutex mMutex;
    mutable std::condition_variable mChanged;
    std::map<std::string, Route> mRoutes;
    std::optional<std::string> mDefineAnswer;
    std::vector<RecordedRequest> mRequests;
    uint64_t mHangGeneration = 0;
};

}  // namespace support
