#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"

namespace game_logic::modules {
class Module;
class ModuleReward;
}  // namespace game_logic::modules

namespace gameAPI {

class Inventory;

// A module: strengthens one tower kind, unit kind, technology or hero side in battle. Its attribute values
// follow from the "modules" document by tier and level. The inventory owns the records and lists them as live
// objects: one it deletes ends at once (its handles answer gone) and is freed at the sweep.
class Module : public lifetime::LiveObject {
public:
    enum Type : int32_t {
        tTowerGatling = 0,
        tTowerRocketLauncher,
        tTowerMultiRocket,
        tTowerAntiAir,
        tTowerTesla,
        tTowerPlasma,
        tUnitMarine,
        tUnitGrenadier,
        tUnitRaider,
        tUnitLightRobot,
        tUnitRoboMine,
        tUnitHelicopter,
        tUnitBuggy,
        tUnitEmitter,
        tUnitBattlecruiser,
        tUnitHeavyRobot,
        tTechAirStrike,
        tTechKineticArmor,
        tTechEarthQuake,
        tTechFury,
        tTechEMPBlock,
        tTechNanoHeal,
        tTechTeleport,
        tTechEnergyShield,
        tTechDurtyBomb,
        tTechHacking,
        tHeroTankAttack,
        tHeroTankHealth,
        tHeroTankShield,
        tHeroKillerAttack,
        tHeroKillerHealth,
        tHeroKillerShield,
        tHeroHealerAttack,
        tHeroHealerHealth,
        tHeroHealerShield,
        numTypes,
    };
    enum SubType : int32_t { tsAttack = 0, tsHealth, tsShield, tsNumSubTypes };
    enum Tier : int32_t { tSimple = 0, tRare, tLegendary, numTiers };
    enum Attribute : int32_t {
        aDamage = 0,
        aHealth,
        aRange,
        aShield,
        aDuration,
        aShieldCapacity,
        aBonus,
        aCapacity,
        aPerfomance,
        aDamageDOT,
        aShieldDuration,
        numAttributes,
    };
    enum PersonalBonusType : int32_t { pbtUnit = 0, pbtBuilding, pbtAttackGroup, pbtDefenceGroup, numPersonalBonusTypes };
    static constexpr int32_t POTENTIAL_MAX_LEVEL = 9;
    static constexpr int32_t kNoHero = 3;

    Module() = default;
    ~Module() = default;

    bool load(const game_logic::modules::Module* info);
    bool loadFromReward(const game_logic::modules::ModuleReward* info);

    uint32_t getUID() const { return mUID; }
    int32_t getType() const { return mType; }
    int32_t getTier() const { return mTier; }
    uint32_t getLevel() const { return mLevel; }
    bool isActive() const { return mActive; }
    bool isPlayerSeen() const { return mPlayerSeen; }
    bool isPlayerSeenSetup() const { return mPlayerSeenSetup; }
    bool isInTemporarySlot() const { return mInTemporarySlot; }
    bool isRequireUserAction() const { return mRequireUserAction; }
    void setActive(bool value) { mActive = value; }
    void setPlayerSeen(bool value) { mPlayerSeen = value; }
    void setPlayerSeenSetup(bool value) { mPlayerSeenSetup = value; }
    void setInTemporarySlot(bool value) { mInTemporarySlot = value; }
    void setRequireUserAction(bool value) { mRequireUserAction = value; }

    bool hasAttribute(int32_t attribute) const;
    int32_t getAttributeValue(int32_t attribute) const;
    // With the personal bonus added where it applies to the unit or building type.
    int32_t getAttributeValueForUnit(int32_t attribute, int32_t unitType) const;
    int32_t getAttributeValueForBuilding(int32_t attribute, int32_t buildingType) const;
    int32_t getSellPrice() const { return getInfo_salePrice(mTier, static_cast<int32_t>(mLevel)); }
    int32_t getHeroTypeMatching() const { return getHeroTypeOfType(mType); }

    int32_t getPersonalBonusType() const;
    int32_t getPersonalBonusUnitType() const;
    int32_t getPersonalBonusBuildingType() const;
    bool isPersonalBonusForGroup(int32_t group) const;

    // Configuration.
    static int32_t getInfo_attributeValue(int32_t attribute, int32_t tier, int32_t level);
    static int32_t getInfo_salePrice(int32_t tier, int32_t level);
    static void setMaxLevels(int32_t maxLevel, int32_t legendaryMaxLevel);
    static int32_t getMaxLevel(int32_t tier);

    // Names and protocol values.
    static const char* getTypeName(int32_t type);
    static int32_t getTypeByName(const char* typeName);
    static const char* getTierName(int32_t tier);
    static int32_t getTierByName(const char* tierName);
    static const char* getAttributeName(int32_t attribute);
    static int32_t typeFromProto(int32_t value);
    static int32_t tierFromProto(int32_t value);
    static bool isValid(const Module* module) { return module != nullptr; }

    // Mappings between module types and the types they work for.
    static int32_t getTypeForUnit(int32_t unitType);
    static int32_t getTypeForBuilding(int32_t buildingType);
    static int32_t getTypeForTech(int32_t techType);
    static int32_t getTypeForHero(int32_t heroType, int32_t subType);
    static int32_t getUnitTypeOfType(int32_t type);
    static int32_t getBuildingTypeOfType(int32_t type);
    static int32_t getTechTypeOfType(int32_t type);
    static int32_t getHeroTypeOfType(int32_t type);
    static bool isForBuilding(int32_t type) { return type >= tTowerGatling && type <= tTowerPlasma; }
    static bool isForUnit(int32_t type) { return type >= tUnitMarine && type <= tUnitHeavyRobot; }
    static bool isForTech(int32_t type) { return type >= tTechAirStrike && type <= tTechHacking; }
    static bool isForHero(int32_t type) { return type >= tHeroTankAttack && type <= tHeroHealerShield; }
    // The attribute a technology module's personal bonus adds to; numAttributes for every other type.
    static int32_t getPersonalBonusAttribute(int32_t type);

private:
    friend class Inventory;

    void loadAttributes(const int32_t* values, int32_t count);
    // base plus the personal bonus when the bonus targets the attribute.
    int32_t withBonus(int32_t attribute, bool matches) const;

    uint32_t mUID = 0;
    int32_t mType = numTypes;
    bool mAttributes[numAttributes] = {};
    int32_t mTier = numTiers;
    uint32_t mLevel = 0;
    bool mActive = false;
    bool mPlayerSeen = false;
    bool mPlayerSeenSetup = false;
    bool mInTemporarySlot = false;
    bool mRequireUserAction = false;
    int32_t mPersonalBonusType = numPersonalBonusTypes;
    int32_t mPersonalBonusUnitType = units::numUnitTypes;
    int32_t mPersonalBonusBuildingType = Building::numBuildingTypes;
    bool mPersonalBonusGroups[techs::numObjectsGroups] = {};
    // The inventory that lists it; null for a reward's module.
    Inventory* mInventory = nullptr;
};

}  // namespace gameAPI
