/*
 * Ties the engine's start and stop to the game root, and keeps the Metal setting and the
 * conversion tracker in file-wide state, so the shell can set both before a controller exists.
 */
#include "ZEVEngine/ios/app/HLXViewController.h"

#include "ZEVEngine/native/core/settings.h"
#include "frameworks/AdNetworks/unavailable_ad_networks.h"
#include "sources/root/root.h"

namespace {

bool gMetalAllowed = false;
adnetworks::UnavailableConversionTracker gNoConversionTracker;
adnetworks::ConversionTracker* gConversionTracker = &gNoConversionTracker;

}  // namespace

void HLXViewController::setMetalAllowed(bool allowed) { gMetalAllowed = allowed; }

bool HLXViewController::canUseMetalAPI() { return gMetalAllowed; }

void HLXViewController::setConversionTracker(adnetworks::ConversionTracker* tracker) {
    // The tracker is held by plain pointer and not owned: it must outlive its use here. Null
    // restores the built-in one, so the pointer is never null.
    gConversionTracker = tracker ? tracker : &gNoConversionTracker;
}

void HLXViewController::onEngineInit() {
    const std::string conversionId = settings::get(settings::siConversionId);
    gConversionTracker->enableAutomatedUsageReporting(conversionId);
    gConversionTracker->reportConversion(conversionId, settings::get(settings::siConversionLabel), "0.00", false);
    root::init();
}

void HLXViewController::onEngineShutdown() { root::shutdown(); }
