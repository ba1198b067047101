#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"

namespace gameAPI {

class StarBase;

// A paid, time-limited bonus package of the own base: counts its time down in whole seconds and tells the
// scripts when it is hired and when it finishes.
class BaseAdvisor : public lifetime::LiveObject {
public:
    enum AdvisorType : int32_t {
        atPremium = 0,
        atNum,
    };

    explicit BaseAdvisor(StarBase* starBase, int32_t advisorType = atPremium);
    virtual ~BaseAdvisor() = default;

    // Real seconds since the previous step: fractions add up, whole seconds leave the time; finishing at 0.
    void update(float seconds);
    bool isActive() const { return mTimeLeft > 0; }
    int32_t getTimeLeft() const { return mTimeLeft; }
    // Finishes first when below 1 (so 0 tells the scripts finish, then hire); hires in every case.
    void setTimeLeft(int32_t seconds);

protected:
    virtual void updateActive(float) {}
    virtual void updateInactive(float) {}
    void onFinish();
    void onHire();

    StarBase* mStarBase;

private:
    float mSecondsFraction = 0.0f;
    int32_t mTimeLeft = 0;
    int32_t mAdvisorType;
};

}  // namespace gameAPI
