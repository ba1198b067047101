/*
 * Wraps one SDL window: frames are copied into its surface and SDL's event queue is translated
 * into UIEvents. The constructor starts SDL's video part and the destructor ends it; if either the
 * start or the window creation fails, mWindow stays null and the drawing and text-input calls do
 * nothing. pollEvents drains the queue in order and, on the way, updates the window size and the
 * list of fingers that are down, which onTouch uses to build each touch event.
 */
#include "frameworks/UIKit/UIWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frameworks/Foundation/FrameworkHost.h"

namespace {

SDL_Window* sdl(void* window) { return static_cast<SDL_Window*>(window); }

// The mouse's place in the finger list; touch-screen ids are shifted up by one to keep it free.
constexpr int64_t kMouseFinger = 0;

// The arrow keys as the camera knows them (37 left, 38 up, 39 right, 40 down); 0 for any other key.
int32_t arrowKeyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT: return 37;
        case SDLK_UP: return 38;
        case SDLK_RIGHT: return 39;
        case SDLK_DOWN: return 40;
        default: return 0;
    }
}

// SDL's own defaults where its hint is not set.
constexpr int32_t kDoubleClickMs = 500;
constexpr int32_t kDoubleClickRadius = 32;

// An unset or empty hint gives the fallback. Text that isn't a number reads as 0, and negative
// numbers are raised to 0.
int32_t hintOr(const char* name, int32_t fallback) {
    const char* value = SDL_GetHint(name);
    return value && *value ? std::max(0, std::atoi(value)) : fallback;
}

}  // namespace

// The hint is in milliseconds: the fallback of 500 gives 0.5.
float UIWindow::doubleClickSeconds() {
    return static_cast<float>(hintOr(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, kDoubleClickMs)) / 1000.0f;
}

float UIWindow::doubleClickRadius() {
    return static_cast<float>(hintOr(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, kDoubleClickRadius));
}

// A variable that is set but empty counts as no display.
bool UIWindow::hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// The hints come before SDL_InitSubSystem because the video driver is chosen there. A failure is
// only logged, so callers need isValid().
UIWindow::UIWindow(const std::string& title, int32_t width, int32_t height) : mWidth(width), mHeight(height) {
    // Touch screens report fingers only, the mouse only itself: no synthetic duplicates either way.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Frames are copied into the window's own pixels: no GL context of SDL's beside the engine's.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A driver named in the environment wins over the offscreen one.
    if (!hasDisplay() && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        FW_LOG_ERROR("Fail to start the window system: %s\n", SDL_GetError());
        return;
    }
    // A new size reaches the view as a resize event (the engine's screen size follows it).
    mWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!mWindow) {
        FW_LOG_ERROR("Fail to create the window: %s\n", SDL_GetError());
        // Undone here because the destructor returns early without a window and would leave the
        // video part running.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    // SDL can start with text input on; switched off, typed text arrives only after
    // setTextInput(true).
    SDL_StopTextInput();
}

UIWindow::~UIWindow() {
    if (!mWindow) return;
    // The window goes first, while the video part it depends on still runs.
    SDL_DestroyWindow(sdl(mWindow));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool UIWindow::present(const uint8_t* rgba, int32_t width, int32_t height) {
    if (!mWindow || !rgba) return false;
    // Fetched for each frame, since a resize makes the earlier surface invalid. SDL owns it, so it
    // is not freed here.
    SDL_Surface* surface = SDL_GetWindowSurface(sdl(mWindow));
    if (!surface) return false;
    // Wraps the caller's pixels without copying; they are only read, which is why the const_cast
    // is acceptable. Rows must be packed at width * 4 bytes. On a little-endian machine ABGR8888
    // lies in memory as R, G, B, A.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_ABGR8888);
    if (!frame) return false;
    // A surface with alpha blends by default; without this, translucent pixels would mix with the
    // previous frame.
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    // The blit doesn't scale: a frame larger than the window is clipped, a smaller one leaves the
    // rest as it was.
    const bool shown = SDL_BlitSurface(frame, nullptr, surface, nullptr) == 0 && SDL_UpdateWindowSurface(sdl(mWindow)) == 0;
    SDL_FreeSurface(frame);
    return shown;
}

std::vector<uint8_t> UIWindow::readPixels() const {
    std::vector<uint8_t> pixels;
    if (!mWindow) return pixels;
    SDL_Surface* surface = SDL_GetWindowSurface(sdl(mWindow));
    if (!surface) return pixels;
    // The cast comes first so that the product is computed in size_t and not in int.
    pixels.resize(static_cast<size_t>(surface->w) * surface->h * 4);
    if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_ABGR8888, pixels.data(), surface->w * 4) != 0) {
        pixels.clear();
        return pixels;
    }
    // The window's format may carry no alpha, so every fourth byte, at 3, 7, 11 and so on, is set
    // to opaque.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xff;
    return pixels;
}

void UIWindow::setTextInput(bool on) {
    if (!mWindow) return;
    on ? SDL_StartTextInput() : SDL_StopTextInput();
}

// SDL copies the event into its queue, so the local one may go; pollEvents later reports it as
// ekQuit.
void UIWindow::pushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

// Updates the finger's record and appends one event with that finger in changed and all known
// fingers in all. A press at (10, 20) has the same previous point; a move to (15, 20) then reports
// (10, 20) as previous.
void UIWindow::onTouch(UIEvent::Kind kind, int64_t finger, float x, float y, std::vector<UIEvent>& events) {
    auto found = std::find_if(mFingers.begin(), mFingers.end(), [finger](const Finger& f) { return f.id == finger; });
    if (kind == UIEvent::ekTouchesBegan) {
        // A second press of a finger already down is dropped, so each id stays in the list once.
        if (found != mFingers.end()) return;
        mFingers.push_back({finger, UITouch{x, y, x, y}});
        // push_back may move the list's memory, so the iterator is taken anew.
        found = mFingers.end() - 1;
    } else if (found == mFingers.end()) {
        return;  // moves and ends of no known finger (the mouse without its button)
    } else {
        found->touch.previousX = found->touch.x;
        found->touch.previousY = found->touch.y;
        found->touch.x = x;
        found->touch.y = y;
    }
    UIEvent event;
    event.kind = kind;
    event.changed.push_back(found->touch);
    for (const Finger& f : mFingers) event.all.push_back(f.touch);
    // Erased only after the copies are made, so a lifted finger still appears in all of its own
    // last event.
    if (kind == UIEvent::ekTouchesEnded || kind == UIEvent::ekTouchesCancelled) mFingers.erase(found);
    events.push_back(std::move(event));
}

std::vector<UIEvent> UIWindow::pollEvents() {
    std::vector<UIEvent> events;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: events.push_back(UIEvent{UIEvent::ekQuit}); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Mouse events that SDL makes from touches are skipped, as the finger events
                // already report them.
                if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
                onTouch(e.type == SDL_MOUSEBUTTONDOWN ? UIEvent::ekTouchesBegan : UIEvent::ekTouchesEnded, kMouseFinger,
                        static_cast<float>(e.button.x), static_cast<float>(e.button.y), events);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                // Hovering needs no check here: without the button down, finger 0 isn't in the
                // list and onTouch drops the move.
                onTouch(UIEvent::ekTouchesMoved, kMouseFinger, static_cast<float>(e.motion.x),
                        static_cast<float>(e.motion.y), events);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const UIEvent::Kind kind = e.type == SDL_FINGERDOWN   ? UIEvent::ekTouchesBegan
                                           : e.type == SDL_FINGERUP ? UIEvent::ekTouchesEnded
                                                                    : UIEvent::ekTouchesMoved;
                // Finger positions come as fractions of the window: 0.5 in a window 1024 wide is
                // 512. Mouse positions need no such scaling.
                onTouch(kind, static_cast<int64_t>(e.tfinger.fingerId) + 1, e.tfinger.x * static_cast<float>(mWidth),
                        e.tfinger.y * static_cast<float>(mHeight), events);
                break;
            }
            case SDL_TEXTINPUT: {
                UIEvent text{UIEvent::ekText};
                text.text = e.text.text;
                events.push_back(std::move(text));
                break;
            }
            case SDL_MOUSEWHEEL: {
                UIEvent wheel{UIEvent::ekWheel};
                // With flipped scrolling SDL reports the opposite signs; this turns them back, so
                // up and right stay positive.
                const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                wheel.wheelX = sign * static_cast<float>(e.wheel.x);
                wheel.wheelY = sign * static_cast<float>(e.wheel.y);
                wheel.pointX = static_cast<float>(e.wheel.mouseX);
                wheel.pointY = static_cast<float>(e.wheel.mouseY);
                events.push_back(std::move(wheel));
                break;
            }
            case SDL_KEYUP:
                if (const int32_t code = arrowKeyCode(e.key.keysym.sym)) {
                    UIEvent key{UIEvent::ekKeyUp};
                    key.keyCode = code;
                    events.push_back(std::move(key));
                }
                break;
            case SDL_KEYDOWN:
                // A held arrow key reports one press, while Backspace, Return and Escape below
                // report again with each key repeat.
                if (const int32_t code = arrowKeyCode(e.key.keysym.sym); code && !e.key.repeat) {
                    UIEvent key{UIEvent::ekKeyDown};
                    key.keyCode = code;
                    events.push_back(std::move(key));
                }
                if (e.key.keysym.sym == SDLK_BACKSPACE) events.push_back(UIEvent{UIEvent::ekBackspace});
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                    events.push_back(UIEvent{UIEvent::ekReturn});
                if (e.key.keysym.sym == SDLK_ESCAPE) events.push_back(UIEvent{UIEvent::ekEscape});
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST: events.push_back(UIEvent{UIEvent::ekFocusLost}); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: events.push_back(UIEvent{UIEvent::ekFocusGained}); break;
                    case SDL_WINDOWEVENT_MINIMIZED: events.push_back(UIEvent{UIEvent::ekMinimized}); break;
                    case SDL_WINDOWEVENT_RESTORED: events.push_back(UIEvent{UIEvent::ekRestored}); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        UIEvent resized{UIEvent::ekResized};
                        // The members change along with the event, so finger events later in the
                        // queue are scaled by the new size.
                        resized.width = mWidth = e.window.data1;
                        resized.height = mHeight = e.window.data2;
                        events.push_back(std::move(resized));
                        break;
                    }
                    default: break;
                }
                break;
            default: break;
        }
    }
    return events;
}
