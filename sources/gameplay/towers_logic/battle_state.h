#pragma once

class BuildingUpdateLogic;
class UnitUpdateLogic;
namespace gameAPI {
class AttackInfo;
}

// What the tower logics share with the rest of the battle: the ending of unit and building logics and the
// current attack's bookkeeping.
namespace battle_state {

// Drops every tower target and bullet aimed at the logic, and every chain source that is it.
void forgetUnit(const UnitUpdateLogic* unit);
void forgetBuilding(const BuildingUpdateLogic* building);
// The current star base's attack bookkeeping; null without a star base.
gameAPI::AttackInfo* attackInfo();

}  // namespace battle_state
