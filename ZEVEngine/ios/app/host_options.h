#pragma once

#include <string>

#include "app/frame_pacer.h"

namespace host {

// What the command line chooses.
struct HostOptions {
    std::string dataFolder = "data";
    std::string documentsFolder;  // "" picks the user's data folder
    std::string cachesFolder;     // "" picks the user's cache folder
    FrameLimits limits;
    double framesPerSecond = 60.0;
};

// Reads "--data DIR", "--documents DIR", "--caches DIR", "--frames N", "--seconds S", "--fps N"; false (with
// the reason in error) for anything else or a bad number.
bool parseOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

const char* usage();

}  // namespace host
