#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "sources/gameplay/update_logic/UpdateLogic.h"
#include "sources/gameplay/update_logic/logic_registry.h"

namespace gameAPI {
class Building;
}

// The battle logic of a base building: links the map object, the star base's building and the script table.
// Damage and healing go to the script, which owns the building's hit points; the model's hit points only tell
// whether it is destroyed.
class BuildingUpdateLogic : public UpdateLogic {
public:
    static constexpr int32_t kMaxBuildings = 1024;

    explicit BuildingUpdateLogic(GamePosition* position);

    bool update(float dt) override;
    virtual bool isEmpBlocking() const { return false; }
    virtual bool isHacking() const { return false; }
    // A tower that hides until it appears is no target before.
    virtual bool hasAppeared() const { return true; }

    bool isStateDestroyed() const;
    void setBuildingUID(int32_t uid);
    void setNeedExternalUpdate(bool need) { mExternalUpdate = need ? 1 : 0; }

    // The building, or null once it ended (a script or the base's teardown may end it mid-battle).
    gameAPI::Building* getModel() const { return mModel.get(); }
    int32_t getBuildingUID() const { return mBuildingUID; }
    Vec2 getCenter() const;
    float getRadius() const;
    // The model's building group; 6 without model.
    int32_t getGroup() const;
    void receiveDamage(float amount);
    // The script's answer to the negative damage; false for amounts of 0.001 or less.
    bool heal(float amount);

    static int32_t getNumBuildings();
    static BuildingUpdateLogic* getBuilding(int32_t index);
    static BuildingUpdateLogic* findByBuildingUID(int32_t uid);
    static const LogicRegistry<BuildingUpdateLogic, kMaxBuildings>& buildings();

protected:
    void leaveBattle() override;
    // The script's per-step hook, while asked for.
    void externalUpdate(float dt);

    lifetime::TrackedRef<gameAPI::Building> mModel;
    int32_t mBuildingUID = 0;
    int32_t mExternalUpdate = 0;

private:
    bool mListed;
};
