#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/tools/simple_array.h"

namespace game::model_section {
struct Section;
}

namespace gameAPI {

// The pacing of the premium-advisor prompts: per prompt kind the server time before which it is not shown again
// and its position in the configured list of growing delays, stored with the player's profile. One object for
// the whole run.
class OfferForAdvisor : public lifetime::LiveObject {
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

    static constexpr int32_t kMaxDelays = 20;

    virtual ~OfferForAdvisor() = default;

    // Reads "offer_for_advisor": the switch (on only for 1), the delays in days and the scripts' three numbers.
    void loadConfig();
    // Adds one dictionary per kind with "countdown" and "delayIndex"; false without a dictionary.
    bool save(plist::Elem dict) const;
    // Reads the kinds of a stored dictionary (a missing kind or key reads 0); an absent dictionary changes nothing.
    void load(plist::Elem dict);

    // Due: no countdown was set in this run and the kind's countdown has passed.
    bool isActive(int32_t type) const;
    // The kind waits its current delay; the next call waits the next one, the last delay repeating.
    void setCountdown(int32_t type);
    // Every kind waits at most the first delay again, from the first position.
    void clearCountdowns();
    void setNeedShow(int32_t type) { mNeedShow = type; }
    int32_t getNeedShow() const { return mNeedShow; }
    bool isEnabled() const { return mIsEnabled; }
    int32_t getMinePercent() const { return mMinePercent; }
    int32_t getResoucesPercent() const { return mResourcesPercent; }
    int32_t getOnScreenTime() const { return mOnScreenTime; }

    Countdown getCountdown(int32_t type) const;
    void setCountdownValue(int32_t type, Countdown value);

    static const char* getTypeName(int32_t type);

private:
    // Server now plus the days, as a stored countdown.
    static int32_t countdownAfter(float days);

    Countdown mCountdowns[numOfferForAdvisorTypes];
    int32_t mNeedShow = numOfferForAdvisorTypes;
    bool mIsCountdownSetThisRun = false;
    SimpleArray<float, kMaxDelays> mDelays;
    bool mIsEnabled = false;
    int32_t mMinePercent = 0;
    int32_t mResourcesPercent = 0;
    int32_t mOnScreenTime = 0;
};

// The one object of the run.
OfferForAdvisor& getOfferForAdvisor();
// Its timers as the model's section of the local profile, under "offer_for_advisor".
const game::model_section::Section& getOfferForAdvisorProfileSection();

}  // namespace gameAPI
