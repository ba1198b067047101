#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"

namespace gameAPI {

// The pacing of the premium-advisor prompts: per prompt kind the server time before which it is not shown again
// and its position in the delay list, stored with the player's profile. One object for the whole run.
class OfferForAdvisor {
public:
    enum Type : int32_t {
        oatUnits = 0,
        oatDron,
        oatResouces,
        oatMine,
        numOfferForAdvisorTypes,
    };

    struct Countdown {
        int32_t countdown = 0;
        int32_t delayIndex = 0;
    };

    virtual ~OfferForAdvisor() = default;

    // Adds one dictionary per kind with "countdown" and "delayIndex"; false without a dictionary.
    bool save(plist::Elem dict) const;
    // Reads the kinds of a stored dictionary (a missing kind or key reads 0); an absent dictionary changes nothing.
    void load(plist::Elem dict);

    Countdown getCountdown(int32_t type) const;
    void setCountdownValue(int32_t type, Countdown value);

    static const char* getTypeName(int32_t type);

private:
    Countdown mCountdowns[numOfferForAdvisorTypes];
};

// The one object of the run.
OfferForAdvisor& getOfferForAdvisor();

}  // namespace gameAPI
