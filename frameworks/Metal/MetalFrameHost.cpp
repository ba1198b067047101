/*
 * Publishes the most recently constructed host through get() until that host is destroyed.
 */
#include "frameworks/Metal/MetalFrameHost.h"

namespace {

MetalFrameHost* gHost = nullptr;

}  // namespace

MetalFrameHost* MetalFrameHost::get() { return gHost; }

MetalFrameHost::MetalFrameHost() { gHost = this; }

MetalFrameHost::~MetalFrameHost() {
    if (gHost == this) gHost = nullptr;
}
