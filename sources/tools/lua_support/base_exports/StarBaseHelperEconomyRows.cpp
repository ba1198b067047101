/*
 * Reads crystals, drones, shields and tech prices from the loaded base, with each function a short
 * step over the model and nothing kept between calls.
 */
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/shield/Shield.h"
#include "sources/tools/lua_support/base_exports/StarBaseHelperRows.h"

namespace star_base_helper_rows {

using gameAPI::Shield;

// In an attack the crystals shown are the attacking player's.
int32_t getCrystals(StarBase* b) {
    if (b->getMode() == gameAPI::modeAttack) return b->getAttackInfo().getPlayerInfo().getCrystals();
    return b->getCrystals();
}

bool hasFreeDronsWithAdditional(StarBase* b) { return b->getDrones().hasFreeDrones(false); }

int32_t getAdditionalDroneEndTimestamp(StarBase* b, int32_t index) {
    const gameAPI::Drones::Drone* drone = b->getDrones().getAdditionalDrone(index);
    // 0 stands for a drone that doesn't exist, so a caller must not read it as a real end time.
    return drone ? drone->endTime : 0;
}

int32_t getShieldReloadTime(StarBase* b, Shield::Type type) { return b->getShield().getReloadTime(type); }
int32_t getShieldRemainedTimeByType(StarBase* b, Shield::Type type) {
    return b->getShield().getRemainedTimeByType(type);
}
bool canPurchase(StarBase* b, Shield::Type type) { return b->getShield().canPurchase(type); }
bool purchase(StarBase* b, Shield::Type type) { return b->getShield().purchase(type); }
const char* getShieldTypeName(Shield::Type type) { return Shield::getTypeName(type); }

int32_t getTechProductionTimeForCrystalsCost(StarBase* b, TechType tech, int32_t level) {
    // The tech and level first give a production time, and that time is then the input to the
    // crystals figure.
    return b->getTechProductionTimeForCrystals(b->getTechProductionTime(tech, level));
}

}  // namespace star_base_helper_rows
