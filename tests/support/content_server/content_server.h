#pragma once

#include <httplib.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/http/loopback_http_server.h"

namespace support {

struct ContentServerOptions {
    std::optional<TlsFiles> tls;      // certificate of the HTTPS listener; none: HTTP only
    std::filesystem::path folder;     // files not held in memory are served from here (empty: none)
};

// One request as the content server saw it.
struct ContentRequest {
    std::string method;
    std::string path;                 // URL path, e.g. "/packs/a.zip"
    std::string range;                // the Range header, empty when none
};

// Static content on 127.0.0.1: GET with a single byte range (206 with Content-Range, 416 when out of
// the file), HEAD with the Content-Length, PUT that stores the body in memory. Paths leaving the folder
// are refused (404).
class ContentServer {
public:
    explicit ContentServer(ContentServerOptions options = {});
    ~ContentServer();

    bool start();
    void stop();
    std::string url(bool secure) const { return mHttp.url(secure); }

    // path: relative to the server's root, e.g. "packs/a.zip".
    void setFile(const std::string& path, std::string bytes);
    // A file held in memory (set by the test or stored by PUT).
    std::optional<std::string> file(const std::string& path) const;
    // Answer GET with the whole file (200) whatever the Range header asks.
    void setIgnoreRange(bool ignore);
    // Close the connection after this many body bytes of each GET answer; none: send whole bodies.
    void setDropAfter(std::optional<size_t> bytes);

    std::vector<ContentRequest> requests() const;

private:
    void installRoutes(httplib::Server& server);
    void handleGet(const httplib::Request& request, httplib::Response& response);
    void handlePut(const httplib::Request& request, httplib::Response& response);
    std::optional<std::string> read(const std::string& path) const;

    ContentServerOptions mOptions;
    LoopbackHttpServer mHttp;

    mutable std::mutex mMutex;
    std::map<std::string, std::string> mFiles;
    bool mIgnoreRange = false;
    std::optional<size_t> mDropAfter;
    std::vector<ContentRequest> mRequests;
};

}  // namespace support
