#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {

class StarBase;

// The base's protection from attacks: what is left of it, and per shield type its reload and active time.
// Bought for crystals; counted down by the star base's step.
class Shield {
public:
    enum Type : int32_t {
        stOneDay = 0,
        stTwoDays,
        stWeek,
        stAfterBattle,
        numShieldTypes,
    };

    explicit Shield(StarBase* starBase);

    bool load(const game_logic::profile_data::ProfileData* info);
    // Counts down every whole second accumulated; the fraction waits for the next step.
    void update(float dt);

    int32_t getRemainedTime() const { return mRemained; }
    int32_t getFullTime() const { return mFullTime; }
    bool isShielded() const { return mRemained > 0; }
    int32_t getReloadTime(int32_t type) const;
    int32_t getRemainedTimeByType(int32_t type) const;

    bool canPurchase(int32_t type) const;
    bool purchase(int32_t type);
    // Ends the protection at once; every type starts its reload.
    bool cancel();

    static const char* getTypeName(int32_t type);
    static int32_t getInfo_shieldCrystalCost(int32_t type);
    // Seconds.
    static int32_t getInfo_shieldDurationDays(int32_t type);
    static int32_t getInfo_shieldReloadDays(int32_t type);

private:
    static plist::Elem getInfo(int32_t type);
    void reset();

    StarBase* mStarBase;
    int32_t mRemained = 0;
    int32_t mFullTime = 0;
    int32_t mReload[numShieldTypes] = {};
    int32_t mActive[numShieldTypes] = {};
    float mAccumulated = 0;
};

}  // namespace gameAPI
