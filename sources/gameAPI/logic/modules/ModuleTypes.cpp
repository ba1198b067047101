/*
 * Converts module types, tiers and attributes between index, name and protocol number, and module
 * types to and from the unit, building, tech or hero they serve. Types lie in consecutive ranges,
 * one for each kind of target, so most conversions add or subtract the first type of a range. A
 * failed conversion to an index gives the count of the wanted kind (numTypes, numTiers and so on)
 * or kNoHero, and callers must test for that before using the result as an index.
 */
#include <cstring>
#include <span>

#include "ZEVEngine/native/core/names.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/modules/Module.h"

namespace {

using gameAPI::Module;

// An entry's position is its type number: "gatling" is 0 and "tank_attack" is 26. getTypeByName
// searches these same strings, so a changed entry no longer answers to its old name.
const char* const gTypeNames[Module::numTypes] = {
    "gatling",       "rocket",      "multirocket",   "aa",           "tesla",          "plasma",
    "marine",        "grenadier",   "raider",        "light_robot",  "robotic_mines",  "helicopter",
    "buggy",         "protoplasm_emitter", "battlecruiser", "heavy_robot", "rocket_strike", "kinetic_armor",
    "earthquake",    "fury",        "emp_strike",    "nano_heal",    "teleport",       "energy_shield",
    "durty_bomb",    "hacking",     "tank_attack",   "tank_health",  "tank_shield",    "killer_attack",
    "killer_health", "killer_shield", "healer_attack", "healer_health", "healer_shield",
};
// These are configuration keys too: getInfo_salePrice finds a tier's price list by them.
const char* const gTierNames[Module::numTiers] = {"simple", "rare", "legendary"};
// getInfo_attributeValue builds its keys from these, so the spelling, "perfomance" included, has
// to match the configuration.
const char* const gAttributeNames[Module::numAttributes] = {
    "attack",   "health",   "range",      "unit_shield", "duration",       "shield_capacity",
    "personal_bonus", "capacity", "perfomance", "attack_dot", "shield_duration",
};
// The attribute the personal bonus of each technology module adds to.
const int32_t gTechBonusAttributes[10] = {
    Module::aDamage, Module::aShieldCapacity, Module::aDamage,        Module::aDamage,        Module::aDamage,
    Module::aHealth, Module::numAttributes,   Module::numAttributes, Module::numAttributes, Module::aPerfomance,
};

// The index of the name in the table; count with the assertions when none matches.
int32_t findName(const char* const* names, int32_t count, const char* name, const char* emptyText,
                 const char* missingText) {
    // Null and empty names get their own assertion text and never reach the search.
    if (!name || !*name) {
        __zev_assert(__FILE__, __LINE__, emptyText);
        return count;
    }
    // The search gives the span's size when nothing matches, which is the same count the
    // empty-name path returns, so callers have one value to test.
    const int32_t index = indexOfName(std::span(names, static_cast<size_t>(count)), name);
    if (index == count) __zev_assert(__FILE__, __LINE__, missingText);
    return index;
}

}  // namespace

namespace gameAPI {

// A type out of range gives an empty string, not null, so the result can be used as text without a
// check.
const char* Module::getTypeName(int32_t type) {
    if (type >= 0 && type < numTypes) return gTypeNames[type];
    __zev_assert(__FILE__, __LINE__, "type < numTypes");
    return "";
}

int32_t Module::getTypeByName(const char* typeName) {
    return findName(gTypeNames, numTypes, typeName, "typeName && *typeName", "!\"Couldn't find type by name!\"");
}

const char* Module::getTierName(int32_t tier) {
    if (tier >= 0 && tier < numTiers) return gTierNames[tier];
    __zev_assert(__FILE__, __LINE__, "tier < numTiers");
    return "";
}

int32_t Module::getTierByName(const char* tierName) {
    return findName(gTierNames, numTiers, tierName, "tierName && *tierName", "!\"Couldn't find tier by name!\"");
}

const char* Module::getAttributeName(int32_t attribute) {
    if (attribute >= 0 && attribute < numAttributes) return gAttributeNames[attribute];
    __zev_assert(__FILE__, __LINE__, "attribute < numAttributes");
    return "";
}

// Protocol numbers start at 1: 1 becomes type 0 and numTypes becomes the last type. Both 0 and
// numTypes + 1 assert and come back as numTypes.
int32_t Module::typeFromProto(int32_t value) {
    if (value < 1 || value > numTypes) __zev_assert(__FILE__, __LINE__, "moduleType < numTypes");
    return value >= 1 && value <= numTypes ? value - 1 : numTypes;
}

// Same shift as typeFromProto: 1 becomes "simple", 3 becomes "legendary", and anything out of
// range becomes numTiers.
int32_t Module::tierFromProto(int32_t value) {
    if (value < 1 || value > numTiers) __zev_assert(__FILE__, __LINE__, "moduleTier < numTiers");
    return value >= 1 && value <= numTiers ? value - 1 : numTiers;
}

// Relies on the unit modules standing in the order of the unit types: unit type 2 gives
// tUnitMarine + 2, which is "raider" in the name table.
int32_t Module::getTypeForUnit(int32_t unitType) {
    if (unitType >= 0 && unitType < units::numUnitTypes) return tUnitMarine + unitType;
    __zev_assert(__FILE__, __LINE__, "!\"Unknown unit type!!\"");
    return numTypes;
}

int32_t Module::getTypeForBuilding(int32_t buildingType) {
    if (buildingType >= 0 && buildingType < Building::numBuildingTypes) {
        // The range test runs on the plain type, so a building whose plain type is one of the
        // towers shares that tower's module type.
        const int32_t plain = Building::getPlainType(static_cast<Building::BuildingType>(buildingType));
        if (plain >= Building::btGattlingTower && plain <= Building::btPlasmaTower)
            return tTowerGatling + plain - Building::btGattlingTower;
    }
    __zev_assert(__FILE__, __LINE__, "!\"Unknown building type!!\"");
    return numTypes;
}

int32_t Module::getTypeForTech(int32_t techType) {
    if (techType >= 0 && techType < techs::numTechTypes) return tTechAirStrike + techType;
    __zev_assert(__FILE__, __LINE__, "!\"Unknown tech type!!\"");
    return numTypes;
}

int32_t Module::getTypeForHero(int32_t heroType, int32_t subType) {
    if (subType < 0 || subType >= tsNumSubTypes) __zev_assert(__FILE__, __LINE__, "subType < SubType::tsNumSubTypes");
    // Each hero has three consecutive types, one per subtype: hero 1 with subtype 2 gives
    // tHeroTankAttack + 5, "killer_shield" in the name table.
    if (heroType >= 0 && heroType < kNoHero) return tHeroTankAttack + 3 * heroType + subType;
    __zev_assert(__FILE__, __LINE__, "!\"Unknown hero type!!\"");
    return numTypes;
}

int32_t Module::getUnitTypeOfType(int32_t type) {
    return isForUnit(type) ? type - tUnitMarine : units::numUnitTypes;
}

int32_t Module::getBuildingTypeOfType(int32_t type) {
    // Adds the type without subtracting tTowerGatling, so the tower types have to start at 0.
    return isForBuilding(type) ? Building::btGattlingTower + type : Building::numBuildingTypes;
}

int32_t Module::getTechTypeOfType(int32_t type) { return isForTech(type) ? type - tTechAirStrike : techs::numTechTypes; }

// The integer division drops the subtype: offsets 3, 4 and 5 all give hero 1.
int32_t Module::getHeroTypeOfType(int32_t type) { return isForHero(type) ? (type - tHeroTankAttack) / 3 : kNoHero; }

// numAttributes means no bonus attribute, both for types that are not techs and for the three
// techs whose table entry holds it. The table runs in tech order from tTechAirStrike, so a new
// tech needs an entry at its place.
int32_t Module::getPersonalBonusAttribute(int32_t type) {
    return isForTech(type) ? gTechBonusAttributes[type - tTechAirStrike] : numAttributes;
}

}  // namespace gameAPI
