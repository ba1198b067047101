#pragma once

// Towers on the battle rig: a tower logic of each kind on a map object, bound to the attack base's tower.

#include <string>

#include "sources/gameplay/towers_logic/TowerScriptExport.h"
#include "tests/sources/gameplay/update_logic/battle_rig.h"

namespace battle_test {

class TowerRig : public BattleRig {
protected:
    // A tower of the kind on its object, firing at everything within 10 cells for 10 per second.
    template <class T>
    T* tower(T* (*create)(GameLuaObject*), const std::string& name, const Vec2& cell, int32_t uid = -1) {
        T* logic = create(object(name, cell));
        if (uid >= 0) {
            logic->setGameAPIUID(static_cast<uint32_t>(uid));
            logic->setBuildingUID(uid);
        }
        logic->setAttackRange(10.0f);
        logic->setDPS(10.0f);
        logic->setAttackCycleTime(0.5f);
        return logic;
    }
    towers_logic::GatlingUpdateLogic* gatling(const std::string& name, const Vec2& cell, int32_t uid = -1) {
        return tower(&tower_export::createGatlingUpdateLogic, name, cell, uid);
    }
    // The damage lines heard of the object.
    std::vector<std::string> damageTo(const std::string& name) { return heardOf(name + " receiveDamage"); }
};

}  // namespace battle_test
