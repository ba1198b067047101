// The ThreadSanitizer check's suppressions hide no race of the program's own: a protobuf message written by one
// thread while another serialises it, protobuf-lite's code in the stack, is reported under them.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"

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

TEST(TsanSuppressionsTest, ARaceOnAMessageSharedBetweenThreadsIsReported) {
    if (!kThreadSanitizer) GTEST_SKIP() << "only the ThreadSanitizer build sees races";
    const std::string command = "TSAN_OPTIONS=suppressions=" ZEV_TEST_SOURCE_DIR
                                "/tests/tsan.supp:halt_on_error=1 timeout 60 " +
                                std::filesystem::read_symlink("/proc/self/exe").string() +
                                " --gtest_filter=TsanSuppressionsTest.DISABLED_RaceOnASharedMessage"
                                " --gtest_also_run_disabled_tests 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char chunk[4096];
    while (const size_t read = std::fread(chunk, 1, sizeof(chunk), child)) output.append(chunk, read);
    EXPECT_NE(pclose(child), 0) << output;
    EXPECT_NE(output.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << output;
    EXPECT_NE(output.find("(libprotobuf-lite.so"), std::string::npos) << "protobuf-lite's frame is in the report\n"
                                                                      << output;
}

}  // namespace
