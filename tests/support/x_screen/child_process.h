#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support {

// A program the test runs as its own child: its standard output and error are read line by line by a thread
// and kept, so the test can wait (with a deadline) for a line to appear. The child is stopped by its process id
// when the object goes: SIGTERM, then SIGKILL after a grace period.
class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    // `extraFd` (when >= 0) is a pipe's write end handed to the child as descriptor 3.
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                 int extraFd = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return mPid > 0; }
    // The first kept line (from `from` on) that contains `text`; its index, or -1 when none came in time or the
    // child ended without it.
    int32_t waitForLine(const std::string& text, std::chrono::milliseconds timeout, size_t from = 0);
    std::string line(size_t index);
    size_t lineCount();
    std::vector<std::string> lines();
    // SIGTERM, and the exit status after at most `grace` (SIGKILL then).
    int stop(std::chrono::milliseconds grace);

private:
    void readLoop(int fd);

    pid_t mPid = -1;
    std::thread mReader;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mLines;
    bool mEnded = false;
    bool mStopped = false;
    int mStatus = -1;
};

}  // namespace support
