/*
 * Checks the asynchronous HTTP upload, download and size calls in host:: against servers on the
 * loopback interface. A test starts a transfer with a plain function as callback, the callback
 * stores its arguments in gOutcome, and waitForCallback turns the main run loop until that has
 * happened. The fixture's httplib server offers one route per kind of answer, while RawHttpServer
 * keeps the exact bytes of a single upload. gOutcome is shared by all the tests here, so it has to
 * be reset before a transfer is awaited.
 */
#include "ZEVEngine/ios/app/transfers/url_transfers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "frameworks/UIKit/RunLoop.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/http/loopback_http_server.h"
#include "tests/support/pump.h"

namespace {

// One request as the fixture's server parsed it, copied out because the httplib objects belong to
// the handler call.
struct Seen {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
    httplib::Headers headers;
};

// What the callbacks received, on which thread.
struct Outcome {
    int calls = 0;
    std::string url;
    std::string bytes;
    // Starts at -1 so that a reported length of 0, as for a failed download, differs from no
    // report at all.
    int32_t length = -1;
    bool success = false;
    std::thread::id thread;
};
// Global because the callbacks take no context argument through which a fixture could be reached.
// It has no lock: the callbacks are expected on the thread that turns the main run loop, which is
// the test's own.
Outcome gOutcome;

// Runs an HTTP server for the length of one test. The main run loop is process-wide, so TearDown
// resets it to keep leftover work out of the next test.
class UrlTransfersTest : public support::AssertionTest {
protected:
    void SetUp() override {
        gOutcome = Outcome{};
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        server.stop();
        RunLoop::main().reset();
    }
    // Turns the main run loop until the callback ran.
    bool waitForCallback() {
        // The transfers report through the main run loop, so nothing arrives unless runDue is
        // called here again and again. The condition is a count above zero: a count left over from
        // an earlier transfer would end the wait after the first turn.
        return support::pollUntil([] {
            RunLoop::main().runDue();
            return gOutcome.calls > 0;
        });
    }
    // Returns a copy made under the lock, because the handlers append to the list from the
    // server's threads.
    std::vector<Seen> requests() {
        std::lock_guard lock(mutex);
        return seen;
    }

    // The mutex and the list are declared before the server, so they exist before its handlers can
    // run and are destroyed after it.
    std::mutex mutex;
    std::vector<Seen> seen;
    support::LoopbackHttpServer server{[this](httplib::Server& s, bool) {
                                           // The handlers capture this recorder by value, since it
                                           // is a local of the setup function and is gone by the
                                           // time a request arrives.
                                           auto record = [this](const httplib::Request& r) {
                                               std::lock_guard lock(mutex);
                                               seen.push_back({r.method, r.path, r.get_header_value("Content-Type"), r.body, r.headers});
                                           };
                                           s.Put("/refused", [record](const httplib::Request& r, httplib::Response& a) {
                                               record(r);
                                               a.status = 403;
                                               a.set_content("no", "text/plain");
                                           });
                                           // httplib also sends HEAD requests to a Get handler, so
                                           // this route serves the size request too and announces
                                           // 10 bytes.
                                           s.Get("/file", [record](const httplib::Request& r, httplib::Response& a) {
                                               record(r);
                                               a.set_content("0123456789", "application/octet-stream");
                                           });
                                           // Not recorded: requests() stays empty for this route
                                           // and for /missing.
                                           s.Get("/part", [](const httplib::Request&, httplib::Response& a) {
                                               a.status = 206;
                                               a.set_content("34567", "application/octet-stream");
                                           });
                                           s.Get("/missing", [](const httplib::Request&, httplib::Response& a) {
                                               a.status = 404;
                                               a.set_content("not here", "text/plain");
                                           });
                                       },
                                       std::nullopt};
};

// One HTTP exchange on a loopback socket of its own, read byte for byte: the request's head and body as sent
// (the HTTP rigs parse a multipart content type and refuse one without a boundary).
class RawHttpServer {
public:
    // Binds with port 0, so the system picks a free port, and getsockname reads back which one.
    // The socket is already listening when the constructor returns, so a client may connect at
    // once, even before the thread reaches accept.
    RawHttpServer() {
        mListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t size = sizeof(address);
        getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &size);
        mPort = ntohs(address.sin_port);
        listen(mListener, 1);
        mThread = std::thread([this] { serveOne(); });
    }
    // Shutting the listener down wakes a thread still blocked in accept when no client ever came.
    // Without that the join would wait forever.
    ~RawHttpServer() {
        shutdown(mListener, SHUT_RDWR);
        close(mListener);
        mThread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + "/" + path; }
    // The head (up to the blank line) and the body.
    std::string head;
    // Both texts are written by the server thread before it sends its answer. Read them only after
    // the transfer has reported, not while it is running.
    std::string body;

private:
    void serveOne() {
        const int connection = accept(mListener, nullptr, nullptr);
        // Reached when the destructor shuts the listener down before a client connected.
        if (connection < 0) return;
        std::string received;
        char buffer[4096];
        size_t headEnd = std::string::npos;
        size_t length = 0;
        while (true) {
            const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
            if (got <= 0) break;
            received.append(buffer, static_cast<size_t>(got));
            // The end of the head is looked for until it is found once, because the head may
            // arrive in several pieces. From then on headEnd and length stay fixed.
            if (headEnd == std::string::npos && (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
                const size_t field = received.find("Content-Length: ");
                // A missing field gives npos, which is larger than headEnd, so the length becomes
                // 0; so does a match that lies in the body. The 16 skips the field name, the colon
                // and the space.
                length = field < headEnd ? std::stoul(received.substr(field + 16)) : 0;
            }
            // The 4 is the blank line's two line ends. With a head of 200 bytes and a length of 15
            // the loop stops at 219 bytes; waiting for the client to close instead could block
            // both sides.
            if (headEnd != std::string::npos && received.size() >= headEnd + 4 + length) break;
        }
        if (headEnd != std::string::npos) {
            head = received.substr(0, headEnd);
            body = received.substr(headEnd + 4);
        }
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nstored";
        // MSG_NOSIGNAL turns a connection the client has already closed into an error result
        // instead of a signal that would end the test process.
        send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
        close(connection);
    }

    int mListener = -1;
    int mPort = 0;
    std::thread mThread;
};

void onSent(const char* url, bool success) {
    ++gOutcome.calls;
    gOutcome.url = url;
    gOutcome.success = success;
    gOutcome.thread = std::this_thread::get_id();
}

bool onLoaded(const char* url, void* bytes, int32_t length) {
    ++gOutcome.calls;
    gOutcome.url = url;
    gOutcome.length = length;
    // A failed download may come without a block, and then the text stays empty. The length is
    // passed on because the bytes need not end in a zero.
    if (bytes) gOutcome.bytes.assign(static_cast<const char*>(bytes), static_cast<size_t>(length));
    gOutcome.thread = std::this_thread::get_id();
    return false;  // the block is the loader's to free
}

void onSize(const char* url, int32_t size) {
    ++gOutcome.calls;
    gOutcome.url = url;
    gOutcome.length = size;
}

TEST_F(UrlTransfersTest, UploadIsAPutOfTheRawBytesReportedOnceOnTheMainThread) {
    RawHttpServer raw;
    const std::string url = raw.url("upload");
    // The explicit 15 keeps the bytes after the embedded zero; built from the literal alone, the
    // string would stop after 7.
    const std::string body("line 1\n\0binary\xff", 15);
    ASSERT_NE(host::sendDataAsync(url.c_str(), body.data(), static_cast<uint32_t>(body.size()), &onSent), nullptr);
    ASSERT_TRUE(waitForCallback());
    EXPECT_TRUE(gOutcome.success);
    EXPECT_EQ(gOutcome.url, url);
    EXPECT_EQ(gOutcome.thread, std::this_thread::get_id());
    EXPECT_TRUE(raw.head.starts_with("PUT /upload HTTP/1.1\r\n")) << raw.head;
    EXPECT_NE(raw.head.find("\r\nContent-Type: multipart/form-data;\r\n"), std::string::npos) << raw.head;
    EXPECT_EQ(raw.body, body);
    // Keeps turning the run loop for another 100 ms, so that a second report would be counted
    // before the check below.
    support::pumpFor(std::chrono::milliseconds(100), [](float) { RunLoop::main().runDue(); });
    EXPECT_EQ(gOutcome.calls, 1);
}

TEST_F(UrlTransfersTest, UploadFailuresAreToldApart) {
    struct Case {
        std::string url;
        const char* name;
    } cases[] = {
        {server.url(false) + "refused", "an error status"},
        {"http://127.0.0.1:1/upload", "no server"},
    };
    for (const Case& c : cases) {
        gOutcome = Outcome{};
        const auto started = std::chrono::steady_clock::now();
        support::logOf([&] {
            host::sendDataAsync(c.url.c_str(), "x", 1, &onSent);
            // A fatal assertion leaves just this lambda, so the checks below still run and name
            // the case.
            ASSERT_TRUE(waitForCallback()) << c.name;
        });
        EXPECT_FALSE(gOutcome.success) << c.name;
        EXPECT_EQ(gOutcome.calls, 1) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << c.name;
    }
}

// A 200 and a 206 answer hand over their body. For the 404 the body "not here" is withheld: the
// callback still comes once, with no bytes and length 0.
TEST_F(UrlTransfersTest, DownloadsTakeOkAndPartialAnswersOnly) {
    struct Case {
        const char* path;
        std::string bytes;
        int32_t length;
    } cases[] = {{"file", "0123456789", 10}, {"part", "34567", 5}, {"missing", "", 0}};
    for (const Case& c : cases) {
        gOutcome = Outcome{};
        const std::string url = server.url(false) + c.path;
        support::logOf([&] {
            host::loadURLAsync(url.c_str(), &onLoaded, nullptr, nullptr, nullptr);
            ASSERT_TRUE(waitForCallback()) << c.path;
        });
        EXPECT_EQ(gOutcome.bytes, c.bytes) << c.path;
        EXPECT_EQ(gOutcome.length, c.length) << c.path;
        EXPECT_EQ(gOutcome.calls, 1) << c.path;
        EXPECT_EQ(gOutcome.thread, std::this_thread::get_id());
    }
}

TEST_F(UrlTransfersTest, HeaderTextIsKeyValuePairs) {
    const std::string url = server.url(false) + "file";
    // Splits at the bars into a, 1 and b: the first two form the header a with value 1, and b has
    // no value to go with it.
    host::loadURLAsync(url.c_str(), &onLoaded, nullptr, nullptr, "a|1|b");
    ASSERT_TRUE(waitForCallback());
    const std::vector<Seen> got = requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].headers.count("a"), 1u);
    EXPECT_EQ(got[0].headers.find("a")->second, "1");
    EXPECT_EQ(got[0].headers.count("b"), 0u) << "a trailing key is ignored";
}

TEST_F(UrlTransfersTest, SizeRequestAnswersTheAnnouncedLength) {
    const std::string url = server.url(false) + "file";
    host::requestURLDataSize(url.c_str(), &onSize);
    ASSERT_TRUE(waitForCallback());
    ASSERT_FALSE(requests().empty());
    // The length comes from the answer's header, so no body has to be transferred to learn it.
    EXPECT_EQ(requests()[0].method, "HEAD");
    EXPECT_EQ(gOutcome.length, 10);
    EXPECT_EQ(gOutcome.url, url);
}

TEST_F(UrlTransfersTest, OverlongUrlIsReportedAndCut) {
    // 19 characters of prefix and 1100 letters make 1119. The transfer goes on with the first
    // 1023, and the callback receives that cut text, not the caller's.
    const std::string url = "http://127.0.0.1:1/" + std::string(1100, 'a');
    support::logOf([&] {
        host::sendDataAsync(url.c_str(), "x", 1, &onSent);
        ASSERT_TRUE(waitForCallback());
    });
    EXPECT_EQ(asserts.take(), Texts{"text.size() < kUrlCapacity && \"urlLen < ARR_SZ(mUrl)\""});
    EXPECT_EQ(gOutcome.url.size(), 1023u);
}

}  // namespace
