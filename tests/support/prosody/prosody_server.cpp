/*
 * Runs a Prosody server as a child process out of a private temporary folder and learns from its
 * log when it is ready. Starting picks a port, writes the configuration, registers the accounts
 * and then launches, in that order, because prosodyctl and the server read the same configuration
 * file. The process id is the shared state: positive while a child is held, -1 otherwise. Waits
 * poll in short steps up to a limit, so a hung child can't block a test for good.
 */
#include "tests/support/prosody/prosody_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/pump.h"

extern char** environ;

namespace support {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kStartLimit{15000};
constexpr std::chrono::milliseconds kStopLimit{5000};
constexpr std::chrono::milliseconds kToolLimit{15000};
constexpr std::chrono::milliseconds kPollStep{20};

void pause() { std::this_thread::sleep_for(kPollStep); }

// A loopback port nothing listens on right now.
int freeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    // The port stays 0 in the zeroed address, which asks the kernel to choose a free one;
    // getsockname then tells which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// Starts argv with standard output and error appended to outputPath; -1 on failure.
pid_t spawn(const std::vector<std::string>& args, const std::string& outputPath) {
    std::vector<char*> argv;
    // The pointers lead into args, which outlives the spawn call.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Appending keeps earlier output when several runs share a file, as the account registrations
    // do.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // File actions run in the order added, so this must follow the open above; otherwise errors
    // would go to the test's own output.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// Waits for the child until the limit; true when it ended (its exit status in *status).
bool waitFor(pid_t pid, std::chrono::milliseconds limit, int* status) {
    return stepUntil(
        [&] {
            // WNOHANG gives 0 while the child still runs. A negative result also ends the wait,
            // since a child that can't be waited for would only use up the limit.
            const pid_t done = waitpid(pid, status, WNOHANG);
            return done == pid || done < 0;
        },
        limit, pause);
}

// Runs a tool to its end within the limit; kills it by its id when it overruns.
bool runTool(const std::vector<std::string>& args, const std::string& outputPath) {
    pid_t pid = spawn(args, outputPath);
    if (pid < 0) return false;
    int status = 0;
    if (!waitFor(pid, kToolLimit, &status)) {
        kill(pid, SIGKILL);
        // A killed child still has to be reaped, or it would remain as a zombie.
        waitFor(pid, kStopLimit, &status);
        return false;
    }
    // A tool ended by a signal has no exit status and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that can't be opened reads as empty, so a log not yet created simply holds no matches.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t countOf(const std::string& text, const std::string& what, size_t from) {
    size_t count = 0;
    // Matches don't overlap: "aa" is found twice in "aaaa".
    for (size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

}  // namespace

ProsodyServer::ProsodyServer(ProsodyOptions options) : mOptions(std::move(options)) {
    // mkdtemp fills in the X's in place, hence the writable array. On failure mFolder stays empty
    // and start() refuses to run.
    char pattern[] = "/tmp/zev_prosody_XXXXXX";
    if (mkdtemp(pattern) != nullptr) mFolder = pattern;
}

ProsodyServer::~ProsodyServer() {
    // The server must end first, as its log and data lie in the folder.
    stop();
    if (!mFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
}

std::string ProsodyServer::configPath() const { return mFolder + "/prosody.cfg.lua"; }

std::string ProsodyServer::log() const { return readFile(mFolder + "/prosody.log"); }

bool ProsodyServer::waitForLog(const std::string& text, std::chrono::milliseconds limit, int count) const {
    // Searches from the beginning of the log, not from mLogStart, so entries from before a restart
    // count too.
    return stepUntil([&] { return countOf(log(), text, 0) >= static_cast<size_t>(count); }, limit, pause);
}

bool ProsodyServer::writeConfig() const {
    const std::string& t = mFolder;
    const std::string ssl =
        "{ key = \"" + mOptions.privateKeyPath + "\"; certificate = \"" + mOptions.certificatePath + "\" }";
    std::ofstream out(configPath());
    out << "run_as_root = true\n"
        << "pidfile = \"" << t << "/prosody.pid\"\n"
        << "data_path = \"" << t << "/data\"\n"
        << "log = { " << (mOptions.debugLog ? "debug" : "info") << " = \"" << t << "/prosody.log\"; error = \"" << t
        << "/prosody.err\" }\n"
        << "interfaces = { \"127.0.0.1\" }\n"
        << "c2s_ports = { " << mPort << " }\n"
        << "s2s_ports = {}\n"
        << "modules_disabled = { \"s2s\"; \"http\"; \"bosh\"; \"websocket\" }\n"
        << "authentication = \"internal_plain\"\n";
    // Without TLS, plain authentication over a clear connection has to be allowed explicitly, or
    // the server would refuse it.
    if (mOptions.offerTls) {
        out << "modules_enabled = { \"roster\"; \"saslauth\"; \"tls\"; \"disco\"; \"ping\" }\n"
            << "c2s_require_encryption = true\n"
            << "certificates = \"" << t << "\"\n"
            << "ssl = " << ssl << "\n"
            << "VirtualHost \"" << kDomain << "\"\n"
            << "  ssl = " << ssl << "\n";
    } else {
        out << "modules_enabled = { \"roster\"; \"saslauth\"; \"disco\"; \"ping\" }\n"
            << "c2s_require_encryption = false\n"
            << "allow_unencrypted_plain_auth = true\n"
            << "VirtualHost \"" << kDomain << "\"\n";
    }
    // The Component line opens a new section, so the options after it apply to the rooms only.
    // Host options must come before it.
    out << "Component \"" << kMucDomain << "\" \"muc\"\n"
        << "  muc_room_locking = false\n"
        << "  restrict_room_creation = false\n"
        << "  muc_room_default_history_length = 0\n";
    return static_cast<bool>(out);
}

// Needs the configuration written first: it leads the tool to the data folder the server will use.
bool ProsodyServer::registerAccount(const ProsodyAccount& account) const {
    return runTool({"prosodyctl", "--config", configPath(), "register", account.user, kDomain, account.password},
                   mFolder + "/prosodyctl.out");
}

bool ProsodyServer::start() {
    if (mFolder.empty() || isRunning()) return false;
    // A port taken between the probe and the server's bind is retried with another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        mPort = freeLoopbackPort();
        if (mPort == 0 || !writeConfig()) return false;
        // Accounts live in the data folder, which doesn't change with the port, so later attempts
        // reuse them.
        if (attempt == 0) {
            for (const ProsodyAccount& account : mOptions.accounts) {
                if (!registerAccount(account)) return false;
            }
        }
        if (launch()) return true;
    }
    return false;
}

// Reuses the configuration start() wrote, with no new port probe, which is what keeps the port. A
// server already stopped is just launched.
bool ProsodyServer::restart(int signal) { return stop(signal) && launch(); }

bool ProsodyServer::launch() {
    // After a restart the log may still hold the ready line of the earlier run with the same port;
    // searching from the present length ignores it.
    mLogStart = log().size();
    // With -F the server stays in the foreground, so the spawned id is the server's own.
    mPid = spawn({"prosody", "--config", configPath(), "-F"}, mFolder + "/prosody.out");
    if (mPid < 0) return false;
    const std::string ready = "Activated service 'c2s' on [127.0.0.1]:" + std::to_string(mPort);
    const Clock::time_point deadline = Clock::now() + kStartLimit;
    while (Clock::now() < deadline) {
        if (countOf(log(), ready, mLogStart) > 0) return true;
        int status = 0;
        // Notices an early exit at once instead of after the whole limit. The child is reaped by
        // this call, so its id is dropped.
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            return false;
        }
        pause();
    }
    stop();
    return false;
}

bool ProsodyServer::stop(int signal) {
    // Makes repeated calls harmless, and keeps -1 away from kill(), where it would address every
    // process the user may signal.
    if (mPid <= 0) return true;
    int status = 0;
    kill(mPid, signal);
    // A server still running after 5 seconds is killed outright and gets up to 5 more to be
    // reaped.
    if (!waitFor(mPid, kStopLimit, &status)) {
        kill(mPid, SIGKILL);
        waitFor(mPid, kStopLimit, &status);
    }
    mPid = -1;
    return true;
}

}  // namespace support
