/*
 * Counts an advisor's paid time down in whole seconds and reports hire and finish to the listener
 * of its base. Without a base or listener the count still runs and the reports are dropped.
 */
#include "sources/gameAPI/logic/advisors/BaseAdvisor.h"

#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/GameAPIEventHandler.h"

namespace gameAPI {

BaseAdvisor::BaseAdvisor(StarBase* starBase, int32_t advisorType) : mStarBase(starBase), mAdvisorType(advisorType) {
    ZEV_ASSERT(mAdvisorType < atNum);
}

void BaseAdvisor::update(float seconds) {
    if (mTimeLeft < 1) {
        updateInactive(seconds);
        return;
    }
    updateActive(seconds);
    mSecondsFraction += seconds;
    // The fraction carries over between steps: 0.6 left plus a step of 2.5 makes 3.1, so 3 seconds
    // leave the time and 0.1 waits for the next step.
    if (mSecondsFraction < 1.0f) return;
    const float whole = std::floor(mSecondsFraction);
    mSecondsFraction -= whole;
    mTimeLeft -= static_cast<int32_t>(whole);
    if (mTimeLeft < 1) onFinish();
}

void BaseAdvisor::setTimeLeft(int32_t seconds) {
    if (seconds < 1) {
        mSecondsFraction = 0.0f;
        onFinish();
    }
    mTimeLeft = seconds;
    onHire();
}

void BaseAdvisor::onFinish() {
    if (GameAPIEventHandler* listener = mStarBase ? mStarBase->getListener() : nullptr)
        listener->onFinishAdvisor(mAdvisorType);
}

void BaseAdvisor::onHire() {
    if (GameAPIEventHandler* listener = mStarBase ? mStarBase->getListener() : nullptr)
        listener->onHireAdvisor(mAdvisorType);
}

}  // namespace gameAPI
