/*
 * Tracks which landscapes the base has bought and which one is selected, and sells them for
 * crystals. load takes both from the profile; after that purchase and setCurrentSurfaceType change
 * them and queue an action for the server. Buying does not select: a type has to be bought before
 * a separate call may select it. Names and config keys are looked up by surface type, and prices
 * are read from the backgrounds config on demand.
 */
#include "sources/gameAPI/logic/Surfaces/Surfaces.h"

#include <cstring>

#include "ZEVEngine/native/core/names.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::Surfaces;
using gameAPI::protocol::ActionParam;

// This table and the next are indexed by SurfaceType, and their wording differs from the enum's:
// index 1 is surfaceCrystals, "landscape_moon" and "moon". A new type needs an entry at the same
// place in both.
const char* const gTypeNames[Surfaces::numSurfaces] = {"landscape_default", "landscape_moon", "landscape_winters",
                                                        "landscape_mars"};
const char* const gConfigKeys[Surfaces::numSurfaces] = {"native", "moon", "winter", "mars"};

constexpr int32_t kPurchaseBackground = 64;
constexpr int32_t kSetBackground = 65;

bool validType(int32_t type) {
    if (type >= 0 && type < Surfaces::numSurfaces) return true;
    __zev_assert(__FILE__, __LINE__, "surfaceType < numSurfaces");
    return false;
}

bool queueBackgroundAction(int32_t action, int32_t type) {
    const ActionParam param = ActionParam::makeInt("background_id", type);
    return gameAPI::protocol::addStarBaseAction(action, &param, 1);
}

}  // namespace

namespace gameAPI {

// Only a missing profile fails. A value out of range asserts and is passed over, so a bad
// selection leaves the current one in place.
bool Surfaces::load(const game_logic::profile_data::ProfileData* info) {
    if (!info) return false;
    const auto& record = info->star_base();
    const uint32_t selected = record.selected_surface();
    if (selected < numSurfaces)
        mSelectedSurface = static_cast<int32_t>(selected);
    else
        __zev_assert(__FILE__, __LINE__, "selectedSurface < numSurfaces");
    for (const uint32_t purchased : record.purchased_surfaces()) {
        if (purchased >= numSurfaces) {
            __zev_assert(__FILE__, __LINE__, "purchasedSurface < numSurfaces");
            continue;
        }
        // Loading only adds to the set; the default surface counts as bought from construction,
        // whether or not the profile lists it.
        mPurchased[purchased] = true;
    }
    return true;
}

// The type is checked first because it indexes mPurchased.
bool Surfaces::canPurchase(int32_t type) const {
    if (!validType(type)) return false;
    return !mPurchased[type] && mStarBase->canChange() && mStarBase->hasCrystals(getInfo_costCrystalsCount(type));
}

bool Surfaces::purchase(int32_t type) {
    if (!canPurchase(type)) {
        __zev_assert(__FILE__, __LINE__, "can");
        return false;
    }
    // A base that its scripts end on hearing of the crystals goes with them: the server was never asked.
    payments::Operation payment(*mStarBase, "surface purchase");
    // The second step runs only if the base still stands after the first. The payment is completed
    // there, next to the queued action, so the two happen together or not at all.
    return mStarBase->runWhileStands(
        [this, type] { return mStarBase->addCrystals(-getInfo_costCrystalsCount(type), "purchase surface"); },
        [this, type, &payment] {
            queueBackgroundAction(kPurchaseBackground, type);
            payment.complete();
            mPurchased[type] = true;
        });
}

bool Surfaces::isPurchased(int32_t type) const { return validType(type) && mPurchased[type]; }

// Refuses a type that is not bought. Selecting the current type again still queues an action.
bool Surfaces::setCurrentSurfaceType(int32_t type) {
    if (!isPurchased(type)) {
        __zev_assert(__FILE__, __LINE__, "can");
        return false;
    }
    mSelectedSurface = type;
    queueBackgroundAction(kSetBackground, type);
    return true;
}

const char* Surfaces::getTypeName(int32_t type) {
    if (type < 0 || type >= numSurfaces) {
        __zev_assert(__FILE__, __LINE__, "type < numSurfaces");
        return "";
    }
    return gTypeNames[type];
}

// An unknown name asserts and gives numSurfaces, which the checks on types reject, so the result
// can be passed on to them.
int32_t Surfaces::getTypeByName(const char* name) {
    const int32_t type = indexOfName(gTypeNames, name);
    if (type == numSurfaces) __zev_assert(__FILE__, __LINE__, "Unknown surface type name!");
    return type;
}

// A bad type costs 0, so a price of 0 does not show that a type can be had; canPurchase checks the
// type itself.
int32_t Surfaces::getInfo_costCrystalsCount(int32_t type) {
    if (!validType(type)) return 0;
    plist::Elem cost = config_reader::document(ctBackgrounds).getElem(gConfigKeys[type]).getElem("cost");
    if (!cost.isValid()) __zev_assert(__FILE__, __LINE__, "costElem.isValid()");
    return cost.getInt(0);
}

}  // namespace gameAPI
