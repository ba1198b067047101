#include "sources/gameAPI/logic/attack/AttackInfo.h"

#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace gameAPI {

bool AttackInfo::load(const game_logic::profile_data::AttackModeData& data) {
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

int32_t AttackInfo::getInfo_MercenrariesCooldownTime() {
    return config_reader::getDuration(config_reader::document(ctAttack), "mercenaries_cooldown");
}

}  // namespace gameAPI
