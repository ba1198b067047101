#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/tls/test_certificate_authority.h"

namespace support {

// A plain HTTP listener and, when TLS files are given, an HTTPS listener on 127.0.0.1, both served by
// the same routes. The first start binds the given ports (0: a free one); later starts bind the same
// ports again, so a
// stop/start pair makes the server refuse connections for a while without changing its URLs.
// Range headers are left to the routes: httplib's own slicing of answers by Range is switched off.
class LoopbackHttpServer {
public:
    using Routes = std::function<void(httplib::Server& server, bool secure)>;

    LoopbackHttpServer(Routes routes, std::optional<TlsFiles> tls, int plainPort = 0, int securePort = 0);
    ~LoopbackHttpServer();

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Before start: keep connections open for further requests, served by a pool of this many workers,
    // which must be at least the connections a client keeps in flight (0, the default: one request per
    // connection, and stop() never waits for idle connections).
    void setKeptAliveConnections(size_t workers) { mKeptAliveConnections = workers; }

    bool start();
    // Closes the listeners; handlers still running must return first, so blocked routes are released before.
    void stop();
    bool isRunning() const { return mPlain.server != nullptr; }
    bool hasSecure() const { return mTls.has_value(); }

    int port(bool secure) const { return (secure ? mSecure : mPlain).port; }
    // "http://127.0.0.1:<port>/" or "https://127.0.0.1:<port>/"; empty for https without TLS files.
    std::string url(bool secure) const;

private:
    struct Listener {
        std::unique_ptr<httplib::Server> server;
        std::thread thread;
        int port = 0;
    };

    bool startListener(Listener& listener, bool secure);
    static void stopListener(Listener& listener);

    Routes mRoutes;
    std::optional<TlsFiles> mTls;
    size_t mKeptAliveConnections = 0;
    Listener mPlain;
    Listener mSecure;
};

// Aborts the connection of a request being handled with a TCP reset, before any answer byte: the socket
// is closed with a zero linger time and the handler's answer goes nowhere. False when the socket is not found.
bool resetConnection(const httplib::Request& request);

}  // namespace support
