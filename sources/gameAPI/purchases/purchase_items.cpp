/*
 * Maps store product names to purchase item numbers and back through one table indexed by the
 * enum.
 */
#include "sources/gameAPI/purchases/purchase_items.h"

#include "ZEVEngine/native/core/names.h"
#include "ZEVEngine/native/core/prerequisites.h"

namespace {

namespace profile = gameAPI::profile;

// The order must follow PurchaseItem exactly: entry 12, "special_offer_1", is piSpecialOffer1. An
// enum value added without a name here would leave a null entry at the end.
const char* const kItemNames[profile::numPurchaseItems] = {
    "crys500",        "crys1200",       "crys2500",       "crys6500",
    "crys14000",      "dblCrys500",     "dblCrys1200",    "dblCrys2500",
    "dblCrys6500",    "dblCrys14000",   "advisor_premium", "advisor_premium_extend",
    "special_offer_1", "special_offer_2_starter_pack", "velkpromo099", "velkpromo199",
    "velkpromo299",   "velkpromo499",   "velkpromo999",   "velkpromo1499",
    "velkpromo1999",  "velkpromo3499",  "velkpromo4999",  "velkpromo9999",
    "advisor",        "advisor_chief",  "advisor_high",
};

}  // namespace

namespace gameAPI::profile {

int32_t getPurchaseItemByName(const char* name) {
    if (!name) {
        ZEV_ASSERT(!"name");
        // One past the last item serves as the "no item" answer, so callers must check it before
        // indexing.
        return numPurchaseItems;
    }
    return indexOfName(kItemNames, name);
}

const char* getPurchaseItemName(int32_t item) {
    if (item < 0 || item >= numPurchaseItems) {
        ZEV_ASSERT(!"item < numPurchaseItems");
        return "";
    }
    return kItemNames[item];
}

}  // namespace gameAPI::profile
