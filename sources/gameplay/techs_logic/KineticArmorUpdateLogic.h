#pragma once

#include "sources/gameplay/techs_logic/TechUpdateLogic.h"

namespace techs_logic {

// Armour for the attackers inside the range when it starts, for its live time; the value is the shield.
class KineticArmorUpdateLogic final : public TechUpdateLogic {
public:
    using TechUpdateLogic::TechUpdateLogic;

    void setLevel(int32_t level) override;
    void start() override;
    int32_t getTechType() const override { return techs::ttKineticArmor; }
};

}  // namespace techs_logic
