/*
 * Serves files over HTTP from memory or a folder, records what was asked and can misbehave on
 * request, by ignoring ranges or cutting bodies short. Requests reach handleGet() or handlePut()
 * through the routes, and relativePath() turns each URL path into the key that setFile() and
 * file() also use, so "/packs/a.zip" and "packs/a.zip" name one file. mMutex guards the files, the
 * switches and the request log, which the test and the handlers share.
 */
#include "tests/support/content_server/content_server.h"

#include <fstream>
#include <iterator>

#include "tests/support/content_server/byte_range.h"

namespace support {

namespace {

constexpr const char* kContentType = "application/octet-stream";

// The path below the server's root, or empty when it would leave it.
std::string relativePath(const std::string& urlPath) {
    // Normalizing first folds inner steps, so only a path that really climbs out still begins with
    // "..": "a/../b" becomes "b", and "a/../../b" becomes "../b" and is refused. The root itself
    // also gives an empty result.
    const std::filesystem::path path = std::filesystem::path(urlPath).relative_path().lexically_normal();
    if (path.empty() || *path.begin() == "..") {
        return {};
    }
    return path.generic_string();
}

}  // namespace

// mOptions is declared before mHttp, so its tls member is ready when mHttp is built. The route
// callback captures this, which ties the server to the object's address.
ContentServer::ContentServer(ContentServerOptions options)
    : mOptions(std::move(options)),
      mHttp([this](httplib::Server& server, bool) { installRoutes(server); }, mOptions.tls) {}

// Stops explicitly because members are destroyed in reverse order: the mutex, files and log that
// handlers use would go before mHttp.
ContentServer::~ContentServer() { stop(); }

bool ContentServer::start() { return mHttp.start(); }

void ContentServer::stop() { mHttp.stop(); }

void ContentServer::setFile(const std::string& path, std::string bytes) {
    std::lock_guard lock(mMutex);
    mFiles[relativePath(path)] = std::move(bytes);
}

std::optional<std::string> ContentServer::file(const std::string& path) const {
    std::lock_guard lock(mMutex);
    const auto it = mFiles.find(relativePath(path));
    return it == mFiles.end() ? std::nullopt : std::optional<std::string>(it->second);
}

void ContentServer::setIgnoreRange(bool ignore) {
    std::lock_guard lock(mMutex);
    mIgnoreRange = ignore;
}

void ContentServer::setDropAfter(std::optional<size_t> bytes) {
    std::lock_guard lock(mMutex);
    mDropAfter = bytes;
}

std::vector<ContentRequest> ContentServer::requests() const {
    std::lock_guard lock(mMutex);
    return mRequests;
}

void ContentServer::installRoutes(httplib::Server& server) {
    // HEAD is routed to the GET handler; httplib leaves out the body.
    server.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        handleGet(request, response);
    });
    server.Put(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        handlePut(request, response);
    });
}

std::optional<std::string> ContentServer::read(const std::string& path) const {
    if (path.empty()) {
        return std::nullopt;
    }
    {
        // Held only for the lookup, so folder reads don't block other requests. A file in memory
        // hides one of the same name in the folder.
        std::lock_guard lock(mMutex);
        const auto it = mFiles.find(path);
        if (it != mFiles.end()) {
            return it->second;
        }
    }
    if (mOptions.folder.empty()) {
        return std::nullopt;
    }
    std::ifstream stream(mOptions.folder / path, std::ios::binary);
    // A directory is checked for separately, since opening one as a stream may succeed on some
    // platforms.
    if (!stream || std::filesystem::is_directory(mOptions.folder / path)) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void ContentServer::handleGet(const httplib::Request& request, httplib::Response& response) {
    const std::string range = request.get_header_value("Range");
    bool ignoreRange = false;
    std::optional<size_t> dropAfter;
    {
        // The scope must end before read(), which locks the same non-recursive mutex. Copying the
        // switches gives this request one consistent setting even if the test changes them
        // meanwhile. Requests that end in 404 are logged too.
        std::lock_guard lock(mMutex);
        mRequests.push_back({request.method, request.path, range});
        ignoreRange = mIgnoreRange;
        dropAfter = mDropAfter;
    }
    const std::optional<std::string> bytes = read(relativePath(request.path));
    if (!bytes) {
        response.status = 404;
        return;
    }
    ByteRange part = ignoreRange ? ByteRange{} : parseByteRange(range, bytes->size());
    if (part.kind == ByteRange::unsatisfiable) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(bytes->size()));
        return;
    }
    if (part.kind == ByteRange::whole) {
        part = {ByteRange::whole, 0, bytes->size()};
        response.status = 200;
    } else {
        response.status = 206;
        // The last position is inclusive: offset 200 and length 300 of 1000 bytes reads "bytes
        // 200-499/1000".
        response.set_header("Content-Range", "bytes " + std::to_string(part.offset) + "-" +
                                                 std::to_string(part.offset + part.length - 1) + "/" +
                                                 std::to_string(bytes->size()));
    }
    std::string body = bytes->substr(part.offset, part.length);
    // A limit at or above the body's size changes nothing, and HEAD has no body to cut.
    if (!dropAfter || *dropAfter >= body.size() || request.method == "HEAD") {
        response.set_content(std::move(body), kContentType);
        return;
    }
    const size_t sent = *dropAfter;
    // Taken before the lambda's capture moves body away.
    const size_t length = body.size();
    response.set_content_provider(length, kContentType,
                                  [body = std::move(body), sent](size_t offset, size_t, httplib::DataSink& sink) {
                                      // The full length is announced but only the first part is
                                      // sent. With a limit of 10 and a 100-byte body, the first
                                      // call writes 10 bytes and the next, at offset 10, returns
                                      // false. A limit of 0 fails at once.
                                      if (offset >= sent) {
                                          return false;  // closes the connection mid-body
                                      }
                                      return sink.write(body.data() + offset, sent - offset);
                                  });
}

void ContentServer::handlePut(const httplib::Request& request, httplib::Response& response) {
    const std::string path = relativePath(request.path);
    std::lock_guard lock(mMutex);
    mRequests.push_back({request.method, request.path, request.get_header_value("Range")});
    if (path.empty()) {
        response.status = 403;
        return;
    }
    // Looks only at files in memory, so replacing one that exists just in the folder answers 201.
    // The check must precede the assignment, which creates the entry.
    response.status = mFiles.count(path) ? 204 : 201;
    mFiles[path] = request.body;
}

}  // namespace support
