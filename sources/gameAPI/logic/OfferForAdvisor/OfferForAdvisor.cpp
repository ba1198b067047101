#include "sources/gameAPI/logic/OfferForAdvisor/OfferForAdvisor.h"

#include "ZEVEngine/native/core/prerequisites.h"

namespace gameAPI {

namespace {

const char* const kTypeNames[OfferForAdvisor::numOfferForAdvisorTypes] = {"oatUnits", "oatDron", "oatResouces",
                                                                          "oatMine"};

bool isType(int32_t type) {
    if (type >= 0 && type < OfferForAdvisor::numOfferForAdvisorTypes) return true;
    ZEV_ASSERT(!"index < mNumElems");
    return false;
}

}  // namespace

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
        mCountdowns[type] = {kind.getElem("countdown").getInt(0), kind.getElem("delayIndex").getInt(0)};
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

}  // namespace gameAPI
