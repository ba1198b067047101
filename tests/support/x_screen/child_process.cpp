/*
 * Runs a program by fork and execv with its output piped back. After the constructor, the reader
 * thread alone reads the pipe, adds lines to mLines under mMutex and signals mChanged; the waiting
 * and reading methods take the same lock. The destructor stops the child before joining the
 * reader, which ends only when the pipe does.
 */
#include "tests/support/x_screen/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace support {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                           int extraFd) {
    int out[2];
    if (argv.empty() || pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    mPid = fork();
    if (mPid == 0) {
        // A descriptor made by dup2 lacks its source's close-on-exec flag, so it survives execv
        // while the originals close.
        dup2(out[1], 1);
        dup2(out[1], 2);
        if (extraFd >= 0) dup2(extraFd, 3);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        // execv does not search PATH, so argv[0] must be a path. It returns only on failure; the
        // message then reaches the parent as an ordinary line.
        execv(args[0], args.data());
        std::fprintf(stderr, "cannot run %s\n", args[0]);
        _exit(127);
    }
    // While the parent held this write end, the reader would never see the end of the pipe.
    close(out[1]);
    if (mPid < 0) {
        close(out[0]);
        return;
    }
    mReader = std::thread([this, fd = out[0]] { readLoop(fd); });
}

ChildProcess::~ChildProcess() {
    stop(std::chrono::seconds(10));
    if (mReader.joinable()) mReader.join();
}

void ChildProcess::readLoop(int fd) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
        size_t end;
        std::lock_guard<std::mutex> lock(mMutex);
        // A read may end inside a line: "ab\ncd" stores "ab" and leaves "cd" for the next read.
        while ((end = pending.find('\n')) != std::string::npos) {
            mLines.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        mChanged.notify_all();
    }
    close(fd);
    std::lock_guard<std::mutex> lock(mMutex);
    if (!pending.empty()) mLines.push_back(pending);
    mEnded = true;
    mChanged.notify_all();
}

int32_t ChildProcess::waitForLine(const std::string& text, std::chrono::milliseconds timeout, size_t from) {
    const Clock::time_point deadline = Clock::now() + timeout;
    std::unique_lock<std::mutex> lock(mMutex);
    size_t checked = from;
    for (;;) {
        for (; checked < mLines.size(); ++checked)
            if (mLines[checked].find(text) != std::string::npos) return static_cast<int32_t>(checked);
        if (mEnded) return -1;
        // Lines that arrived just as the wait timed out are still searched once before giving up.
        if (mChanged.wait_until(lock, deadline) == std::cv_status::timeout && checked == mLines.size()) return -1;
    }
}

std::string ChildProcess::line(size_t index) {
    std::lock_guard<std::mutex> lock(mMutex);
    return index < mLines.size() ? mLines[index] : std::string();
}

size_t ChildProcess::lineCount() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines.size();
}

std::vector<std::string> ChildProcess::lines() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines;
}

int ChildProcess::stop(std::chrono::milliseconds grace) {
    // A second call returns the stored status and never signals a process id that was already
    // reaped.
    if (mPid <= 0 || mStopped) return mStatus;
    mStopped = true;
    kill(mPid, SIGTERM);
    const Clock::time_point deadline = Clock::now() + grace;
    int status = 0;
    while (waitpid(mPid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(mPid, SIGKILL);
            waitpid(mPid, &status, 0);
            break;
        }
        poll(nullptr, 0, 20);
    }
    // This is the raw waitpid status: on Linux an exit code of 1 is stored as 256.
    mStatus = status;
    return mStatus;
}

}  // namespace support
