/*
 * Paces the advisor prompts: each kind has a server time it waits for and a position in one shared
 * list of delays. loadConfig fills that list, load restores the stored timers, isActive tells
 * whether a kind is due, and setCountdown starts its next wait. The first setCountdown of a run
 * silences all kinds until the program restarts, since nothing here resets that flag. The
 * functions at the end give the single object and link it to the local profile.
 */
#include "sources/gameAPI/logic/OfferForAdvisor/OfferForAdvisor.h"

#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/profile/local_profile.h"

namespace gameAPI {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Indexed by Type, so the order must follow the enum. The same strings are the keys in the stored
// profile; a renamed one would make its old timer read as 0.
const char* const kTypeNames[OfferForAdvisor::numOfferForAdvisorTypes] = {"oatUnits", "oatDron", "oatResouces",
                                                                          "oatMine"};

bool isType(int32_t type) {
    if (type >= 0 && type < OfferForAdvisor::numOfferForAdvisorTypes) return true;
    ZEV_ASSERT(!"index < mNumElems");
    return false;
}

}  // namespace

void OfferForAdvisor::loadConfig() {
    const plist::Elem document(config::get(ctOfferForAdvisor));
    mIsEnabled = document.getElem("is_enabled").getInt(0) == 1;
    // Cleared first, so that loading again replaces the delays instead of appending to them.
    mDelays.clear();
    const plist::Elem delays = document.getElem("delay");
    for (int32_t i = 0; i < delays.getNumElems(); ++i)
        if (!mDelays.add(delays.getElemByIndex(i).getFloat(0.0f))) break;
    mMinePercent = document.getElem("offer_mine_percent").getInt(0);
    mResourcesPercent = document.getElem("offer_resources_percent").getInt(0);
    mOnScreenTime = document.getElem("onscreen_time").getInt(0);
}

bool OfferForAdvisor::save(plist::Elem dict) const {
    if (!dict.isValid()) return false;
    for (int32_t type = 0; type < numOfferForAdvisorTypes; ++type) {
        plist::Elem kind = dict.addDict(kTypeNames[type]);
        kind.addInt("countdown", mCountdowns[type].countdown);
        kind.addInt("delayIndex", mCountdowns[type].delayIndex);
    }
    return true;
}

void OfferForAdvisor::load(plist::Elem dict) {
    if (!dict.isValid()) return;
    for (int32_t type = 0; type < numOfferForAdvisorTypes; ++type) {
        const plist::Elem kind = dict.getElem(kTypeNames[type]);
        // A countdown of 0 means due at once, which is how a kind with nothing stored starts. The
        // position is taken unchecked; setCountdown tests it against the list before reading a
        // delay.
        mCountdowns[type] = {kind.getElem("countdown").getInt(0), kind.getElem("delayIndex").getInt(0)};
    }
}

int32_t OfferForAdvisor::countdownAfter(float days) {
    const double when = static_cast<double>(game_tools::getServerTime()) + days * kSecondsPerDay;
    // Clamped while still a double, because converting a value outside the int32_t range is
    // undefined.
    return static_cast<int32_t>(std::clamp(std::floor(when), 0.0, static_cast<double>(INT32_MAX)));
}

bool OfferForAdvisor::isActive(int32_t type) const {
    if (!isType(type) || mIsCountdownSetThisRun) return false;
    return mCountdowns[type].countdown == 0 || mCountdowns[type].countdown < game_tools::getServerTime();
}

// With delays of 1, 3 and 7 days and position 0, successive calls wait 1, 3, 7 and again 7 days,
// as the position stops at 2. An empty list gives a wait of 0 days.
void OfferForAdvisor::setCountdown(int32_t type) {
    if (!isType(type)) return;
    Countdown& entry = mCountdowns[type];
    const auto numDelays = static_cast<int32_t>(mDelays.size());
    const float days = entry.delayIndex >= 0 && entry.delayIndex < numDelays ? mDelays[entry.delayIndex] : 0.0f;
    entry.countdown = countdownAfter(days);
    if (entry.delayIndex < numDelays - 1) ++entry.delayIndex;
    mIsCountdownSetThisRun = true;
}

void OfferForAdvisor::clearCountdowns() {
    for (Countdown& entry : mCountdowns) {
        // The minimum only shortens a wait: with 5 days left and a first delay of 1 day, 1 day
        // remains, while a countdown of 0 stays 0 and due.
        entry.countdown = mDelays.size() > 0 ? std::min(entry.countdown, countdownAfter(mDelays[0])) : 0;
        entry.delayIndex = 0;
    }
}

OfferForAdvisor::Countdown OfferForAdvisor::getCountdown(int32_t type) const {
    return isType(type) ? mCountdowns[type] : Countdown{};
}

void OfferForAdvisor::setCountdownValue(int32_t type, Countdown value) {
    if (isType(type)) mCountdowns[type] = value;
}

const char* OfferForAdvisor::getTypeName(int32_t type) { return isType(type) ? kTypeNames[type] : ""; }

OfferForAdvisor& getOfferForAdvisor() {
    static OfferForAdvisor offer;
    return offer;
}

const game::model_section::Section& getOfferForAdvisorProfileSection() {
    static constexpr game::model_section::Section section{
        "offer_for_advisor",
        [](plist::Elem dict) { getOfferForAdvisor().save(dict); },
        [](plist::Elem dict) { getOfferForAdvisor().load(dict); },
    };
    return section;
}

}  // namespace gameAPI
