#pragma once

#include <memory>

// The platform services over this platform's stand-ins, made before the engine starts and released after it
// stopped: the store, Game Center, rewarded videos and attribution, the social network. Each answers as the
// unavailable service does.
class PlatformServices {
public:
    // Makes the services; their hooks are installed, Game Center's as well.
    PlatformServices();
    ~PlatformServices();
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> mParts;
};
