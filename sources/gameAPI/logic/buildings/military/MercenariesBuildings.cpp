/*
 * Ends the star ports' mercenary cooldown as mercenary buildings are completed or lost, and reads
 * their units and boost times. A completed building ends the cooldown at once, while an expired or
 * removed one ends it only when the base has no mercenary building left. The finish handlers run
 * the base class first and stop if it refuses.
 */
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/units/units.h"

namespace {

using gameAPI::Building;

plist::Elem mercenaryKey(Building::BuildingType type, const char* key) {
    using namespace gameAPI::config_reader;
    return entry(document(ctBuildingsMercenary).getElem(Building::getTypeName(type)), key);
}

gameAPI::MiniBoost::Key helicoptersKey() { return gameAPI::MiniBoost::makeKey(gameAPI::MiniBoost::mbpHelicopters, -1); }

}  // namespace

namespace gameAPI {

bool MercenariesBuildingBase::onUpgradeProcessFinished(UpgradeProcess* process) {
    if (!Building::onUpgradeProcessFinished(process)) return false;
    mStarBase->finishStarPortsMercenaryCooldown();
    return true;
}

bool MercenariesBuildingBase::onLimitedTimeProcessFinished(LimitedTimeProcess* process) {
    // The building is gone once its expiry succeeded.
    StarBase* starBase = mStarBase;
    if (!Building::onLimitedTimeProcessFinished(process)) return false;
    if (!starBase->hasMercenaryBuildings()) starBase->finishStarPortsMercenaryCooldown();
    return true;
}

int32_t MercenariesBuildingBase::getInfo_unitType(BuildingType type) {
    return units::getUnitType(mercenaryKey(type, "units_type").getString(""));
}

int32_t MercenariesBuildingBase::getInfo_unitCount(BuildingType type) {
    // A count of -1 marks a building type without this key.
    return mercenaryKey(type, "units_count").getInt(-1);
}

bool HelicopterPlatform::onUpgradeProcessFinished(UpgradeProcess* process) {
    if (!Building::onUpgradeProcessFinished(process)) return false;
    mStarBase->finishStarPortsMercenaryCooldown();
    return true;
}

bool HelicopterPlatform::removeSelf() {
    // Copied first, because the platform's own members must not be read once it has been removed.
    StarBase* starBase = mStarBase;
    const bool removed = Building::removeSelf();
    // Runs whatever the removal returned; that result is only passed on to the caller.
    if (!starBase->hasMercenaryBuildings()) starBase->finishStarPortsMercenaryCooldown();
    return removed;
}

int32_t HelicopterPlatform::getBoostLimitedTime() const {
    const MiniBoost* boost = mStarBase->getMiniBoosts().findBoost(helicoptersKey());
    const int64_t now = game_tools::getServerTime();
    // A boost that ends exactly now counts as over. With the end at 1000, a time of 940 leaves 60
    // seconds and a time of 1000 leaves 0.
    if (!boost || static_cast<int64_t>(boost->getEndTime()) <= now) return 0;
    return static_cast<int32_t>(boost->getEndTime() - now);
}

int32_t HelicopterPlatform::getBoostTotalTime() { return MiniBoost::getConfigDuration(helicoptersKey()); }

}  // namespace gameAPI
