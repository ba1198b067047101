/*
 * Starts Xvfb as a ChildProcess and learns its display number through a pipe that the server has
 * as descriptor 3. Input then goes through xdotool commands run with that DISPLAY, while grab()
 * opens an X connection of its own for each picture. If no number arrives, mDisplay stays empty,
 * so started() has to be checked before the other calls.
 */
#include "tests/support/x_screen/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

namespace support {

namespace {

// The limit applies to each wait for data, not to the whole start.
constexpr int kStartTimeoutMs = 20000;
constexpr int32_t kDragSteps = 12;

}  // namespace

XScreen::XScreen(int32_t width, int32_t height) : mWidth(width), mHeight(height) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    mServer = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp"},
        std::map<std::string, std::string>{}, fds[1]);
    // With the parent's copy closed, a server that dies early ends the pipe, and the loop below
    // stops at once instead of waiting for the timeout.
    close(fds[1]);
    // Xvfb writes the display number it took, then a newline, when it is ready.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&ready, 1, kStartTimeoutMs) > 0) {
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof(buffer));
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    // The number may come in pieces, so only text up to a newline counts as complete: "99\n" gives
    // ":99".
    if (number.find('\n') != std::string::npos) mDisplay = ":" + number.substr(0, number.find('\n'));
}

XScreen::~XScreen() = default;

bool XScreen::xdotool(const std::string& arguments) const {
    const std::string command = "DISPLAY=" + mDisplay + " xdotool " + arguments;
    // system() returns the shell's wait status, which is 0 only when xdotool exits with 0.
    return std::system(command.c_str()) == 0;
}

bool XScreen::click(int32_t x, int32_t y) const {
    return xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

bool XScreen::drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) const {
    std::string moves = "mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) + " mousedown 1";
    for (int32_t i = 1; i <= kDragSteps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target: from 10 to
        // 130, step 1 gives 20 and step 12 gives 130. The pauses add up to 0.36 seconds.
        const int32_t x = fromX + (toX - fromX) * i / kDragSteps;
        const int32_t y = fromY + (toY - fromY) * i / kDragSteps;
        moves += " mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.03";
    }
    return xdotool(moves + " mouseup 1");
}

uint32_t XScreen::Frame::at(int32_t x, int32_t y) const {
    // Outside the frame the answer is 0, the same as for a black pixel. Inside, the bytes 255,
    // 128, 0 give 0xFF8000.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

XScreen::Frame XScreen::grab() const {
    Frame frame;
    Display* display = XOpenDisplay(mDisplay.c_str());
    if (!display) return frame;
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(mWidth),
                              static_cast<unsigned>(mHeight), AllPlanes, ZPixmap);
    // When XGetImage fails, the frame keeps its zero size, and the connection is still closed
    // below.
    if (image) {
        frame.width = mWidth;
        frame.height = mHeight;
        frame.rgba.resize(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight) * 4);
        for (int32_t y = 0; y < mHeight; ++y) {
            for (int32_t x = 0; x < mWidth; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                uint8_t* out = &frame.rgba[(static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) * 4];
                // The fixed shifts rely on red, green and blue masks of 0xFF0000, 0xFF00 and 0xFF.
                // Alpha is set to opaque.
                out[0] = static_cast<uint8_t>((pixel & image->red_mask) >> 16);
                out[1] = static_cast<uint8_t>((pixel & image->green_mask) >> 8);
                out[2] = static_cast<uint8_t>(pixel & image->blue_mask);
                out[3] = 255;
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return frame;
}

}  // namespace support
