// The client on Linux: starts the engine, drives its frames and shuts it down on SIGINT or SIGTERM, or after the
// frames or seconds the command line asks for.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include "ZEVEngine/ios/app/host.h"
#include "ZEVEngine/ios/app/host_options.h"

namespace {

std::atomic<bool> gStop{false};

void requestStop(int) { gStop.store(true); }

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);

    host::HostOptions options;
    std::string error;
    if (!host::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "zev_client: %s\n%s", error.c_str(), host::usage());
        return 2;
    }

    struct sigaction action {};
    action.sa_handler = &requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    return host::runHost(options, gStop);
}
