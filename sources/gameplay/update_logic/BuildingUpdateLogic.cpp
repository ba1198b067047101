/*
 * Keeps the list of building logics in battle and carries damage and healing to their scripts. A
 * logic enters the list when constructed and leaves it in leaveBattle; lookups by index or UID go
 * through that list. The model is only read, for its health and group.
 */
#include "sources/gameplay/update_logic/BuildingUpdateLogic.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/map/GamePosition.h"

namespace {

LogicRegistry<BuildingUpdateLogic, BuildingUpdateLogic::kMaxBuildings> gBuildings;

}  // namespace

// The registry's answer is kept, so that leaveBattle removes only a logic that was really added.
BuildingUpdateLogic::BuildingUpdateLogic(GamePosition* position)
    : UpdateLogic(position), mListed(gBuildings.add(this)) {}

void BuildingUpdateLogic::leaveBattle() {
    if (mListed) gBuildings.remove(this);
}

bool BuildingUpdateLogic::update(float dt) {
    externalUpdate(dt);
    return true;
}

void BuildingUpdateLogic::externalUpdate(float dt) {
    if (mExternalUpdate) callLuaObjProc(mOwnerRef, "externalUpdate", dt);
}

// A building without a model does not count as destroyed.
bool BuildingUpdateLogic::isStateDestroyed() const {
    const gameAPI::Building* model = getModel();
    return model && model->getHealth() < 0.001;
}

// The model is looked up once, here. The UID is kept even when no building is found, leaving the
// logic without a model.
void BuildingUpdateLogic::setBuildingUID(int32_t uid) {
    mBuildingUID = uid;
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    mModel = lifetime::TrackedRef<gameAPI::Building>(base ? base->getBuildingByUID(uid) : nullptr);
}

Vec2 BuildingUpdateLogic::getCenter() const { return mPosition->getCenterPosition(); }

float BuildingUpdateLogic::getRadius() const { return mPosition->getRadius(); }

int32_t BuildingUpdateLogic::getGroup() const {
    const gameAPI::Building* model = getModel();
    return model ? model->getBuildingGroup() : gameAPI::Building::numBuildingGroups;
}

void BuildingUpdateLogic::receiveDamage(float amount) {
    if (amount > 0.001f) callLuaObjProc(mOwnerRef, "receiveDamage", amount);
}

// Healing is damage with the sign turned: 5 points reach the script as -5.
bool BuildingUpdateLogic::heal(float amount) {
    if (amount <= 0.001f) return false;
    return callLuaObjFunc<bool>(mOwnerRef, "receiveDamage", -amount);
}

int32_t BuildingUpdateLogic::getNumBuildings() { return gBuildings.size(); }

BuildingUpdateLogic* BuildingUpdateLogic::getBuilding(int32_t index) {
    if (index >= 0 && index < gBuildings.size()) return gBuildings.at(index);
    __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mBuildings.size()");
    return nullptr;
}

// Logics without a model are passed over, so neither the initial UID 0 nor the UID of an ended
// building can match.
BuildingUpdateLogic* BuildingUpdateLogic::findByBuildingUID(int32_t uid) {
    for (BuildingUpdateLogic* building : gBuildings)
        if (building->getModel() && building->mBuildingUID == uid) return building;
    return nullptr;
}

const LogicRegistry<BuildingUpdateLogic, BuildingUpdateLogic::kMaxBuildings>& BuildingUpdateLogic::buildings() {
    return gBuildings;
}
