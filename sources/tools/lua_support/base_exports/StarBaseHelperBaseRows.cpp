/*
 * Answers script queries about a star base: its buildings, heroes, corporation bonuses and the
 * effect of modules. Most functions take the base they are asked about, while getMode and
 * getReplayType look up the profile's current base and have a fallback when there is none. The
 * module functions share one lookup, activeModule, and differ in the inventory they search: units
 * use the attacker's, buildings the base's own, and heroes one or the other by mode. Missing data
 * gives a neutral value, such as 0 or 100 percent, instead of an error.
 */
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"
#include "sources/gameAPI/logic/Settings/Settings.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/tools/lua_support/base_exports/StarBaseHelperRows.h"

namespace star_base_helper_rows {

namespace {

// A hero is answered only when it was loaded.
Hero* validHero(Hero* hero) { return hero && hero->isValid() ? hero : nullptr; }

// The active module of a type in an inventory; null for no type.
gameAPI::Module* activeModule(const gameAPI::Inventory* inventory, int32_t moduleType) {
    // Checks the inventory as well as the type, so callers can pass the attacker's inventory
    // without testing it for null first.
    if (!inventory || moduleType < 0 || moduleType >= gameAPI::Module::numTypes) return nullptr;
    return inventory->getActiveModuleByType(moduleType);
}

// The attacking player's module inventory, which the attack data brings.
const gameAPI::Inventory* attackerInventory(StarBase* b) { return b->getAttackInfo().getAttackerInventory(); }

}  // namespace

// Without a current base the result is numStarBaseModes, so callers must not take every result for
// a real mode.
gameAPI::StarBaseMode getMode() {
    const StarBase* base = gameAPI::profile::getStarBase();
    return base ? base->getMode() : gameAPI::numStarBaseModes;
}

// Uses the same fallback scheme as getMode, with kNoReplayType standing for a missing base.
int32_t getReplayType() {
    constexpr int32_t kNoReplayType = 6;
    const StarBase* base = gameAPI::profile::getStarBase();
    return base ? base->getReplayType() : kNoReplayType;
}

bool isHomeBuild() { return true; }

// A hero that exists but is not valid gives null, just like an unknown one, so callers have a
// single case to test.
Hero* getHeroByID(StarBase* b, int32_t id) { return validHero(b->getHeroesInventory().getHeroByID(id)); }
Hero* getHeroByType(StarBase* b, HeroType heroType) { return validHero(b->getHeroesInventory().getHero(heroType)); }

int32_t getDecorationsCount(StarBase* b, Decoration::DecorationType type) {
    return b->getDecorationsCountOfType(type);
}

// The range check comes before getBuildingsOfType, whose result is dereferenced at once; a type
// out of range counts as 0 buildings.
int32_t getBuildingNum(StarBase* b, Building::BuildingType type) {
    if (type < 0 || type >= Building::numBuildingTypes) return 0;
    return static_cast<int32_t>(b->getBuildingsOfType(type)->size());
}

// Relies on getBuildingNum to reject a bad type: its count is then 0, so every index fails the
// test and the list is not touched. With 3 buildings, indexes 0 to 2 are accepted.
Building* getBuildingAtIndex(StarBase* b, Building::BuildingType type, int32_t index) {
    if (index < 0 || index >= getBuildingNum(b, type)) return nullptr;
    return (*b->getBuildingsOfType(type))[static_cast<size_t>(index)];
}

// Passes on the address of the existing advisor, not a copy. The ForeignObject type carries the
// metatable name, which its Lua conversion uses to make the class table if needed.
ForeignObject<gameAPI::PremiumAdvisor, kPremiumAdvisor> getPremiumAdvisor(StarBase* b) {
    return {&b->getPremiumAdvisor()};
}

float getCorpBonus_buildingsDamageCoef(StarBase* b) {
    return static_cast<float>(b->getCorporationInfo().getBuildingsAttackCoef());
}
float getCorpBonus_buildingsDefenseCoef(StarBase* b) {
    return static_cast<float>(b->getCorporationInfo().getBuildingsDefenseCoef());
}

bool setLanguage(StarBase* b, localization::LanguageId language) { return b->getSettings().setLanguage(language); }

ForeignObject<::PlayerRank, kPlayerRank> getPlayerRankHelper(StarBase* b) {
    return {&b->getPlayerInfo().getPlayerRank()};
}

// Gives a percentage: an attribute value of 15 makes 115, and no active module makes 100. aShield
// is ruled out by the assert; getModuleValueForUnit has no such limit and returns the bare value.
int32_t getModuleCoefForUnit(StarBase* b, UnitType unit, Attribute attribute) {
    ZEV_ASSERT(attribute != gameAPI::Module::aShield);
    const gameAPI::Module* module = activeModule(attackerInventory(b), gameAPI::Module::getTypeForUnit(unit));
    return 100 + (module ? module->getAttributeValue(attribute) : 0);
}

// Uses the same module as getModuleCoefForUnit but without the base of 100, so no module means 0
// here.
int32_t getModuleValueForUnit(StarBase* b, UnitType unit, Attribute attribute) {
    const gameAPI::Module* module = activeModule(attackerInventory(b), gameAPI::Module::getTypeForUnit(unit));
    return module ? module->getAttributeValue(attribute) : 0;
}

// Sums the attribute over the hero's three module slots. On the own base the modules come from its
// inventory, in every other mode from the attacker's, and without that inventory the sum is 0.
int32_t getModuleValueForHero(StarBase* b, HeroType heroType, Attribute attribute) {
    const gameAPI::Inventory* inventory =
        b->getMode() == gameAPI::modeOwn ? &b->getInventory() : attackerInventory(b);
    if (!inventory) return 0;
    int32_t sum = 0;
    for (int32_t slot = 0; slot < 3; ++slot) {
        // A wrong hero type never reaches getModuleFromHero; where the assert lets execution go
        // on, each slot is skipped and the sum stays 0.
        if (!gameAPI::heroes::isValidHeroType(heroType)) {
            ZEV_ASSERT(!"Wrong hero type or module slot ID");
            continue;
        }
        // An empty slot adds nothing, so slots with 5, none and 10 give 15.
        if (const gameAPI::Module* module = inventory->getModuleFromHero(heroType, slot))
            sum += module->getAttributeValue(attribute);
    }
    return sum;
}

// Buildings take their modules from the inventory of the base itself, not the attacker's. The
// result is a percentage with 100 for no module, as for units.
int32_t getModuleCoefForBuilding(StarBase* b, Building::BuildingType tower, Attribute attribute) {
    const gameAPI::Module* module = activeModule(&b->getInventory(), gameAPI::Module::getTypeForBuilding(tower));
    return 100 + (module ? module->getAttributeValue(attribute) : 0);
}

// Without an active module the level is 1, while getModuleTierForBuilding gives 0, so only the
// tier can hint that no module is there.
int32_t getModuleLevelForBuilding(StarBase* b, Building::BuildingType tower) {
    const gameAPI::Module* module = activeModule(&b->getInventory(), gameAPI::Module::getTypeForBuilding(tower));
    return module ? static_cast<int32_t>(module->getLevel()) : 1;
}

int32_t getModuleTierForBuilding(StarBase* b, Building::BuildingType tower) {
    const gameAPI::Module* module = activeModule(&b->getInventory(), gameAPI::Module::getTypeForBuilding(tower));
    return module ? module->getTier() : 0;
}

void ignorePlayerInChat(StarBase* b, const char* playerId) { b->ignorePlayerInChat(playerId); }
void blamePlayerInChat(StarBase* b, const char* playerId) { b->blamePlayerInChat(playerId); }

// The own base answers from its corporation; an attacked one from the attacking player's, as the attack data
// brought it.
bool isInCorporation(StarBase* b) {
    return b->isItMyBase() ? b->getCorporationInfo().isInCorporation() : b->getAttackInfo().hasAttackerCorporation();
}

}  // namespace star_base_helper_rows
