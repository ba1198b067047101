#include "sources/gameAPI/logic/attack/AttackInfo.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace gameAPI {

bool AttackInfo::load(const game_logic::profile_data::AttackModeData& data) {
    if (data.has_grab_resource_percent()) {
        mStoragesGrabPercent = static_cast<int32_t>(data.grab_resource_percent().storage_percent());
        mMinesGrabPercent = static_cast<int32_t>(data.grab_resource_percent().mine_percent());
    }
    mIgnoreLootCoef = data.ignore_resource_loot_coef();
    return mPlayerInfo.load(data.attacker_info());
}

bool AttackInfo::loadReplay(const game_logic::profile_data::AttackModeData& data, const void* battleLog,
                            uint32_t length) {
    if (!load(data)) return false;
    mBattleLog.assign(static_cast<const char*>(battleLog), length);
    mStatus = sInited;
    return true;
}

void AttackInfo::update(float) {}

void AttackInfo::unitMove(int32_t uid, const Vec2& position, const Vec2* points, int32_t count, float angle) {
    if (mStatus != sBattle) return;
    std::vector<Vec2> path;
    if (points && count > 0) path.assign(points, points + count);
    mUnitMoves.push_back({uid, position, std::move(path), angle});
}

bool AttackInfo::onBuildingDamaged(Building* building, int32_t, float) {
    if (mStatus != sBattle || !building) return false;
    if (building->getHealth() <= 0) countDestroyed(building);
    return true;
}

void AttackInfo::onBuildingDestroyedAtLoad(Building* building) {
    if (building) countDestroyed(building);
}

void AttackInfo::countDestroyed(const Building* building) {
    if (building->isExcludedFromDestruction()) return;
    ++mDestroyedCount;
    if (building->getBuildingType() == Building::btHeadquarters) mHQDestroyed = true;
}

void AttackInfo::addLootable(resources::ResourceType type, int32_t amount) {
    if (type < 0 || type >= resources::numResourceTypes) {
        __zev_assert(__FILE__, __LINE__, "resourceType < numResourceTypes");
        return;
    }
    mLootable[type] += amount;
}

void AttackInfo::onResourceLooted(Building*, resources::ResourceType type, int32_t amount) {
    if (mStatus != sBattle || type < 0 || type >= resources::numResourceTypes) return;
    mLootable[type] -= amount;
    mLooted[type] += amount;
}

int32_t AttackInfo::getLootable(resources::ResourceType type) const {
    return type >= 0 && type < resources::numResourceTypes ? mLootable[type] : 0;
}

int32_t AttackInfo::getLooted(resources::ResourceType type) const {
    return type >= 0 && type < resources::numResourceTypes ? mLooted[type] : 0;
}

int32_t AttackInfo::getInfo_resourceLootPercent(int32_t buildingType) {
    using namespace config_reader;
    plist::Elem percents = document(ctAttack).getElem("resource_loot_percent");
    return percents.getElem(Building::getTypeName(static_cast<Building::BuildingType>(buildingType))).getInt(0);
}

int32_t AttackInfo::getInfo_MercenrariesCooldownTime() {
    return config_reader::getDuration(config_reader::document(ctAttack), "mercenaries_cooldown");
}

}  // namespace gameAPI
