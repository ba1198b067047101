/*
 * Fills a module from protocol messages and answers what its attributes are worth. Loading turns
 * the protocol's 1-based values into the 0-based enums used here and keeps only flags, tier and
 * level; the numbers are worked out at each query from the configuration. For a unit or building,
 * a query first decides whether the personal bonus targets that type, and withBonus then adds it
 * if the attribute fits too.
 */
#include "sources/gameAPI/logic/modules/Module.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/protocol/proto/modules.pb.h"

namespace gameAPI {

void Module::loadAttributes(const int32_t* values, int32_t count) {
    // Old flags go first, so a repeated load doesn't keep attributes the new data lacks.
    for (bool& flag : mAttributes) flag = false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t value = values[i];
        // Valid values run from 1 to 11. 7 sets index 6, aBonus; 0 or 12 asserts and is skipped
        // while the rest still load. A duplicate just sets the same flag again.
        if (value < 1 || value > numAttributes) {
            __zev_assert(__FILE__, __LINE__, "moduleAttribute < numAttributes");
            continue;
        }
        mAttributes[value - 1] = true;
    }
}

bool Module::load(const game_logic::modules::Module* info) {
    if (!info) {
        ZEV_ASSERT(info);
        return false;
    }
    mUID = info->uid();
    mType = typeFromProto(info->module_type());
    loadAttributes(info->attributes().data(), info->attributes_size());
    // The bonus message is read only when the aBonus flag was just loaded, so loadAttributes has
    // to run before this.
    if (mAttributes[aBonus]) {
        const game_logic::modules::ModuleTechBonus& bonus = info->tech_bonus();
        // 1-based in the message: 1 becomes pbtUnit, 4 pbtDefenceGroup. A value outside that range
        // asserts and leaves the member as it was.
        const int32_t bonusType = bonus.tech_bonus_type() - 1;
        if (bonusType < 0 || bonusType >= numPersonalBonusTypes)
            __zev_assert(__FILE__, __LINE__, "personalBonusType < numPersonalBonusTypes");
        else
            mPersonalBonusType = bonusType;
        if (bonus.has_tech_bonus_unit()) mPersonalBonusUnitType = units::fromProto(bonus.tech_bonus_unit());
        if (bonus.has_tech_bonus_building()) mPersonalBonusBuildingType = Building::fromProto(bonus.tech_bonus_building());
        for (int32_t value : bonus.tech_bonus_group()) {
            const int32_t group = techs::objectsGroupFromProto(value);
            // Unlike a bad bonus type, an unknown group is dropped without an assert; the test
            // keeps the index inside the array.
            if (group >= 0 && group < techs::numObjectsGroups) mPersonalBonusGroups[group] = true;
        }
    }
    mTier = tierFromProto(info->tier_type());
    mLevel = info->level();
    mActive = info->is_active();
    mPlayerSeen = info->is_player_seen();
    mPlayerSeenSetup = info->is_player_seen_setup();
    mInTemporarySlot = info->is_in_temporary_slot();
    mRequireUserAction = info->is_require_user_action();
    return true;
}

// A reward's module has no UID or state of its own in the message, so these get fixed values. The
// details of a personal bonus aren't read, even if aBonus is among the attributes.
bool Module::loadFromReward(const game_logic::modules::ModuleReward* info) {
    if (!info) {
        ZEV_ASSERT(info);
        return false;
    }
    mUID = 0;
    mType = typeFromProto(info->module_type());
    loadAttributes(info->attributes().data(), info->attributes_size());
    mTier = tierFromProto(info->tier_type());
    mLevel = info->level();
    mActive = mPlayerSeen = mPlayerSeenSetup = true;
    mInTemporarySlot = mRequireUserAction = false;
    return true;
}

bool Module::hasAttribute(int32_t attribute) const {
    if (attribute < 0 || attribute >= numAttributes) {
        __zev_assert(__FILE__, __LINE__, "attribute < numAttributes");
        return false;
    }
    return mAttributes[attribute];
}

int32_t Module::getAttributeValue(int32_t attribute) const {
    if (attribute < 0 || attribute >= numAttributes) {
        __zev_assert(__FILE__, __LINE__, "attribute < numAttributes");
        return 0;
    }
    // An attribute the module lacks is worth 0, whatever the configuration holds for its tier and
    // level.
    if (!mAttributes[attribute]) return 0;
    return getInfo_attributeValue(attribute, mTier, static_cast<int32_t>(mLevel));
}

// With a base of 20 and a bonus of 5 the result is 25, but only if the target matches, the module
// has aBonus and its type's bonus goes to this very attribute; otherwise it stays 20.
int32_t Module::withBonus(int32_t attribute, bool matches) const {
    const int32_t base = getAttributeValue(attribute);
    if (!matches || !mAttributes[aBonus] || getPersonalBonusAttribute(mType) != attribute) return base;
    return base + getInfo_attributeValue(aBonus, mTier, static_cast<int32_t>(mLevel));
}

// Units are matched by defence group or exact unit type. The group is range-checked before it
// indexes the array, so a unit without a valid group just doesn't match.
int32_t Module::getAttributeValueForUnit(int32_t attribute, int32_t unitType) const {
    const int32_t group = techs::getUnitObjectsGroup(unitType);
    const bool matches =
        (mPersonalBonusType == pbtDefenceGroup && group >= 0 && group < techs::numObjectsGroups &&
         mPersonalBonusGroups[group]) ||
        (mPersonalBonusType == pbtUnit && unitType == mPersonalBonusUnitType);
    return withBonus(attribute, matches);
}

// The counterpart for buildings, matched by attack group or by type. The asked type goes through
// getPlainType before it is compared with the stored one.
int32_t Module::getAttributeValueForBuilding(int32_t attribute, int32_t buildingType) const {
    const int32_t group = techs::getBuildingObjectsGroup(buildingType);
    const bool matches =
        (mPersonalBonusType == pbtAttackGroup && group >= 0 && group < techs::numObjectsGroups &&
         mPersonalBonusGroups[group]) ||
        (mPersonalBonusType == pbtBuilding &&
         Building::getPlainType(static_cast<Building::BuildingType>(buildingType)) == mPersonalBonusBuildingType);
    return withBonus(attribute, matches);
}

// Without aBonus this and the next two getters return the enum's count, a value no real type has,
// so callers must test for it before using the result as an index.
int32_t Module::getPersonalBonusType() const { return mAttributes[aBonus] ? mPersonalBonusType : numPersonalBonusTypes; }

int32_t Module::getPersonalBonusUnitType() const {
    return mAttributes[aBonus] ? mPersonalBonusUnitType : units::numUnitTypes;
}

int32_t Module::getPersonalBonusBuildingType() const {
    return mAttributes[aBonus] ? mPersonalBonusBuildingType : Building::numBuildingTypes;
}

bool Module::isPersonalBonusForGroup(int32_t group) const {
    if (group < 0 || group >= techs::numObjectsGroups) {
        __zev_assert(__FILE__, __LINE__, "(group >= 0) && (group < techs::ObjectsGroup::numObjectsGroups)");
        return false;
    }
    // The group flags count only together with aBonus.
    return mAttributes[aBonus] && mPersonalBonusGroups[group];
}

}  // namespace gameAPI
