#pragma once

#include "ZEVEngine/ios/app/ZEVAppDelegate.h"

// The game's application delegate: its controller is the game's.
class HLXAppDelegate final : public ZEVAppDelegate {
public:
    std::unique_ptr<ZEVViewController> createViewController() override;
};
