#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/tools/simple_array.h"

namespace game_logic::heroes {
class Hero;
}

// The player's heroes (one of each type), their records and their configured parameters.
namespace gameAPI::heroes {

enum HeroType : int32_t { tank = 0, killer, healer, NUM };
namespace Ability {
enum Type : int32_t { fullShield = 0, criticalDamage, healing, NUM };
}
enum TargetType : int32_t { ttGround = 0, ttAir, ttAll, numTargetTypes };
enum DamageType : int32_t { dtUnit = 0, dtSplash, numDamageTypes };
enum PriorityTargetType : int32_t { pttClosest = 0, pttFavorite, numPriorityTargetTypes };

bool isValidHeroType(int32_t type);

class Hero : public lifetime::LiveObject {
public:
    bool isValid() const { return isValidHeroType(type) && loaded && level >= 0; }
    int32_t getType() const { return type; }
    int32_t getLevel() const { return level; }
    int32_t getCooldown() const { return cooldown; }
    int32_t getReceiveDamage() const { return receiveDamage; }
    bool isEnabledForAttack() const { return enabledForAttack; }
    bool isEnabledForDefence() const { return enabledForDefence; }
    bool isLoaded() const { return loaded; }

    // Queue the user action once; the flags change in every mode.
    bool setToAttack();
    bool setToDefence(int32_t heroPadUID);
    bool setRepaired();
    // Taken off its pad (by the pad).
    void clearDefence() { enabledForDefence = false; }

    int32_t type = NUM;
    int32_t level = -1;
    int32_t cooldown = -1;
    int32_t receiveDamage = 0;
    bool enabledForAttack = false;
    bool enabledForDefence = false;
    bool loaded = false;
};

// The loaded heroes by type, with the order they were loaded in; a spare empty record answers wrong lookups.
class HeroesInventory {
public:
    bool loadHero(const game_logic::heroes::Hero& info);
    bool addHero(const Hero& hero);
    Hero* getHero(int32_t type);
    Hero* getHeroByID(int32_t index);
    int32_t getHeroesCount() const { return static_cast<int32_t>(mLoadOrder.size()); }
    // Its base is ending: every hero's handles answer gone from now on.
    void leaveBase();

private:
    Hero mHeroes[NUM + 1];
    SimpleArray<int32_t, NUM> mLoadOrder;
};

// Names and configured parameters ("heroes" document).
const char* getHeroName(int32_t type);
int32_t getHeroType(const char* name);
int32_t heroFromProto(int32_t value);
const char* getDamageTypeName(int32_t damageType);
int32_t getTargetTypeByName(const char* name);
int32_t getPriorityTargetTypeByName(const char* name);
int32_t getHeroHealth(int32_t type, int32_t level);
float getHeroSpeed(int32_t type, int32_t level);
float getHeroRange(int32_t type, int32_t level);
int32_t getHeroDPS(int32_t type, int32_t level);
float getHeroAttackSpeed(int32_t type, int32_t level);
float getHeroSplashSize(int32_t type, int32_t level);
int32_t getHeroTargetType(int32_t type, int32_t level);
int32_t getHeroPriorityTargetType(int32_t type, int32_t level);
int32_t getHeroFavoriteTarget(int32_t type, int32_t level);
plist::Elem getAbilityParams(int32_t ability);
// Ability parameters are per ability; the level selects nothing.
int32_t getHeroAbilityParameterInt(int32_t ability, int32_t level, const char* name);
float getHeroAbilityParameterFloat(int32_t ability, int32_t level, const char* name);
// A hero always takes one army place.
inline int32_t getHeroPlacesCount(int32_t, int32_t) { return 1; }

}  // namespace gameAPI::heroes
