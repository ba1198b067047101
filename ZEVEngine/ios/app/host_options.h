#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ZEVEngine/native/core/settings.h"

namespace host {

// When a run ends; 0 means no limit.
struct FrameLimits {
    int64_t maxFrames = 0;
    double maxSeconds = 0.0;
};

// Whether the frames are shown in a window.
enum WindowMode {
    wmAuto = 0,  // a window when a display exists
    wmOff,
    wmOn,
};

// The longest side of the screen a command line may ask for, in points.
constexpr int32_t kMaxScreenSide = 8192;

// What the command line chooses.
struct HostOptions {
    std::string dataFolder = "data";
    std::string documentsFolder;  // "" picks the user's data folder
    std::string cachesFolder;     // "" picks the user's cache folder
    FrameLimits limits;
    double framesPerSecond = 60.0;
    WindowMode window = wmAuto;
    // The screen (the window's inside), in points.
    int32_t screenWidth = 1024;
    int32_t screenHeight = 768;
    // Where the last frame is saved as PNG at the end of the run; "" saves nothing.
    std::string screenshot;
    bool metalAllowed = false;
    bool tablet = false;
    // Engine settings given on the command line, set before the engine starts; the others keep their defaults.
    std::map<settings::SettingId, std::string> settings;
};

// Reads "--data DIR", "--documents DIR", "--caches DIR", "--frames N", "--seconds S", "--fps N", "--window 0|1",
// "--window-size WxH", "--screenshot FILE", "--metal 0|1", "--tablet 0|1", and the game
// server's addresses "--game-server URL", "--game-server-secure URL" (each "http://" or "https://" and ending
// with "/"), "--define-host HOST[:PORT]" and "--offline-tutorial 0|1"; false (with the reason in error) for anything else or a bad value.
bool parseOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

const char* usage();

}  // namespace host
