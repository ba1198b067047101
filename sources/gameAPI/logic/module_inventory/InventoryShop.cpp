/*
 * Prices and sells what the inventory offers: slots, keys to locked boxes and supply packs. Each
 * purchase repeats its can-check, then takes one of two paths. A slot is paid for and applied
 * locally, with a star-base action queued for the server. A box or pack is asked of the server
 * first and paid once the request is out; the amounts taken are kept in mPendingPayment, from
 * which the request's answer handler refunds them on failure.
 */
#include <cstdio>
#include <string>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/locked_boxes/LockedBox.h"
#include "sources/gameAPI/logic/locked_boxes/ModulesSupplyPacks.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

// The action code under which buyNewSlot queues its purchase.
constexpr int32_t kModulesBuySlot = 66;

// A price of the "modules" document, asserting when it is missing.
int32_t price(const char* key) {
    plist::Elem priceElem = gameAPI::config_reader::document(ctModules).getElem(key);
    if (!priceElem.isValid()) __zev_assert(__FILE__, __LINE__, "priceElem.isValid()");
    // A missing price falls back to 0. canBuyNewSlot and canOpenLockedBox refuse a price of 0 or
    // below, so a gap in the document blocks the purchase instead of making it free.
    return priceElem.getInt(0);
}

}  // namespace

namespace gameAPI {

int32_t Inventory::getInfo_getSlotPriceCrystalsCount() { return price("buy_slot_price_crystals"); }

// The tier's name becomes part of the key, so the document needs one price entry for each tier
// name.
int32_t Inventory::getInfo_getLockedBoxKeyPriceCrystalsCount(int32_t tier) {
    char key[64];
    std::snprintf(key, sizeof(key), "unlock_%s_box_crystals_price", Module::getTierName(tier));
    return price(key);
}

int32_t Inventory::getInfo_getMaxModuleLevel(int32_t tier) {
    const plist::Elem document = config_reader::document(ctModules);
    const int32_t maxLevel = document.getElem("module_max_level").getInt(0);
    // The legendary limit falls back to the general one when it has no entry of its own: with a
    // general limit of 5 and no legendary entry, both answers are 5.
    return tier == Module::tLegendary ? document.getElem("module_legendary_max_level").getInt(maxLevel) : maxLevel;
}

namespace {

// Shared lookup of a tier's chest contents. A missing tier asserts, and the invalid element is
// still returned to the caller.
plist::Elem chestTier(int32_t tier) {
    plist::Elem tierElem =
        config_reader::document(ctModules).getElem("chests_content").getElem(Module::getTierName(tier));
    if (!tierElem.isValid()) __zev_assert(__FILE__, __LINE__, "tierElem.isValid()");
    return tierElem;
}

}  // namespace

int32_t Inventory::getInfo_getChestItemsCount(int32_t tier) { return chestTier(tier).getNumElems(); }

// Finds the lowest tier for which the item has a value above 0. An item with 0 for simple, 1 for
// rare and 2 for legendary gives tRare.
int32_t Inventory::getInfo_getModulePackItemGuaranteeTier(int32_t tier, int32_t itemIndex) {
    plist::Elem tierElem = chestTier(tier);
    // A bad index asserts here, then also reaches the assert at the end and returns numTiers, the
    // answer for "no tier found".
    if (itemIndex < 0 || itemIndex >= tierElem.getNumElems()) {
        __zev_assert(__FILE__, __LINE__, "itemIndex >= 0 && itemIndex < tierElem.getNumElems()");
    } else {
        plist::Elem item = tierElem.getElemByIndex(itemIndex);
        for (int32_t guarantee = Module::tSimple; guarantee < Module::numTiers; ++guarantee)
            if (item.getElem(Module::getTierName(guarantee)).getInt(0) > 0) return guarantee;
    }
    ZEV_ASSERT(!"No guarantee tiers in module pack!!!");
    return Module::numTiers;
}

bool Inventory::canBuyNewSlot() const {
    if (!isOwnMode()) return false;
    const int32_t numCrystals = getInfo_getSlotPriceCrystalsCount();
    if (numCrystals <= 0) {
        ZEV_ASSERT(numCrystals > 0);
        return false;
    }
    return mStarBase->hasCrystals(numCrystals);
}

// Takes the crystals first; the second lambda then queues the action and adds the slot. Returns
// what runWhileObjectStands reports.
bool Inventory::buyNewSlot(int32_t unblockUID) {
    const bool can = canBuyNewSlot();
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    // A base that its scripts end on hearing of the crystals goes with them: the slot is neither sent nor added.
    payments::Operation payment(*mStarBase, "module slot buy");
    return mStarBase->runWhileObjectStands(
        *this, [this] { return mStarBase->addCrystals(-getInfo_getSlotPriceCrystalsCount(), "buy module slot"); },
        [this, unblockUID, &payment] {
            // Without an object to unblock the action carries no parameter. Otherwise the UID is
            // looked up among the modules first and the boxes second, and the flag of the one
            // found is cleared locally.
            if (unblockUID < 1) {
                protocol::addStarBaseAction(kModulesBuySlot, nullptr, 0);
            } else {
                const uint32_t uid = static_cast<uint32_t>(unblockUID);
                if (Module* unblockModule = getModuleByUID(uid)) {
                    ZEV_ASSERT(unblockModule->isRequireUserAction());
                    unblockModule->setRequireUserAction(false);
                } else if (LockedBox* unblockLockedBox = getLockedBoxByUID(uid)) {
                    ZEV_ASSERT(unblockLockedBox->isRequireUserAction());
                    unblockLockedBox->setRequireUserAction(false);
                } else {
                    ZEV_ASSERT(!"Unknown object to unblock!");
                }
                const auto param = protocol::ActionParam::makeInt("unblock_object_id", unblockUID);
                protocol::addStarBaseAction(kModulesBuySlot, &param, 1);
            }
            payment.complete();
            // The count is raised here at once, without waiting for an answer from the server.
            ++mNumSlots;
        });
}

bool Inventory::canOpenLockedBox(const LockedBox* lockedBox) const {
    // Ownership is tested first, so the tier below is read only from a box this inventory lists.
    if (!ownsLockedBox(lockedBox) || !isOwnMode()) return false;
    const int32_t numCrystals = getInfo_getLockedBoxKeyPriceCrystalsCount(lockedBox->getTier());
    return numCrystals > 0 && mStarBase->hasCrystals(numCrystals);
}

bool Inventory::openLockedBox(LockedBox* lockedBox) {
    const bool can = canOpenLockedBox(lockedBox);
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    char reason[64];
    std::snprintf(reason, sizeof(reason), "buy %s locked box key", Module::getTierName(lockedBox->getTier()));
    KeyValues args;
    addKeyValue(args, "locked_box_id", std::to_string(lockedBox->getUID()).c_str());
    // numResourceTypes with an amount of 0 means no resource part: the key costs crystals only.
    return sendPaidRequest("unlock_locked_box", args,
                           getInfo_getLockedBoxKeyPriceCrystalsCount(lockedBox->getTier()), reason,
                           resources::numResourceTypes, 0);
}

bool Inventory::canBuySupplyPack(const char* packName, bool tutorial) const {
    if (!isOwnMode()) return false;
    // A tutorial pack is free, so neither its price nor the balance is looked at.
    if (tutorial) return true;
    const int32_t cost = ModulesSupplyPacks::getPackCost(packName);
    if (cost <= 0) return false;
    if (ModulesSupplyPacks::isPackByCrystals(packName)) return mStarBase->hasCrystals(cost);
    const int32_t type = ModulesSupplyPacks::getPackCostType(packName);
    // The type is range-checked before the cast, because hasResource takes the enum.
    return type >= 0 && type < resources::numResourceTypes &&
           mStarBase->hasResource(static_cast<resources::ResourceType>(type), cost);
}

bool Inventory::buySupplyPack(const char* packName, bool tutorial) {
    const bool can = canBuySupplyPack(packName, tutorial);
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    KeyValues args;
    addKeyValue(args, "pack_name", packName);
    addKeyValue(args, "is_module_tutorial", tutorial ? "true" : "false");
    // Sent without a payment, so mPendingPayment stays empty and a failed answer has nothing to
    // give back.
    if (tutorial) return sendRequest("buy_supply_pack_v2", args);
    const int32_t cost = ModulesSupplyPacks::getPackCost(packName);
    if (ModulesSupplyPacks::isPackByCrystals(packName))
        return sendPaidRequest("buy_supply_pack_v2", args, cost, "buy supply pack", resources::numResourceTypes, 0);
    return sendPaidRequest("buy_supply_pack_v2", args, 0, nullptr, ModulesSupplyPacks::getPackCostType(packName), cost);
}

// A refused send costs nothing: the price is taken once the request is on its way.
bool Inventory::sendPaidRequest(const char* name, const KeyValues& args, int32_t crystals, const char* reason,
                                int32_t resourceType, int32_t resources) {
    payments::Operation payment(*mStarBase, name);
    if (!sendRequest(name, args)) return false;
    payment.complete();
    // Only an amount that was really taken is recorded. For a price of 50, addCrystals(-50) must
    // succeed before 50 is noted, so a refund can't return more than was paid.
    if (crystals > 0 && mStarBase->addCrystals(-crystals, reason)) mPendingPayment.crystals = crystals;
    // The parameter resources hides the namespace of the same name, but not in front of "::",
    // where only namespaces and types are looked up; both uses are therefore right.
    if (resources > 0 && resourceType >= 0 && resourceType < resources::numResourceTypes &&
        mStarBase->addResource(static_cast<resources::ResourceType>(resourceType), -resources)) {
        mPendingPayment.resourceType = resourceType;
        mPendingPayment.resources = resources;
    }
    return true;
}

// The server settled nothing: what the request cost comes back.
void Inventory::refund(const Payment& payment) {
    payments::Operation refund(*mStarBase, "modules request refund", payments::Kind::serverAnswer);
    // A default Payment passes neither test, so refunding a free request changes no balance. Its
    // resourceType of 0 doesn't matter, as it is read only with an amount above 0.
    if (payment.crystals > 0) mStarBase->addCrystals(payment.crystals, "modules request failed");
    if (payment.resources > 0)
        mStarBase->addResource(static_cast<resources::ResourceType>(payment.resourceType), payment.resources);
}

}  // namespace gameAPI
