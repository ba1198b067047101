#include "sources/gameplay/towers_logic/battle_state.h"

#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/towers_logic/TowerLogicBase.h"

namespace battle_state {

void forgetUnit(const UnitUpdateLogic* unit) {
    for (towers_logic::TowerLogicBase* tower : towers_logic::TowerLogicBase::towers()) tower->forget(unit);
}

void forgetBuilding(const BuildingUpdateLogic* building) {
    for (towers_logic::TowerLogicBase* tower : towers_logic::TowerLogicBase::towers()) tower->forget(building);
}

gameAPI::AttackInfo* attackInfo() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getAttackInfo() : nullptr;
}

}  // namespace battle_state
