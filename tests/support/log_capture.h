#pragma once

// The one way tests read the engine log: everything written to standard output (the log, and what rigs print
// among it) while a capture runs goes to the capture instead of the terminal.

#include <cstdio>
#include <functional>
#include <string>

namespace support {

class LogCapture {
public:
    LogCapture() = default;
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Starts capturing; a running capture starts over. A capture started inside another hands its text on to the
    // outer one when it ends.
    void start();
    // Ends the capture and gives the text written since start ("" when none runs).
    std::string take();
    bool isRunning() const { return mFile != nullptr; }

private:
    std::FILE* mFile = nullptr;
    int mSavedOutput = -1;
    bool mNested = false;
};

// The text written to the log while action runs.
std::string logOf(const std::function<void()>& action);

}  // namespace support
