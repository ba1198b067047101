#pragma once

#include <map>
#include <string>

// The install-attribution tracker as the ad centre uses it.
namespace adnetworks {

using AttributionData = std::map<std::string, std::string>;

class AttributionTrackerDelegate {
public:
    virtual void conversionDataReceived(const AttributionData& data) = 0;
    virtual void conversionDataFailed(const std::string& error) = 0;
    virtual void appOpenAttributionReceived(const AttributionData& data) = 0;
    virtual void appOpenAttributionFailed(const std::string& error) = 0;

protected:
    ~AttributionTrackerDelegate() = default;
};

class AttributionTracker {
public:
    virtual ~AttributionTracker() = default;
    virtual void setup(const std::string& developerKey, const std::string& appId, AttributionTrackerDelegate* delegate) = 0;
    // The application launched or came back to the foreground.
    virtual void trackAppLaunch() = 0;
    // "" when the tracker has none.
    virtual std::string deviceId() const = 0;
};

}  // namespace adnetworks
