/*
 * Points the standard output descriptor at a temporary file while a capture runs and reads that
 * file back at the end. start() keeps a duplicate of the descriptor it found and take() puts it
 * back, so nested captures must end innermost first. A process-wide count of running captures
 * tells an inner one to replay its text into the outer.
 */
#include "tests/support/log_capture.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace support {

namespace {

int gRunning = 0;

}  // namespace

LogCapture::~LogCapture() { take(); }

void LogCapture::start() {
    take();
    // Text still buffered belongs to the previous output, so it is flushed before the descriptor
    // moves.
    std::fflush(stdout);
    mFile = std::tmpfile();
    mSavedOutput = mFile ? ::dup(STDOUT_FILENO) : -1;
    if (mSavedOutput < 0 || ::dup2(::fileno(mFile), STDOUT_FILENO) < 0) {
        ADD_FAILURE() << "the log capture could not redirect standard output";
        if (mSavedOutput >= 0) ::close(mSavedOutput);
        if (mFile) std::fclose(mFile);
        mFile = nullptr;
        mSavedOutput = -1;
        return;
    }
    mNested = gRunning++ > 0;
}

std::string LogCapture::take() {
    if (!mFile) return {};
    std::fflush(stdout);
    ::dup2(mSavedOutput, STDOUT_FILENO);
    ::close(mSavedOutput);
    mSavedOutput = -1;
    --gRunning;

    std::string text;
    std::rewind(mFile);
    char buffer[4096];
    for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), mFile)) > 0;) text.append(buffer, read);
    std::fclose(mFile);
    mFile = nullptr;
    if (mNested) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    return text;
}

std::string logOf(const std::function<void()>& action) {
    LogCapture capture;
    capture.start();
    action();
    return capture.take();
}

}  // namespace support
