#pragma once

namespace gameAPI {
class AttackInfo;
}

// What the tower logics share with the rest of the battle: the current attack's bookkeeping.
namespace battle_state {

// The current star base's attack bookkeeping; null without a star base.
gameAPI::AttackInfo* attackInfo();

}  // namespace battle_state
