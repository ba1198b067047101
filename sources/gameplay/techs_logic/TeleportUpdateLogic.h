#pragma once

#include "sources/gameplay/map/map_teleport.h"
#include "sources/gameplay/techs_logic/TechUpdateLogic.h"

namespace techs_logic {

// A spawn zone beyond the base border that takes units up to its capacity; used up, it ends.
class TeleportUpdateLogic final : public TechUpdateLogic, public TeleportZone {
public:
    using TechUpdateLogic::TechUpdateLogic;

    void setLevel(int32_t level) override;
    void start() override;
    void forceEnd() override;
    int32_t getTechType() const override { return techs::ttTeleport; }
    // Units dropped through the zone take their places; nothing left ends the teleport.
    void useCapacity(int32_t places);
    static bool isCanPlaceTeleportHere(const Vec2& cell, float radius);

    Vec2 getZoneCenter() const override { return getCenterPosition(); }
    float getZoneRadius() const override { return mRange; }
    int32_t getZoneCapacityLeft() const override { return mCapacityLeft; }
    void useZone(int32_t units) override { useCapacity(units); }

private:
    void leaveBattle() override;
    bool updateTech(float dt) override;
    void onEnd() override;
    void removeZone();
    // The places the current spawn selection needs.
    static int32_t selectionPlaces();

    int32_t mCapacityLeft = 0;
    int32_t mCapacity = 0;
    bool mZoneRemoved = false;
    bool mReportedActive = true;
    bool mForcing = false;
};

}  // namespace techs_logic
