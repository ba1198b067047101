#pragma once

#include "ZEVEngine/ios/app/ZEVViewController.h"

namespace adnetworks {
class ConversionTracker;
}

// The game's view controller: Metal only when the shell's setting allows it.
class HLXViewController final : public ZEVViewController {
public:
    // The setting, off unless the command line turns it on.
    static void setMetalAllowed(bool allowed);

    // The conversion-tracking client; null: the platform's, which has none.
    static void setConversionTracker(adnetworks::ConversionTracker* tracker);

    bool canUseMetalAPI() override;
    // The start-up is reported to the conversion-tracking client; then the game root starts, right after the
    // engine, and stops before it.
    void onEngineInit() override;
    void onEngineShutdown() override;
};
