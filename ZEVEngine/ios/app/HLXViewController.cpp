#include "ZEVEngine/ios/app/HLXViewController.h"

#include "sources/root/root.h"

namespace {

bool gMetalAllowed = false;

}  // namespace

void HLXViewController::setMetalAllowed(bool allowed) { gMetalAllowed = allowed; }

bool HLXViewController::canUseMetalAPI() { return gMetalAllowed; }

void HLXViewController::onEngineInit() { root::init(); }

void HLXViewController::onEngineShutdown() { root::shutdown(); }
