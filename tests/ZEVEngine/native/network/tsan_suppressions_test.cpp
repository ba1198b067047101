// The ThreadSanitizer check's options hide no race of the program's own: a protobuf message written by one thread
// while another serialises it, protobuf-lite's code in the stack, is reported under them, and so is a test server's
// answerer that counts its answers without a lock, run on the HTTP server library's threads.

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "tests/support/http/loopback_http_server.h"

namespace {

#if defined(__SANITIZE_THREAD__)
#define ZEV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZEV_THREAD_SANITIZER 1
#endif
#endif

#if defined(ZEV_THREAD_SANITIZER)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

// Run only as the child of the test below: nothing orders the write and the serialisation.
TEST(TsanSuppressionsTest, DISABLED_RaceOnASharedMessage) {
    gs_protocol::KeyValue message;
    message.set_key("k");
    message.set_value("v");
    std::string bytes;
    std::thread writer([&message] { message.set_tag(7); });
    std::thread reader([&message, &bytes] { message.SerializeToString(&bytes); });
    writer.join();
    reader.join();
}

// Run only as the child of the tests below: two requests at once, each answered on a worker thread of the server
// library, and the answerer counts them without a lock. Each answer waits (on a relaxed count, which orders
// nothing) until both have counted, so the two counts are never ordered.
int gAnswers = 0;
std::atomic<int> gArrived{0};

TEST(TsanSuppressionsTest, DISABLED_RaceInAnAnswererOnAServerThread) {
    support::LoopbackHttpServer server(
        [](httplib::Server& routes, bool) {
            routes.Get("/count", [](const httplib::Request&, httplib::Response& answer) {
                ++gAnswers;
                gArrived.fetch_add(1, std::memory_order_relaxed);
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (gArrived.load(std::memory_order_relaxed) < 2 && std::chrono::steady_clock::now() < limit)
                    std::this_thread::yield();
                answer.set_content("counted", "text/plain");
            });
        },
        std::nullopt);
    ASSERT_TRUE(server.start());
    const auto ask = [&server] { httplib::Client("127.0.0.1", server.port(false)).Get("/count"); };
    std::thread first(ask);
    std::thread second(ask);
    first.join();
    second.join();
}

// The child's output under the check's own options (those of the running check, else its suppressions with the
// uninstrumented libraries ignored).
std::string runChild(const char* test) {
    const char* own = std::getenv("TSAN_OPTIONS");
    const std::string options = own && *own ? own
                                            : "suppressions=" ZEV_TEST_SOURCE_DIR
                                              "/tests/tsan.supp:ignore_noninstrumented_modules=1";
    const std::string command = "TSAN_OPTIONS='" + options + ":halt_on_error=1' timeout 60 " +
                                std::filesystem::read_symlink("/proc/self/exe").string() + " --gtest_filter=" + test +
                                " --gtest_also_run_disabled_tests 2>&1";
    FILE* child = popen(command.c_str(), "r");
    if (!child) return "popen failed";
    std::string output;
    char chunk[4096];
    while (const size_t read = std::fread(chunk, 1, sizeof(chunk), child)) output.append(chunk, read);
    if (pclose(child) == 0) output += "\n(the child ended well)";
    return output;
}

TEST(TsanSuppressionsTest, ARaceOnAMessageSharedBetweenThreadsIsReported) {
    if (!kThreadSanitizer) GTEST_SKIP() << "only the ThreadSanitizer build sees races";
    const std::string output = runChild("TsanSuppressionsTest.DISABLED_RaceOnASharedMessage");
    EXPECT_NE(output.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << output;
    EXPECT_NE(output.find("(libprotobuf-lite.so"), std::string::npos) << "protobuf-lite's frame is in the report\n"
                                                                      << output;
}

TEST(TsanSuppressionsTest, ARaceInCodeRunOnTheTestServersThreadIsReported) {
    if (!kThreadSanitizer) GTEST_SKIP() << "only the ThreadSanitizer build sees races";
    // The server's workers take the two requests in an order the machine's load decides, and on a loaded machine a
    // run can pass without the report; a few runs make the check independent of that.
    std::string output;
    for (int run = 0; run < 3 && output.find("WARNING: ThreadSanitizer: data race") == std::string::npos; ++run)
        output = runChild("TsanSuppressionsTest.DISABLED_RaceInAnAnswererOnAServerThread");
    EXPECT_NE(output.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << output;
    EXPECT_NE(output.find("(libcpp-httplib.so"), std::string::npos) << "the server library's frame is in the report\n"
                                                                    << output;
}

}  // namespace
