#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/x_screen/child_process.h"

namespace support {

// An Xvfb screen of the test's own (the display number chosen by the server) with real X input through xdotool
// and the shown picture read back.
class XScreen {
public:
    XScreen(int32_t width, int32_t height);
    ~XScreen();

    bool started() const { return !mDisplay.empty(); }
    const std::string& display() const { return mDisplay; }
    // xdotool with the arguments on this display; true when it ran without error.
    bool xdotool(const std::string& arguments) const;
    bool click(int32_t x, int32_t y) const;
    // Presses at `from`, moves in steps to `to`, releases there.
    bool drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) const;

    struct Frame {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint8_t> rgba;
        // 0xRRGGBB of the pixel.
        uint32_t at(int32_t x, int32_t y) const;
    };
    // The whole screen as it shows now; empty when it cannot be read.
    Frame grab() const;

private:
    int32_t mWidth;
    int32_t mHeight;
    std::unique_ptr<ChildProcess> mServer;
    std::string mDisplay;
};

}  // namespace support
