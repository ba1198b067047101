#pragma once

#include <map>
#include <string>

#include "ZEVEngine/ios/app/frame_pacer.h"
#include "ZEVEngine/native/common/settings.h"

namespace host {

// What the command line chooses.
struct HostOptions {
    std::string dataFolder = "data";
    std::string documentsFolder;  // "" picks the user's data folder
    std::string cachesFolder;     // "" picks the user's cache folder
    FrameLimits limits;
    double framesPerSecond = 60.0;
    // Engine settings given on the command line, set before the engine starts; the others keep their defaults.
    std::map<settings::SettingId, std::string> settings;
};

// Reads "--data DIR", "--documents DIR", "--caches DIR", "--frames N", "--seconds S", "--fps N", and the game
// server's addresses "--game-server URL", "--game-server-secure URL" (each "http://" or "https://" and ending
// with "/") and "--define-host HOST[:PORT]"; false (with the reason in error) for anything else or a bad value.
bool parseOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

const char* usage();

}  // namespace host
