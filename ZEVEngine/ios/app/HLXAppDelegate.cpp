/*
 * Supplies the base delegate's launch code with the game's own view controller.
 */
#include "ZEVEngine/ios/app/HLXAppDelegate.h"

#include "ZEVEngine/ios/app/HLXViewController.h"

std::unique_ptr<ZEVViewController> HLXAppDelegate::createViewController() {
    return std::make_unique<HLXViewController>();
}
