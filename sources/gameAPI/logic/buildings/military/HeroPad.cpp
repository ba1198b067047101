/*
 * Links a pad to one hero of the base's inventory who defends from it. The pad holds only a
 * pointer to the hero: loading restores it from the saved record, setHero replaces it and
 * removeHero clears it. A finished pad upgrade also makes the star ports update their unit
 * production times.
 */
#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

constexpr int32_t kHeroDisableToDefense = 94;

}  // namespace

namespace gameAPI {

// Only a failure of the base class fails the load. A record without a hero, or with one that
// cannot be used, is logged and leaves the pad empty.
bool HeroPad::load(const game_logic::builds::Build* info) {
    if (!Building::load(info)) return false;
    if (!info->has_hero_defender()) {
        ZEV_LOG_INFO("heroInfo.has_hero_defender = false\n");
        return true;
    }
    if (!info->hero_defender().has_hero_type()) {
        ZEV_LOG_INFO("heroInfo.has_hero_type = false\n");
        return true;
    }
    // The record counts hero types from 1 and the inventory from 0, so a stored 1 becomes type 0.
    const int32_t type = info->hero_defender().hero_type() - 1;
    heroes::Hero* hero = heroes::isValidHeroType(type) ? mStarBase->getHeroesInventory().getHero(type) : nullptr;
    if (!hero || !hero->isValid()) {
        ZEV_LOG_ERROR("set hero DEFENDER failed, hero isn't valide or not loaded( type = %d)\n", type);
        return true;
    }
    mHero = hero;
    mHero->enabledForDefence = true;
    return true;
}

bool HeroPad::onUpgradeProcessFinished(UpgradeProcess* process) {
    if (!Building::onUpgradeProcessFinished(process)) return false;
    // The list can be null, and the cast relies on it holding only buildings of the star port
    // type.
    if (const StarBase::BuildingList* ports = mStarBase->getBuildingsOfType(btStarPort))
        for (Building* port : *ports) static_cast<StarPort*>(port)->updateProductionUnitTimes();
    return true;
}

int32_t HeroPad::getHeroType() const { return mHero && mHero->isValid() ? mHero->type : heroes::NUM; }

int32_t HeroPad::getHeroLevel() const {
    // A negative level is raised to 0, so 0 can mean either no usable hero or a hero at level 0.
    return mHero && mHero->loaded && heroes::isValidHeroType(mHero->type) ? std::max(mHero->level, 0) : 0;
}

bool HeroPad::setHero(int32_t heroType) {
    heroes::Hero* hero = mStarBase->getHeroesInventory().getHero(heroType);
    if (!heroes::isValidHeroType(heroType)) {
        ZEV_LOG_ERROR("Can't set hero of type %d to HeroPad(%d)\n", heroType, mUID);
        return false;
    }
    // The previous hero must go while mHero still points to him; his disable action is then queued
    // before the new hero is set to defence.
    removeHero();
    ZEV_LOG_INFO("set hero to HeroPad( type = %d)\n", heroType);
    mHero = hero;
    setHeroToDefence();
    protocol::flushActions(false);
    return true;
}

bool HeroPad::setHeroToDefence() {
    if (!mHero) return false;
    ZEV_ASSERT(mHero->isValid());
    return mHero->setToDefence(mUID);
}

bool HeroPad::setHeroToAttack() {
    if (!mHero) return false;
    ZEV_ASSERT(mHero->isValid());
    return mHero->setToAttack();
}

bool HeroPad::removeHero() {
    if (!mHero || !mHero->isValid()) return false;
    const auto param = protocol::ActionParam::makeInt("build_id", mUID);
    protocol::addStarBaseAction(kHeroDisableToDefense, &param, 1);
    mHero->clearDefence();
    // Cleared last, because clearDefence is called through the pointer.
    mHero = nullptr;
    return true;
}

float HeroPad::getInfo_detectionRadius(int32_t level) {
    plist::Elem params =
        config_reader::document(ctBuildings).getElem(getTypeName(btHeroPad)).getElemByIndex(level);
    ZEV_ASSERT(params.isValid());
    plist::Elem speedAttr = params.getElem("detection_radius");
    ZEV_ASSERT(speedAttr.isValid());
    return speedAttr.getFloat(50.0f);
}

}  // namespace gameAPI
