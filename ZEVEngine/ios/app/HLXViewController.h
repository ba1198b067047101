#pragma once

#include "ZEVEngine/ios/app/ZEVViewController.h"

// The game's view controller: Metal only when the shell's setting allows it.
class HLXViewController final : public ZEVViewController {
public:
    // The setting, off unless the command line turns it on.
    static void setMetalAllowed(bool allowed);

    bool canUseMetalAPI() override;
    // The game root starts right after the engine and stops before it.
    void onEngineInit() override;
    void onEngineShutdown() override;
};
