/*
 * Fills in the visited player's details from the guest record, refusing when there is no base, the
 * base is not in guest mode or the record is null; otherwise the result is that of PlayerInfo's
 * own load.
 */
#include "sources/gameAPI/logic/guest/GuestInfo.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace gameAPI {

bool GuestInfo::load(const game_logic::profile_data::GuestModeData* info) {
    if (!(mStarBase && mStarBase->getMode() == gameAPI::modeGuest)) {
        __zev_assert(__FILE__, __LINE__, "mStarBase && mStarBase->getMode() == gameAPI::modeGuest");
        return false;
    }
    if (!info) {
        __zev_assert(__FILE__, __LINE__, "info && mStarBase");
        return false;
    }
    // The schema names the visited player's record visitor_info.
    return mPlayerInfo.load(info->visitor_info());
}

}  // namespace gameAPI
