#pragma once

#include <sys/types.h>

#include <csignal>

#include <chrono>
#include <string>
#include <vector>

namespace support {

struct ProsodyAccount {
    std::string user;
    std::string password;
};

struct ProsodyOptions {
    // Server certificate and key (PEM) presented for "localhost" and its MUC component.
    std::string certificatePath;
    std::string privateKeyPath;
    // false: the server offers no TLS at all and accepts plain authentication in the clear.
    bool offerTls = true;
    std::vector<ProsodyAccount> accounts;
    // true: the log holds the debug level too (room joins are logged only there).
    bool debugLog = false;
};

// Debian's Prosody run by the test as its own child process, from a temporary folder that goes away
// with the object: c2s on a free loopback port, TLS required, a MUC component "conference.localhost"
// with room locking off and no room history. It is stopped by its process id, never by name.
class ProsodyServer {
public:
    static constexpr const char* kDomain = "localhost";
    static constexpr const char* kMucDomain = "conference.localhost";

    explicit ProsodyServer(ProsodyOptions options);
    // Stops the server (when running) and removes the folder.
    ~ProsodyServer();
    ProsodyServer(const ProsodyServer&) = delete;
    ProsodyServer& operator=(const ProsodyServer&) = delete;

    // Writes the configuration, registers the accounts and starts the server; true once it listens.
    bool start();
    // Ends the process by its id with the signal (SIGTERM: the server says goodbye to its clients; SIGKILL: it
    // just vanishes) and waits for it (bounded); true when it has ended.
    bool stop(int signal = SIGTERM);
    // Stops and starts again on the same port with the same accounts.
    bool restart(int signal = SIGTERM);
    bool isRunning() const { return mPid > 0; }

    int port() const { return mPort; }
    const std::string& folder() const { return mFolder; }
    // Everything the server logged so far (information level and above, or debug and above).
    std::string log() const;
    // Waits until the log holds the text at least `count` times; false when the limit passes first.
    bool waitForLog(const std::string& text, std::chrono::milliseconds limit, int count = 1) const;

private:
    bool writeConfig() const;
    bool registerAccount(const ProsodyAccount& account) const;
    bool launch();
    std::string configPath() const;

    ProsodyOptions mOptions;
    std::string mFolder;
    int mPort = 0;
    pid_t mPid = -1;
    // Log length when the current run started; readiness is looked for after it.
    size_t mLogStart = 0;
};

}  // namespace support
