/*
 * Holds the player's heroes in one slot per type and queues the actions that assign them to attack
 * or defence. Records arrive through loadHero, which converts them and passes them to addHero;
 * that fills the slot and notes the load order. Lookups return pointers into the slots, with a
 * spare slot for wrong requests, so callers test isValid() rather than null.
 */
#include "sources/gameAPI/logic/heroes/Heroes.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/protocol/proto/heroes.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

constexpr int32_t kHeroEnableToAttack = 91;
constexpr int32_t kHeroEnableToDefense = 93;

}  // namespace

namespace gameAPI::heroes {

bool isValidHeroType(int32_t type) { return type >= 0 && type < NUM; }

bool Hero::setToAttack() {
    if (!isValid()) {
        ZEV_LOG_ERROR("Hero(type = %d) isn't Valide!\n", type);
        return false;
    }
    // Already enabled counts as success, and no second action is queued.
    if (enabledForAttack) return true;
    const auto param = protocol::ActionParam::makeInt("hero_type", type + 1);
    protocol::addStarBaseAction(kHeroEnableToAttack, &param, 1);
    enabledForAttack = true;
    ZEV_LOG_INFO("Enable for Attack, heroType = %d\n", type);
    return true;
}

bool Hero::setToDefence(int32_t heroPadUID) {
    if (!isValid()) {
        ZEV_LOG_ERROR("Hero(type = %d) isn't Valide!\n", type);
        return false;
    }
    if (heroPadUID == 0) {
        ZEV_LOG_ERROR("Fail set Hero(type = %d) to defence, wrong hero_pad UID = %d !\n", type, heroPadUID);
        return false;
    }
    // Once set, a call with another pad's UID also returns true but queues nothing; clearDefence()
    // must come first for a new pad to be sent.
    if (enabledForDefence) return true;
    const protocol::ActionParam params[] = {protocol::ActionParam::makeInt("hero_type", type + 1),
                                            protocol::ActionParam::makeInt("build_id", heroPadUID)};
    protocol::addStarBaseAction(kHeroEnableToDefense, params, 2);
    enabledForDefence = true;
    return true;
}

// Changes only the local record and queues no action; -1 is the cooldown a new Hero starts with.
bool Hero::setRepaired() {
    cooldown = -1;
    receiveDamage = 0;
    return true;
}

// The loop covers the spare slot too, so pointers from wrong lookups end with the rest.
void HeroesInventory::leaveBase() {
    for (Hero& hero : mHeroes) hero.endLife();
}

bool HeroesInventory::loadHero(const game_logic::heroes::Hero& info) {
    if (!info.has_hero_type()) return false;
    // Wire types start at 1, so 3 becomes healer, which is 2.
    const int32_t type = info.hero_type() - 1;
    if (!isValidHeroType(type)) {
        ZEV_LOG_ERROR("Invalide hero type (%d) !\n", type);
        return false;
    }
    Hero hero;
    hero.type = type;
    hero.level = static_cast<int32_t>(info.level());
    hero.cooldown = static_cast<int32_t>(info.cooldown());
    hero.receiveDamage = static_cast<int32_t>(info.receive_damage());
    // Defence is not read from the record, so enabledForDefence starts false after loading.
    hero.enabledForAttack = info.enable_to_attack();
    ZEV_LOG_INFO("Add hero: type = %d, level = %d, cooldown = %d, receiveDamage = %d, enableToAttack = %d\n", type,
                 hero.level, hero.cooldown, hero.receiveDamage, hero.enabledForAttack ? 1 : 0);
    return addHero(hero);
}

bool HeroesInventory::addHero(const Hero& hero) {
    if (!isValidHeroType(hero.type)) return false;
    Hero& record = mHeroes[hero.type];
    if (record.loaded) {
        ZEV_LOG_ERROR("Hero( type = %d ) is already loaded!\n", hero.type);
        return false;
    }
    record = hero;
    // Must follow the copy, which would otherwise overwrite it with the source's flag; loadHero
    // passes a Hero whose flag is still false.
    record.loaded = true;
    // Reached once per type, so the order list cannot outgrow its NUM places.
    mLoadOrder.add(hero.type);
    return true;
}

// A valid type that was never loaded returns its empty slot, for which isValid() is false.
Hero* HeroesInventory::getHero(int32_t type) {
    if (isValidHeroType(type)) return &mHeroes[type];
    ZEV_LOG_ERROR("Try get hero from HeroesInventory by wrong HeroType(%d)\n", type);
    return &mHeroes[NUM];
}

// The index is a place in the load order, not a type: if healer was loaded first, index 0 gives
// slot 2.
Hero* HeroesInventory::getHeroByID(int32_t index) {
    if (index >= 0 && index < getHeroesCount()) return &mHeroes[mLoadOrder[static_cast<uint32_t>(index)]];
    ZEV_LOG_ERROR("Try get hero from HeroesInventory by wrong id(%d), heroes_count = %d!\n", index, getHeroesCount());
    return &mHeroes[NUM];
}

}  // namespace gameAPI::heroes
