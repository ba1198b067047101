// Entry point of every test program: the process set-up of the client's own main, then the tests.
#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/settings.h"

#ifdef __SANITIZE_ADDRESS__
// The sanitizer runtime of GCC 12 takes a dynamic TLS block that happens to start 16 bytes into a page for an
// old glibc layout and reads the two words before it; the leak checker's tracer then crashes at exit (seen
// with Mesa's worker threads). Leaving __tls_get_addr alone avoids it.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace {

// A test drives no app loop: what its objects' ends buried is freed once the test is over, where no frame
// holds anything.
class SweepAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { graveyard::sweep(); }
};

// The scripts' frame and load budgets are wall-clock time: a test's calls may take any time on a slow or loaded
// machine, and without frames a whole test is one load. Each test runs with both at a year; the tests of the
// budgets set their own.
class ScriptBudgetsOffInEachTest : public ::testing::EmptyTestEventListener {
    static constexpr const char* kYear = "31536000000";
    void OnTestStart(const ::testing::TestInfo&) override {
        settings::set(settings::siScriptFrameBudget, kYear);
        settings::set(settings::siScriptLoadBudget, kYear);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        settings::set(settings::siScriptFrameBudget, nullptr);
        settings::set(settings::siScriptLoadBudget, nullptr);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // A peer that closes its socket must give EPIPE, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Tests talk to loopback servers only: any other address goes to a closed loopback port instead of the
    // network (no name lookup leaves the machine).
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY"}) setenv(name, "http://127.0.0.1:9", 1);
    for (const char* name : {"no_proxy", "NO_PROXY"}) setenv(name, "127.0.0.1,localhost", 1);
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SweepAfterEachTest);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScriptBudgetsOffInEachTest);
    return RUN_ALL_TESTS();
}
