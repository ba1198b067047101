#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"

#include <algorithm>

#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace gameAPI {

bool CorporationInfo::load(const game_logic::profile_data::CorporationInfo& info) {
    mId = info.corporation_id();
    mLevel = static_cast<int32_t>(info.level());
    mLoaded = true;
    return true;
}

int32_t CorporationInfo::getBonus(const char* key) const {
    if (!mLoaded) return 0;
    using namespace config_reader;
    plist::Elem levels = entry(document(ctCorporationBonuses), "levels");
    return getInt(entryAt(levels, mLevel), key, 0);
}

double CorporationInfo::getBuildingsAttackCoef() const { return 1.0 + getBonus("builds_attack") / 100.0; }
double CorporationInfo::getBuildingsDefenseCoef() const { return std::max(1.0, 1.0 + getBonus("builds_defense") / 100.0); }
float CorporationInfo::getTitanMiningCoef() const { return 1.0f + static_cast<float>(getBonus("titan_mining")) / 100.0f; }
float CorporationInfo::getEnergyMiningCoef() const {
    return 1.0f + static_cast<float>(getBonus("energy_mininig")) / 100.0f;
}

}  // namespace gameAPI
