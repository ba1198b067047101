// Random bytes as the chat server's side of the connection, below the stanza: the client's transport connects to
// a server on the loopback that sends the bytes and closes, and reads them as it reads any server (the stream
// header, its features, the TLS negotiation and the TLS records after it) until it gives up.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/network/chat/impl/XMPPImpl_native.h"
#include "fuzz/support/played_answers.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(2);

// The loopback server's listening socket and its port; -1 when it cannot listen.
int listenOnLoopback(uint16_t& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool readable(int fd, int millis) {
    pollfd waiting{fd, POLLIN, 0};
    return poll(&waiting, 1, millis) > 0;
}

// Serves one connection: reads what the client says until it pauses, sends the bytes, closes its side, and reads
// until the client closes.
void serve(int listener, const uint8_t* data, size_t size) {
    if (!readable(listener, 1000)) return;
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    char buffer[4096];
    while (readable(fd, 20) && read(fd, buffer, sizeof(buffer)) > 0) {
    }
    for (size_t sent = 0; sent < size;) {
        const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    const Clock::time_point end = Clock::now() + kPatience;
    while (Clock::now() < end && readable(fd, 50) && read(fd, buffer, sizeof(buffer)) > 0) {
    }
    close(fd);
}

bool ended(int32_t state) { return state == chat::xsError || state == chat::xsDisconnected; }

// The chat thread's end, which the task module reports at its update: a task slot is free again for the next input.
int gFinishedTasks = 0;
void onTaskFinished(unsigned char, void*) { ++gFinishedTasks; }

void awaitThreadEnd(int finishedBefore) {
    const Clock::time_point end = Clock::now() + kPatience;
    while (gFinishedTasks == finishedBefore && Clock::now() < end) {
        task::update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint16_t port = 0;
    static const int listener = [] {
        std::signal(SIGPIPE, SIG_IGN);  // as the client's main: a write to a closed peer is an error, not the end
        if (!fuzz_support::startGameSession()) return -1;
        event::subscribeHandler(EVENT_TASK_FINISHED, &onTaskFinished);
        return listenOnLoopback(port);
    }();
    if (listener < 0 || size > (1u << 16)) return 0;
    chat::Credentials credentials;
    credentials.userJID = "player@chat.local";
    credentials.systemJID = "system@chat.local";
    credentials.password = "secret";
    credentials.host = "127.0.0.1";
    credentials.customPort = port;
    auto* transport = new chat::XMPPImpl_native();
    const int finishedBefore = gFinishedTasks;
    if (!transport->connect(credentials)) {
        std::fprintf(stderr, "==finding== the chat transport did not start\n");
        std::abort();
    }
    serve(listener, data, size);
    const Clock::time_point end = Clock::now() + kPatience;
    while (!ended(transport->getState()) && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    transport->release();
    awaitThreadEnd(finishedBefore);
    return 0;
}
