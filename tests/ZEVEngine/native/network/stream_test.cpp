// The stream transport against the content server on loopback: whole and piecewise downloads, resume,
// dropped transfers, size queries, uploads and the limit of 16 streams.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/network/stream/network_stream.h"
#include "ZEVEngine/native/network/zev_curl.h"
#include "tests/ZEVEngine/native/network/flood_server.h"
#include "tests/support/content_server/content_server.h"
#include "tests/support/engine_rig.h"
#include "tests/support/pump.h"
#include "tests/support/tls/rig_certificates.h"

using ::testing::HasSubstr;

namespace {

// Gives the same bytes for the same index whatever the size, so a shorter pattern is a prefix of a
// longer one. The i / 251 part breaks the repeat every 256 bytes: byte 0 is 0, while byte 256 is
// (33536 + 1) & 0xFF = 1. A piece that is lost or shifted therefore shows up in a comparison.
std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return bytes;
}

// What the callbacks of one test saw.
struct Seen {
    std::string data;           // pieces given to the data callback, joined
    std::string whole;          // the whole-data callback's bytes
    int wholeCalls = 0;
    int completeCalls = 0;
    // -2 means that the callback has not run; the size test waits for it to change, so any
    // reported size ends the wait.
    int64_t count = -2;
    int64_t size = -2;
    std::vector<int64_t> progress;
    bool statsInCallback = false;
    // Starts as true, so a false afterwards proves that readStats ran and found nothing for the
    // other address.
    bool statsForOtherUrl = true;
    int32_t resultCode = -1;
    int32_t httpCode = -1;
};
// The callbacks are plain functions without a user pointer, so they report through this global.
// Tests with several parts reset it between them, or old counts would satisfy the next wait.
Seen gSeen;

// Has to be called from inside a completion callback, since the statistics are gone afterwards;
// the fields are copied for that reason.
void readStats(const char* url) {
    const network_stream::LastRequestStats* stats = network_stream::getLastRequestStats(url);
    gSeen.statsInCallback = stats != nullptr;
    gSeen.statsForOtherUrl = network_stream::getLastRequestStats("http://127.0.0.1:1/other") != nullptr;
    if (stats) {
        gSeen.resultCode = stats->resultCode;
        gSeen.httpCode = stats->httpCode;
    }
}

void onComplete(const char* url, int64_t count) {
    ++gSeen.completeCalls;
    gSeen.count = count;
    readStats(url);
}
void onProgress(const char*, int32_t, int64_t done, bool&) { gSeen.progress.push_back(done); }
// Records the progress first, so a test can see that the callback ran whether or not the transfer
// obeys the cancel.
void onCancellingProgress(const char*, int32_t, int64_t done, bool& cancel) {
    gSeen.progress.push_back(done);
    cancel = true;
}
void onData(const char*, const void* bytes, int64_t length, bool&) {
    gSeen.data.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
}
void onWhole(const char* url, void* bytes, int64_t length, bool&) {
    ++gSeen.wholeCalls;
    // A refused answer may come without bytes, so the call is counted but the text stays empty.
    if (bytes) gSeen.whole.assign(static_cast<const char*>(bytes), static_cast<size_t>(length));
    readStats(url);
}
void onSize(const char*, int64_t size) { gSeen.size = size; }

// A loopback port that takes connections and never answers.
class SilentListener {
public:
    // The port is left at 0 so that the system picks a free one, and getsockname then reads it
    // back. Nothing calls accept: the system completes the connections by itself, up to the
    // backlog, which is ample for the 16 streams opened at once.
    SilentListener() {
        mSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(mSocket, 64);
        socklen_t length = sizeof(address);
        ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(mSocket); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/"; }

private:
    int mSocket = -1;
    int mPort = 0;
};

class StreamTest : public support::EngineRig {
protected:
    // Brings the engine up only as far as the tasks; the stream module is started by SetUp, once
    // the CA file setting is in place.
    StreamTest() : EngineRig({.through = "task::init"}) {}

    void SetUp() override {
        // Clears what the previous test's callbacks left behind before a new transfer can report.
        gSeen = Seen();
        EngineRig::SetUp();
        ASSERT_TRUE(rigCertificates().ca);
        settings::set(settings::siCAFile, rigCertificates().ca->caFilePath().c_str());
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(network_stream::init());
    }

    void TearDown() override {
        // The streams go before the server and the engine, so their transfers still have both
        // while they wind down.
        network_stream::shutdown();
        // Transfers cut by the shutdown end on their workers; wait for them before the tasks go.
        EXPECT_TRUE(support::pumpUntil([] { return !zev_curl::isShutdownPending(); }));
        server.stop();
        settings::resetAll();
        EngineRig::TearDown();
    }

    std::string url(const char* path, bool secure = false) const { return server.url(secure) + path; }

    support::ContentServer server{{rigCertificates().loopback, {}}};
};

TEST_F(StreamTest, WholeDataOverTlsComesInOnePieceWithItsStatsOnlyDuringTheCallback) {
    const std::string bytes = pattern(300000);
    server.setFile("packs/a.zip", bytes);
    const std::string address = url("packs/a.zip", true);
    ASSERT_TRUE(network_stream::downloadData(address.c_str(), &onWhole));
    ASSERT_TRUE(support::pumpUntil([] { return gSeen.wholeCalls == 1; }));
    EXPECT_EQ(gSeen.whole, bytes);
    EXPECT_TRUE(gSeen.statsInCallback);
    EXPECT_FALSE(gSeen.statsForOtherUrl);
    EXPECT_EQ(gSeen.resultCode, 0);
    EXPECT_EQ(gSeen.httpCode, 200);
    // Once the callback has returned, the same address gives no statistics any more.
    EXPECT_EQ(network_stream::getLastRequestStats(address.c_str()), nullptr);
    // A download from the start must send no range header.
    EXPECT_EQ(server.requests().at(0).range, "");
}

TEST_F(StreamTest, ResumedDownloadAsksForTheRestAndCountsOnlyNewBytes) {
    const std::string bytes = pattern(20000);
    server.setFile("b.bin", bytes);
    // The last argument is the offset to resume from: the first 5000 bytes are taken as already
    // held and are not asked for.
    ASSERT_TRUE(network_stream::download(url("b.bin").c_str(), &onComplete, &onProgress, &onData, 5000));
    ASSERT_TRUE(support::pumpUntil([] { return gSeen.completeCalls == 1; }));
    EXPECT_EQ(server.requests().at(0).range, "bytes=5000-");
    EXPECT_EQ(gSeen.data, bytes.substr(5000));
    // Count and progress leave the offset out: 20000 - 5000 = 15000. A caller that wants the
    // position in the file has to add it.
    EXPECT_EQ(gSeen.count, 15000);
    EXPECT_EQ(gSeen.httpCode, 206);
    ASSERT_FALSE(gSeen.progress.empty());
    EXPECT_EQ(gSeen.progress.back(), 15000);
    EXPECT_TRUE(std::is_sorted(gSeen.progress.begin(), gSeen.progress.end()));
}

TEST_F(StreamTest, DroppedTransferStillCompletesWithWhatArrived) {
    server.setFile("c.bin", pattern(50000));
    // Applies to both downloads below: each gets 1000 of the 50000 bytes before the connection is
    // dropped.
    server.setDropAfter(1000);
    ASSERT_TRUE(network_stream::download(url("c.bin").c_str(), &onComplete, &onCancellingProgress, nullptr, 0));
    ASSERT_TRUE(network_stream::downloadData(url("c.bin").c_str(), &onWhole));
    // The two transfers may end in either order and share gSeen, so resultCode belongs to the
    // later one; the check for failure holds for both.
    ASSERT_TRUE(support::pumpUntil([] { return gSeen.completeCalls == 1 && gSeen.wholeCalls == 1; }));
    // The download ran on to its end although its progress callback asked to cancel.
    EXPECT_EQ(gSeen.count, 1000);
    EXPECT_EQ(gSeen.whole, pattern(50000).substr(0, 1000));
    EXPECT_NE(gSeen.resultCode, 0);
}

// A whole-data download (the define service's answer) is bounded by its setting, and a piecewise one by the
// limit its caller gives: a longer answer, announced or streamed without end, is cut with a log line and
// completes failed; a later download still works.
TEST_F(StreamTest, AnswersPastTheirLimitAreCutAndCompleteFailed) {
    // Files of 50000 and exactly 40000 bytes stand on either side of this limit.
    settings::set(settings::siDownloadDataLimit, "40000");
    server.setFile("big.bin", pattern(50000));
    server.setFile("fits.bin", pattern(40000));
    FloodServer flood;
    // The first address announces a length that is too long; the second streams without end, so
    // its limit can only be noticed while receiving. Its query also carries a word that must not
    // reach the log.
    for (const std::string& address : {url("big.bin"), flood.url() + "api/get/someone?device_uid=secret"}) {
        gSeen = Seen();
        logCapture.start();
        ASSERT_TRUE(network_stream::downloadData(address.c_str(), &onWhole));
        const bool done = support::pumpUntil([] { return gSeen.wholeCalls == 1; });
        // The log is taken before the assertion, which would otherwise leave the test with the
        // capture still running.
        const std::string log = logCapture.take();
        ASSERT_TRUE(done) << address;
        EXPECT_TRUE(gSeen.whole.empty()) << "a refused answer hands on nothing";
        EXPECT_NE(gSeen.resultCode, 0);
        EXPECT_THAT(log, HasSubstr("is longer than its limit of 40000 bytes, the transfer is refused!"));
        EXPECT_THAT(log, ::testing::Not(HasSubstr("secret")));
    }
    // 64 << 20 is 67108864 bytes, far above the limit of 40000, which leaves room for data already
    // in the socket buffers when the transfer is cut.
    EXPECT_LT(flood.bytesSent(), uint64_t(64) << 20) << "the flood was cut early";

    gSeen = Seen();
    // The last argument is the caller's own limit. The announced 50000 bytes exceed 20000, so the
    // transfer is refused before a first piece reaches the data callback.
    ASSERT_TRUE(network_stream::download(url("big.bin").c_str(), &onComplete, nullptr, &onData, 0, 20000));
    ASSERT_TRUE(support::pumpUntil([] { return gSeen.completeCalls == 1; }));
    EXPECT_TRUE(gSeen.data.empty()) << "the announced length was past the caller's limit";
    EXPECT_NE(gSeen.resultCode, 0);

    gSeen = Seen();
    ASSERT_TRUE(network_stream::downloadData(url("fits.bin").c_str(), &onWhole));
    ASSERT_TRUE(support::pumpUntil([] { return gSeen.wholeCalls == 1; }));
    EXPECT_EQ(gSeen.whole, pattern(40000)) << "an answer of exactly the limit is whole";
    EXPECT_EQ(gSeen.resultCode, 0);
}

TEST_F(StreamTest, SizeQueryAndUpload) {
    server.setFile("d.bin", pattern(12345));
    ASSERT_TRUE(network_stream::requestSize(url("d.bin").c_str(), &onSize));
    ASSERT_TRUE(support::pumpUntil([] { return gSeen.size != -2; }));
    EXPECT_EQ(gSeen.size, 12345);
    // The size is asked for with HEAD, so the content itself is not transferred.
    EXPECT_EQ(server.requests().at(0).method, "HEAD");

    const std::string body = pattern(70000);
    // The body is passed as a pointer and a length; the string lives until the end of the test,
    // past the completion.
    ASSERT_TRUE(network_stream::upload(url("up/e.bin").c_str(), body.data(), static_cast<int64_t>(body.size()),
                                       &onComplete, &onProgress));
    ASSERT_TRUE(support::pumpUntil([] { return gSeen.completeCalls == 1; }));
    EXPECT_EQ(server.file("up/e.bin"), body);
    EXPECT_EQ(gSeen.count, 70000);
    EXPECT_EQ(gSeen.progress.back(), 70000);
}

TEST_F(StreamTest, UploadCancelledByItsProgressEndsWithoutCompletion) {
    // 4 << 20 is 4194304 bytes, large enough for progress to be reported while most of the body is
    // still unsent.
    const std::string body = pattern(4 << 20);
    ASSERT_TRUE(network_stream::upload(url("up/f.bin").c_str(), body.data(), static_cast<int64_t>(body.size()),
                                       &onComplete, &onCancellingProgress));
    ASSERT_TRUE(support::pumpUntil([] { return !gSeen.progress.empty(); }));
    // Leaves time for a completion that must not come. Unlike the downloads above, an upload does
    // obey its progress callback, and then ends without calling onComplete, so a caller cannot
    // wait for that call after cancelling.
    support::pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(gSeen.completeCalls, 0);
}

TEST_F(StreamTest, RefusesBadKindsAndTheSeventeenthStream) {
    // A request kind of 3 is refused, and so is a null address below; neither takes up one of the
    // 16 streams, as the loop shows.
    EXPECT_FALSE(network_stream::startRequestImpl(3, "http://127.0.0.1/", nullptr, nullptr, nullptr, 0, nullptr,
                                                  nullptr, nullptr, 0));
    EXPECT_FALSE(network_stream::download(nullptr, &onComplete, nullptr, nullptr, 0));
    // A server that answered would end streams and free their places; this one keeps all 16 open,
    // so the next is sure to meet the limit.
    SilentListener silent;
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(network_stream::download((silent.url() + std::to_string(i)).c_str(), &onComplete, nullptr, nullptr, 0));
    }
    logCapture.start();
    EXPECT_FALSE(network_stream::download((silent.url() + "17?device_uid=secret").c_str(), &onComplete, nullptr,
                                          nullptr, 0));
    const std::string log = logCapture.take();
    EXPECT_THAT(log, HasSubstr("because max limit reached!"));
    // The refusal may be logged, but without the query part of the address.
    EXPECT_THAT(log, ::testing::Not(HasSubstr("secret")));
    // The refused stream reports only through its return value, and the 16 open ones are still
    // waiting.
    EXPECT_EQ(gSeen.completeCalls, 0);
}

}  // namespace
