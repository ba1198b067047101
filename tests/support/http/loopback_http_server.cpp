#include "tests/support/http/loopback_http_server.h"

#include <chrono>
#include <csignal>

#include "tests/support/pump.h"

namespace support {

namespace {

constexpr const char* kLoopbackHost = "127.0.0.1";
constexpr auto kStartLimit = std::chrono::seconds(5);

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Routes routes, std::optional<TlsFiles> tls, int plainPort, int securePort)
    : mRoutes(std::move(routes)), mTls(std::move(tls)) {
    mPlain.port = plainPort;
    mSecure.port = securePort;
}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

bool LoopbackHttpServer::start() {
    if (isRunning()) {
        return true;
    }
    // A peer that goes away while an answer is written must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (!startListener(mPlain, false) || (mTls && !startListener(mSecure, true))) {
        stop();
        return false;
    }
    return true;
}

void LoopbackHttpServer::stop() {
    stopListener(mPlain);
    stopListener(mSecure);
}

std::string LoopbackHttpServer::url(bool secure) const {
    if (secure && !mTls) {
        return {};
    }
    return std::string(secure ? "https://" : "http://") + kLoopbackHost + ":" + std::to_string(port(secure)) + "/";
}

bool LoopbackHttpServer::startListener(Listener& listener, bool secure) {
    if (secure) {
        listener.server = std::make_unique<httplib::SSLServer>(mTls->certificatePath.c_str(), mTls->privateKeyPath.c_str());
    } else {
        listener.server = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *listener.server;
    if (!server.is_valid()) {
        listener.server.reset();
        return false;
    }
    if (mKeptAliveConnections > 0) {
        // Every kept-alive connection holds its worker: fewer workers than connections make them wait in turn.
        const size_t workers = mKeptAliveConnections;
        server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
        server.set_keep_alive_max_count(1000000);
        server.set_keep_alive_timeout(1);
        // An answer's head and body go out as separate writes: without this, the body waits for the
        // client's delayed acknowledgement of the head.
        server.set_tcp_nodelay(true);
    } else {
        // One request per connection: an answer without a length ends with its connection at once, and
        // stop() never waits for idle connections.
        server.set_keep_alive_max_count(1);
    }
    server.set_read_timeout(5);
    server.set_write_timeout(5);
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        // httplib would cut every answer by the parsed ranges; the routes read the Range header themselves.
        // The request object is httplib's own mutable one, handed to handlers as const.
        const_cast<httplib::Request&>(request).ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    mRoutes(server, secure);

    if (listener.port == 0) {
        listener.port = server.bind_to_any_port(kLoopbackHost);
    } else if (!server.bind_to_port(kLoopbackHost, listener.port)) {
        listener.server.reset();
        return false;
    }
    if (listener.port <= 0) {
        listener.port = 0;
        listener.server.reset();
        return false;
    }
    listener.thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() only ends a server that is already running: wait for the accept loop.
    return pollUntil([&server] { return server.is_running(); }, kStartLimit);
}

void LoopbackHttpServer::stopListener(Listener& listener) {
    if (!listener.server) {
        return;
    }
    listener.server->stop();
    if (listener.thread.joinable()) {
        listener.thread.join();
    }
    listener.server.reset();
}

}  // namespace support
