/*
 * Moves a living drone along its path first, then updates its sprites.
 */
#include "sources/gameplay/update_logic/DronUpdateLogic.h"

bool DronUpdateLogic::update(float dt) {
    if (mState != stateAlive) return true;
    stepPath(dt, false);
    updateSprites(dt);
    return true;
}
