#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"

namespace {

using namespace gameAPI::heroes;
using gameAPI::config_reader::entry;

const char* const gHeroNames[NUM] = {"tank", "killer", "healer"};
const char* const gAbilityNames[Ability::NUM] = {"full_shield", "critical_damage", "healing"};
const char* const gTargetNames[numTargetTypes] = {"ground", "air", "all"};
const char* const gDamageNames[numDamageTypes] = {"unit", "splash"};
const char* const gPriorityNames[numPriorityTargetTypes] = {"closest", "favorite"};

// The index of the name in the table, or count.
int32_t indexOf(const char* const* names, int32_t count, const char* name) {
    for (int32_t i = 0; name && i < count; ++i)
        if (std::strcmp(names[i], name) == 0) return i;
    return count;
}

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

int32_t getHeroType(const char* name) {
    const int32_t type = indexOf(gHeroNames, NUM, name);
    if (type == NUM) ZEV_ASSERT(!"Unknown heroes type name!");
    return type;
}

int32_t heroFromProto(int32_t value) {
    if (value >= 1 && value <= NUM) return value - 1;
    ZEV_ASSERT(!"Unknown heroes typefrom proto!");
    return NUM;
}

const char* getDamageTypeName(int32_t damageType) {
    if (damageType >= 0 && damageType < numDamageTypes) return gDamageNames[damageType];
    __zev_assert(__FILE__, __LINE__, "damageType < numDamageTypes");
    return "";
}

int32_t getTargetTypeByName(const char* name) {
    const int32_t type = indexOf(gTargetNames, numTargetTypes, name);
    if (type == numTargetTypes) ZEV_ASSERT(!"Unknown target type name!");
    return type;
}

int32_t getPriorityTargetTypeByName(const char* name) {
    const int32_t type = indexOf(gPriorityNames, numPriorityTargetTypes, name);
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
int32_t getHeroFavoriteTarget(int32_t type, int32_t level) {
    const char* name = levelParams(type, level).getElem("favorite_target").getString("");
    return *name ? Building::getGroupByName(name) : Building::numBuildingGroups;
}

plist::Elem getAbilityParams(int32_t ability) {
    const bool valid = ability >= 0 && ability < Ability::NUM;
    if (!valid) __zev_assert(__FILE__, __LINE__, "type < heroes::Ability::NUM");
    return entry(config_reader::document(ctHeroes).getElem("abilities"), valid ? gAbilityNames[ability] : "");
}

namespace {

plist::Elem abilityParameter(int32_t ability, const char* name) {
    if (ability < Ability::fullShield || ability >= Ability::NUM) {
        __zev_assert(__FILE__, __LINE__, "type >= heroes::Ability::fullShield && type < heroes::Ability::NUM");
        return {};
    }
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
