#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frameworks/UIKit/UITouch.h"

// What the window reports, in the shell's terms: touches (the mouse's left button is finger 0; touch-screen
// fingers count from 1), the mouse wheel, the arrow keys, typed text and editing keys, and the window's own changes.
struct UIEvent {
    enum Kind {
        ekTouchesBegan = 0,
        ekTouchesMoved,
        ekTouchesEnded,
        ekTouchesCancelled,
        ekText,          // text: UTF-8
        ekBackspace,
        ekReturn,
        ekEscape,
        ekFocusLost,
        ekFocusGained,
        ekMinimized,
        ekRestored,
        ekResized,       // width, height in points
        ekQuit,
        ekWheel,         // wheelX, wheelY: the wheel's steps, positive up and right; pointX, pointY
        ekKeyDown,       // keyCode: 37 left, 38 up, 39 right, 40 down
        ekKeyUp,
        numEventKinds
    };
    UIEvent() = default;
    explicit UIEvent(Kind eventKind) : kind(eventKind) {}

    Kind kind = ekQuit;
    TouchSet changed;
    TouchSet all;
    std::string text;
    int32_t width = 0;
    int32_t height = 0;
    float wheelX = 0.0f;
    float wheelY = 0.0f;
    float pointX = 0.0f;  // ekWheel: the pointer's point in the window, in points
    float pointY = 0.0f;
    int32_t keyCode = 0;
};

// Stand-in for the application's window: an SDL2 window that shows the frames the view presents. Without a
// display the "offscreen" video driver stands in, so the window works the same in tests. Main thread only.
class UIWindow {
public:
    // The window of that size in points; isValid() tells whether SDL made it.
    UIWindow(const std::string& title, int32_t width, int32_t height);
    ~UIWindow();
    UIWindow(const UIWindow&) = delete;
    UIWindow& operator=(const UIWindow&) = delete;

    bool isValid() const { return mWindow != nullptr; }
    // Shows a frame: rows from the top, RGBA8, the window's size.
    bool present(const uint8_t* rgba, int32_t width, int32_t height);
    // What the window shows now, rows from the top, RGBA8 (alpha 255); empty when it shows nothing.
    std::vector<uint8_t> readPixels() const;
    int32_t getWidth() const { return mWidth; }
    int32_t getHeight() const { return mHeight; }
    // Text input (the on-screen keyboard's stand-in) on or off.
    void setTextInput(bool on);

    // Takes the events that arrived since the last call.
    std::vector<UIEvent> pollEvents();
    // Puts an event of the platform into the queue, as the system would (tests, the shell's own quit).
    static void pushQuit();

    // Whether a display exists for a visible window.
    static bool hasDisplay();
    // The window system's double click: the second press within this many seconds and points of the first.
    static float doubleClickSeconds();
    static float doubleClickRadius();

private:
    void onTouch(UIEvent::Kind kind, int64_t finger, float x, float y, std::vector<UIEvent>& events);

    struct Finger {
        int64_t id;
        UITouch touch;
    };

    void* mWindow = nullptr;
    int32_t mWidth;
    int32_t mHeight;
    std::vector<Finger> mFingers;
};
