/*
 * Exercises the pool of curl handles and the lower helpers of the network layer. The fixture's
 * tests drive one module-wide state: init opens it, obtainHandle lends a handle, freeHandle takes
 * it back, and shutdown can finish only once nothing is lent out. Since the tests share that
 * state, TearDown closes it after each of them. The NetworkAPI tests need no such state and check
 * the refusal of an unknown type, the result names and the growth of a data buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/network/NetworkAPI.h"
#include "ZEVEngine/native/network/zev_curl.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/game_server/game_server.h"
#include "tests/support/log_capture.h"

namespace {

class ZevCurlTest : public support::AssertionTest {
protected:
    // Runs also after tests that have already ended the module themselves, so shutdown has to
    // accept being called when nothing is initialised.
    void TearDown() override {
        zev_curl::shutdown();
        settings::resetAll();
    }
};

TEST_F(ZevCurlTest, SecondInitChangesNothingAndShutdownWaitsForHandles) {
    ASSERT_TRUE(zev_curl::init());
    EXPECT_FALSE(zev_curl::init());
    CURL* handle = zev_curl::obtainHandle();
    ASSERT_NE(handle, nullptr);
    // The handle is still lent out, so shutdown can only log that it waits and leave itself
    // pending. Handing back that last handle on this same thread then completes it inside
    // freeHandle.
    EXPECT_NE(support::logOf([] { zev_curl::shutdown(); }).find("zev_curl shutdown: not all connections are closed, waiting...\n"),
              std::string::npos);
    EXPECT_TRUE(zev_curl::isShutdownPending());
    EXPECT_NE(support::logOf([&] { zev_curl::freeHandle(handle); }).find("zev_curl was shutdown successful\n"),
              std::string::npos);
    EXPECT_FALSE(zev_curl::isShutdownPending());
    EXPECT_NE(support::logOf([] { EXPECT_EQ(zev_curl::obtainHandle(), nullptr); })
                  .find("Fail to obtain curl handle, because substem is not inited!\n"),
              std::string::npos);
}

// A worker that hands the last handle back only returns it: the lock and the lists stay until the main
// thread ends the module at its next call.
TEST_F(ZevCurlTest, ShutdownEndsOnTheMainThreadWhenAWorkerReturnsTheLastHandle) {
    ASSERT_TRUE(zev_curl::init());
    CURL* handle = zev_curl::obtainHandle();
    ASSERT_NE(handle, nullptr);
    zev_curl::shutdown();
    std::string workerLog;
    std::thread worker([&] {
        workerLog = support::logOf([&] {
            // Still pending before and after the return: off the main thread neither
            // isShutdownPending nor freeHandle may complete the shutdown.
            EXPECT_TRUE(zev_curl::isShutdownPending());
            zev_curl::freeHandle(handle);
            EXPECT_TRUE(zev_curl::isShutdownPending());
        });
    });
    worker.join();
    EXPECT_EQ(workerLog.find("zev_curl was shutdown successful\n"), std::string::npos);
    // The query itself does the remaining work here: called on the main thread, it finishes the
    // shutdown, logs it and only then answers false.
    EXPECT_NE(support::logOf([] { EXPECT_FALSE(zev_curl::isShutdownPending()); }).find("zev_curl was shutdown successful\n"),
              std::string::npos);
    // The next start-up also finishes a shutdown left pending.
    ASSERT_TRUE(zev_curl::init());
    handle = zev_curl::obtainHandle();
    zev_curl::shutdown();
    std::thread([&] { zev_curl::freeHandle(handle); }).join();
    // True shows that the pending shutdown was completed first; on a module still running, init
    // answers false, as in the first test.
    EXPECT_TRUE(zev_curl::init());
}

TEST_F(ZevCurlTest, ForeignHandleIsReportedAndKept) {
    ASSERT_TRUE(zev_curl::init());
    // Made by libcurl directly, so the module has never lent it out. freeHandle reports that but
    // still puts it on the free list, which makes the module its owner from then on.
    CURL* foreign = curl_easy_init();
    EXPECT_NE(support::logOf([&] { zev_curl::freeHandle(foreign); }).find("Curl handle is not active, WTF?!\n"),
              std::string::npos);
    EXPECT_EQ(zev_curl::obtainHandle(), foreign);  // from the free list
    // Handed back so that the shutdown in TearDown is not left waiting for it.
    zev_curl::freeHandle(foreign);
}

// A reused handle carries nothing of its previous transfer: a POST is followed by a plain GET.
TEST_F(ZevCurlTest, ReusedHandleStartsFromTheBaseline) {
    support::GameServer server({});
    ASSERT_TRUE(server.start());
    server.setDefineAnswer("<plist version=\"1.0\"><dict/></plist>");
    ASSERT_TRUE(zev_curl::init());
    CURL* handle = zev_curl::obtainHandle();
    const std::string post = server.url(false) + "proto_gs_api/x";
    curl_easy_setopt(handle, CURLOPT_URL, post.c_str());
    // Setting the body is what turns the request into a POST. libcurl keeps the pointer without
    // copying the bytes, which suits a string literal.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "body");
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 5L);
    // The unary plus turns the lambda into a plain function pointer, which a variadic call such as
    // curl_easy_setopt needs. Returning size * count reports all bytes as consumed; another number
    // would make libcurl abort the transfer.
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
    EXPECT_EQ(curl_easy_perform(handle), CURLE_OK);
    zev_curl::freeHandle(handle);

    CURL* reused = zev_curl::obtainHandle();
    // Without the same pointer coming back, the rest would say nothing about reuse.
    ASSERT_EQ(reused, handle);
    const std::string get = server.url(false) + "api/get/someone";
    curl_easy_setopt(reused, CURLOPT_URL, get.c_str());
    curl_easy_setopt(reused, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
    EXPECT_EQ(curl_easy_perform(reused), CURLE_OK);
    zev_curl::freeHandle(reused);
    const auto received = server.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[1].method, "GET");
    EXPECT_TRUE(received[1].body.empty());
}

TEST(NetworkAPITest, UnknownTypeIsRefusedAndResultNamesAreKnown) {
    support::AssertionCapture asserts;
    EXPECT_EQ(NetworkAPI::create(1, nullptr), nullptr);
    // The asserted condition is a negated string literal; the literal's address is never null, so
    // the condition is always false and its text serves as the message.
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"!\"Unknown Network API Type!\""});
    EXPECT_STREQ(NetworkAPI::getResultName(0), "OK");
    EXPECT_STREQ(NetworkAPI::getResultName(1), "Network Error");
    EXPECT_STREQ(NetworkAPI::getResultName(2), "Timeout");
    EXPECT_STREQ(NetworkAPI::getResultName(3), "Internal Error");
    EXPECT_STREQ(NetworkAPI::getResultName(9), "Unknown Error");
}

TEST(NetworkAPITest, ReallocKeepsTheBytesWhenAsked) {
    NetworkAPI::DataBuffer buffer{};
    ASSERT_TRUE(reallocBuffer(buffer, 8, false));
    std::memcpy(buffer.storage, "abcdefgh", 8);
    // The memcpy bypasses the buffer's bookkeeping, so the used size is set by hand before the
    // call that has to preserve those bytes.
    buffer.size = 8;
    ASSERT_TRUE(reallocBuffer(buffer, 16, true));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.storage), 8), "abcdefgh");
    // Index 8 is the first byte after the eight kept ones, and it is expected to be zero after
    // growing.
    EXPECT_EQ(buffer.storage[8], 0);
    EXPECT_EQ(buffer.capacity, 16u);
    zev_free(buffer.storage);
}

}  // namespace
