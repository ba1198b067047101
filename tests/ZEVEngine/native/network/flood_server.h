/*
 * Runs a background thread that feeds a client far more data than it should accept, while a test
 * reads from its own thread how much was sent. The constructor opens the port and starts the
 * thread; serve then handles clients until the destructor raises mStop. Waiting is done by polling
 * in slices of 20 ms, so that mStop is looked at in between. The stop flag and the byte count are
 * shared by both threads and therefore atomic.
 */
#pragma once

// A hostile HTTP server on loopback: every request is answered 200 with a huge announced length and a body
// that keeps streaming until the client hangs up (or a cap of bytes per connection is reached).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class FloodServer {
public:
    // 2^32 is 4294967296, one more than an unsigned 32-bit length can hold. It also exceeds the
    // cap of 536870912 bytes, so the announced body is never completed.
    static constexpr uint64_t kAnnounced = uint64_t(1) << 32;
    static constexpr uint64_t kCapPerConnection = uint64_t(512) << 20;

    FloodServer() {
        mSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // On failure no thread is started and the port stays 0.
        if (::bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(mSocket, 16) != 0)
            return;
        // Binding to port 0 let the system pick a free port, which is read back here.
        socklen_t length = sizeof(address);
        ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { serve(); });
    }
    ~FloodServer() {
        mStop = true;
        // The thread uses the listening socket until it ends, so it is joined before the socket is
        // closed.
        if (mThread.joinable()) mThread.join();
        ::close(mSocket);
    }
    FloodServer(const FloodServer&) = delete;
    FloodServer& operator=(const FloodServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/"; }
    std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(mPort); }
    uint64_t bytesSent() const { return mSent; }

private:
    // One connection at a time: read the request head, then stream until the peer is gone.
    void serve() {
        while (!mStop) {
            pollfd waiting{mSocket, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) continue;
            const int client = ::accept(mSocket, nullptr, nullptr);
            if (client < 0) continue;
            if (readHead(client)) stream(client);
            ::close(client);
        }
    }

    bool readHead(int client) {
        std::string head;
        char bytes[4096];
        // The blank line may be split between two reads, so the whole collected head is searched
        // each time.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !mStop) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(client, bytes, sizeof(bytes), 0);
            if (n <= 0) return false;
            head.append(bytes, static_cast<size_t>(n));
        }
        return head.find("\r\n\r\n") != std::string::npos;
    }

    void stream(int client) {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                 std::to_string(kAnnounced) + "\r\n\r\n";
        // MSG_NOSIGNAL turns a client's hang-up into an error result; otherwise SIGPIPE could end
        // the test process.
        if (::send(client, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size())) return;
        const std::string chunk(64 * 1024, 'x');
        for (uint64_t sent = 0; sent < kCapPerConnection && !mStop;) {
            pollfd writable{client, POLLOUT, 0};
            if (::poll(&writable, 1, 20) <= 0) continue;
            const ssize_t n = ::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            // A send may take only part of the chunk, so the bytes really accepted are counted.
            sent += static_cast<uint64_t>(n);
            mSent += static_cast<uint64_t>(n);
        }
    }

    int mSocket = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<uint64_t> mSent{0};
    std::thread mThread;
};
