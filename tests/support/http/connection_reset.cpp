#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>

#include "tests/support/http/loopback_http_server.h"

namespace support {

namespace {

int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    return -1;
}

// The server side of a connection: local port localPort, peer port remotePort.
bool isServerSocket(int fd, int localPort, int remotePort) {
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localLength = sizeof(local);
    socklen_t peerLength = sizeof(peer);
    return getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 && portOf(local) == localPort &&
           getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 && portOf(peer) == remotePort;
}

int findConnectionSocket(int localPort, int remotePort) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string name = entry.path().filename().string();
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec == std::errc() &&
            isServerSocket(fd, localPort, remotePort)) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

bool resetConnection(const httplib::Request& request) {
    const int fd = findConnectionSocket(request.local_port, request.remote_port);
    if (fd < 0) {
        return false;
    }
    const linger abortive{1, 0};
    const int sink = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (sink < 0 || setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive)) != 0) {
        if (sink >= 0) {
            close(sink);
        }
        return false;
    }
    // Replacing the descriptor closes the socket (a reset, with zero linger) while httplib keeps a valid
    // descriptor number: its answer then goes to /dev/null and it closes that instead.
    const bool replaced = dup2(sink, fd) == fd;
    close(sink);
    return replaced;
}

}  // namespace support
