#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {

class StarBase;

// The ground of the player's base: which landscapes are bought and which one the scene shows.
class Surfaces : public lifetime::LiveObject {
public:
    enum SurfaceType : int32_t {
        surfaceDefault = 0,
        surfaceCrystals,
        surfaceWinter,
        surfaceLava,
        numSurfaces,
    };

    explicit Surfaces(StarBase* starBase) : mStarBase(starBase) {}

    bool load(const game_logic::profile_data::ProfileData* info);

    bool canPurchase(int32_t type) const;
    // Pays the price and marks the type bought; the selection stays.
    bool purchase(int32_t type);
    bool isPurchased(int32_t type) const;
    bool canSetSurface(int32_t type) const { return isPurchased(type); }
    int32_t getCurrentSurfaceType() const { return mSelectedSurface; }
    bool setCurrentSurfaceType(int32_t type);

    static const char* getTypeName(int32_t type);
    static int32_t getTypeByName(const char* name);
    static int32_t getInfo_costCrystalsCount(int32_t type);

private:
    StarBase* mStarBase;
    int32_t mSelectedSurface = surfaceDefault;
    bool mPurchased[numSurfaces] = {true, false, false, false};
};

}  // namespace gameAPI
