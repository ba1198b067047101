#pragma once

#include <string>

// The conversion-tracking client the game controller reports its start to.
namespace adnetworks {

class ConversionTracker {
public:
    virtual ~ConversionTracker() = default;
    // Usage is reported by the client itself from now on, for that conversion identifier.
    virtual void enableAutomatedUsageReporting(const std::string& conversionId) = 0;
    // One conversion report; a repeatable one may be counted more than once.
    virtual void reportConversion(const std::string& conversionId, const std::string& label, const std::string& value,
                                  bool repeatable) = 0;
};

}  // namespace adnetworks
