/*
 * Turns hero, ability and targeting names into numbers and back, and reads hero values from the
 * ctHeroes document. Each hero getter goes through levelParams, which picks the hero by name and
 * then its level, and falls back to a default for a missing value. Ability values take a separate
 * path through getAbilityParams, keyed by ability alone. Nothing is cached, so each call looks the
 * value up again.
 */
#include <iterator>

#include "ZEVEngine/native/core/names.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/units/attack_type_names.h"

namespace {

using namespace gameAPI::heroes;
using gameAPI::config_reader::entry;

// Indexed by HeroType, and also the keys under "heroes_params", so the order must follow the enum.
const char* const gHeroNames[NUM] = {"tank", "killer", "healer"};
const char* const gAbilityNames[Ability::NUM] = {"full_shield", "critical_damage", "healing"};
// The lookups below treat the enum's count as "not found" and as the bound for indexing, which
// holds only while each table has exactly that many names.
static_assert(std::size(units::kTargetTypeNames) == numTargetTypes);
static_assert(std::size(units::kDamageTypeNames) == numDamageTypes);
static_assert(std::size(units::kPriorityTargetTypeNames) == numPriorityTargetTypes);

// The parameters of a hero's level; asserts "attr.isValid()" when missing.
plist::Elem levelParams(int32_t type, int32_t level) {
    const char* name = isValidHeroType(type) ? gHeroNames[type] : "";
    return gameAPI::config_reader::entryAt(
        gameAPI::config_reader::document(ctHeroes).getElem("heroes_params").getElem(name), level);
}

}  // namespace

namespace gameAPI::heroes {

const char* getHeroName(int32_t type) {
    if (isValidHeroType(type)) return gHeroNames[type];
    __zev_assert(__FILE__, __LINE__, "type < HeroType::NUM");
    return "";
}

// An unknown name asserts and returns NUM, which isValidHeroType() rejects.
int32_t getHeroType(const char* name) {
    const int32_t type = indexOfName(gHeroNames, name);
    if (type == NUM) ZEV_ASSERT(!"Unknown heroes type name!");
    return type;
}

// Wire values start at 1: 1..3 become 0..2. Anything else asserts and gives NUM.
int32_t heroFromProto(int32_t value) {
    if (value >= 1 && value <= NUM) return value - 1;
    ZEV_ASSERT(!"Unknown heroes typefrom proto!");
    return NUM;
}

const char* getDamageTypeName(int32_t damageType) {
    if (damageType >= 0 && damageType < numDamageTypes) return units::kDamageTypeNames[damageType];
    __zev_assert(__FILE__, __LINE__, "damageType < numDamageTypes");
    return "";
}

int32_t getTargetTypeByName(const char* name) {
    const int32_t type = indexOfName(units::kTargetTypeNames, name);
    if (type == numTargetTypes) ZEV_ASSERT(!"Unknown target type name!");
    return type;
}

// Unlike the target type lookup, an unknown name is accepted without an assert and means
// pttFavorite.
int32_t getPriorityTargetTypeByName(const char* name) {
    const int32_t type = indexOfName(units::kPriorityTargetTypeNames, name);
    return type == numPriorityTargetTypes ? pttFavorite : type;
}

int32_t getHeroHealth(int32_t type, int32_t level) { return levelParams(type, level).getElem("hp").getInt(0); }
float getHeroSpeed(int32_t type, int32_t level) { return levelParams(type, level).getElem("speed").getFloat(0); }
float getHeroRange(int32_t type, int32_t level) { return levelParams(type, level).getElem("range").getFloat(0); }
int32_t getHeroDPS(int32_t type, int32_t level) { return levelParams(type, level).getElem("dps").getInt(0); }
float getHeroAttackSpeed(int32_t type, int32_t level) {
    return levelParams(type, level).getElem("attack_speed").getFloat(0);
}
float getHeroSplashSize(int32_t type, int32_t level) {
    return levelParams(type, level).getElem("splash_size").getFloat(0);
}
int32_t getHeroTargetType(int32_t type, int32_t level) {
    return getTargetTypeByName(levelParams(type, level).getElem("target").getString(""));
}
int32_t getHeroPriorityTargetType(int32_t type, int32_t level) {
    return getPriorityTargetTypeByName(levelParams(type, level).getElem("priority").getString(""));
}
// With no favourite configured, the result is numBuildingGroups and the name lookup is skipped.
int32_t getHeroFavoriteTarget(int32_t type, int32_t level) {
    const char* name = levelParams(type, level).getElem("favorite_target").getString("");
    return *name ? Building::getGroupByName(name) : Building::numBuildingGroups;
}

// A bad ability asserts but still goes on to the lookup, with an empty name in place of an index
// outside gAbilityNames.
plist::Elem getAbilityParams(int32_t ability) {
    const bool valid = ability >= 0 && ability < Ability::NUM;
    if (!valid) __zev_assert(__FILE__, __LINE__, "type < heroes::Ability::NUM");
    return entry(config_reader::document(ctHeroes).getElem("abilities"), valid ? gAbilityNames[ability] : "");
}

namespace {

// Stops a bad ability before the document is read and returns an empty element.
plist::Elem abilityParameter(int32_t ability, const char* name) {
    if (ability < Ability::fullShield || ability >= Ability::NUM) {
        __zev_assert(__FILE__, __LINE__, "type >= heroes::Ability::fullShield && type < heroes::Ability::NUM");
        return {};
    }
    // A null name is replaced, so getElem() always gets a string.
    return getAbilityParams(ability).getElem(name ? name : "");
}

}  // namespace

int32_t getHeroAbilityParameterInt(int32_t ability, int32_t, const char* name) {
    return abilityParameter(ability, name).getInt(0);
}

float getHeroAbilityParameterFloat(int32_t ability, int32_t, const char* name) {
    return abilityParameter(ability, name).getFloat(0);
}

}  // namespace gameAPI::heroes
