#include "ZEVEngine/ios/app/HLXViewController.h"

namespace {

bool gMetalAllowed = false;

}  // namespace

void HLXViewController::setMetalAllowed(bool allowed) { gMetalAllowed = allowed; }

bool HLXViewController::canUseMetalAPI() { return gMetalAllowed; }
