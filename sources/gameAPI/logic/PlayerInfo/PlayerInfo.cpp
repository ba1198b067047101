#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/protocol/proto/player_info.pb.h"

namespace gameAPI {

bool PlayerInfo::load(const game_logic::player_info::PlayerInfo& info) {
    mName = SimpleString<64>(info.player_name().c_str(),
                             static_cast<uint32_t>(std::min<size_t>(info.player_name().size(), 63)));
    const std::string& country = info.has_selected_country_code() ? info.selected_country_code()
                                                                    : info.detected_country_code();
    if (country.size() == 2) mCountryCode = country.c_str();
    mExperience = static_cast<int32_t>(info.exp());
    mRank = static_cast<int32_t>(info.rank());
    mTrophies = static_cast<int32_t>(info.trophies());
    mCrystals = static_cast<int32_t>(info.crystals());
    mAntimatter = static_cast<int32_t>(info.antimatter());
    mForceUnitCounter = static_cast<int32_t>(info.force_unit_counter());
    for (const auto& resource : info.resources()) {
        const resources::ResourceType type = resources::fromProto(resource.type());
        if (type < resources::numResourceTypes) mResources[type] = static_cast<int32_t>(resource.count());
    }
    for (const auto& capacity : info.resource_max_counts()) {
        const resources::ResourceType type = resources::fromProto(capacity.type());
        if (type < resources::numResourceTypes) mCapacities[type] = static_cast<int32_t>(capacity.max_count());
    }
    mUnlocks.load(&info);
    if (info.has_rating()) mPlayerRank.load(&info.rating(), mLoggedInPlayer);
    return true;
}

bool PlayerInfo::setCountryCode(const char* countryCode) {
    if (!countryCode || std::strlen(countryCode) != 2) {
        ZEV_ASSERT(countryCode && strlen(countryCode) == 2);
        return false;
    }
    mCountryCode = countryCode;
    return true;
}

int32_t PlayerInfo::getResource(resources::ResourceType type) const {
    return type >= 0 && type < resources::numResourceTypes ? mResources[type] : 0;
}

int32_t PlayerInfo::getCapacity(resources::ResourceType type) const {
    return type >= 0 && type < resources::numResourceTypes ? mCapacities[type] : 0;
}

void PlayerInfo::setForceUnitCounter(int32_t v) {
    ZEV_ASSERT(v >= 0);
    if (!(mStarBase && mStarBase->getMode() == StarBase::modeOwn))
        __zev_assert(__FILE__, __LINE__, "mStarBase && mStarBase->getMode() == StarBase::modeOwn");
    mForceUnitCounter = v;
}

}  // namespace gameAPI
