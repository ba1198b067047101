#pragma once

#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

// A drone: a unit logic that only walks its path and places its sprites while alive. Drones are not listed
// among the units that towers and searches see.
class DronUpdateLogic final : public UnitUpdateLogic {
public:
    DronUpdateLogic(GamePosition* position, UnitPath* path) : UnitUpdateLogic(position, path, false) {}
    bool update(float dt) override;
};
