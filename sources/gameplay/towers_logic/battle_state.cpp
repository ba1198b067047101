/*
 * Looks the star base up anew on each call and hands out its own attack record, not a copy.
 */
#include "sources/gameplay/towers_logic/battle_state.h"

#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/profile/profile.h"

namespace battle_state {

gameAPI::AttackInfo* attackInfo() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getAttackInfo() : nullptr;
}

}  // namespace battle_state
