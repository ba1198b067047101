// Entry point of every test program: the process set-up of the client's own main, then the tests.
#include <gmock/gmock.h>

#include <csignal>

int main(int argc, char** argv) {
    // A peer that closes its socket must give EPIPE, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
