/*
 * Fills a locked box from its protocol record and answers questions about its contents and price.
 * The guaranteed item tiers come from the record or, when it has none, from the configuration for
 * the box's tier.
 */
#include "sources/gameAPI/logic/locked_boxes/LockedBox.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/protocol/proto/modules.pb.h"

using gameAPI::Module;

bool LockedBox::load(const game_logic::modules::LockedBox* info) {
    if (!info) {
        ZEV_ASSERT(info);
        return false;
    }
    mUID = info->uid();
    mTier = Module::tierFromProto(info->tier_type());
    mPlayerSeen = info->is_player_seen();
    mRequireUserAction = info->is_require_user_action();
    mGuaranteeItemTiers.clear();
    // The record counts item tiers from 1 and the list from 0, so a value of 3 is kept as 2.
    for (int32_t value : info->guarantee_item_tiers()) addItemTier(value - 1);
    // The range check keeps a tier that is no valid index away from the configuration lookups.
    if (mGuaranteeItemTiers.empty() && mTier >= 0 && mTier < Module::numTiers) {
        const int32_t count = gameAPI::Inventory::getInfo_getChestItemsCount(mTier);
        for (int32_t i = 0; i < count; ++i) addItemTier(gameAPI::Inventory::getInfo_getModulePackItemGuaranteeTier(mTier, i));
    }
    return true;
}

void LockedBox::addItemTier(int32_t tier) {
    // The list is fixed at kMaxItems, so a ninth tier is dropped and the first eight stay.
    if (!mGuaranteeItemTiers.canAdd()) {
        __zev_assert(__FILE__, __LINE__, "mGuaranteeItemTiers.canAdd()");
        return;
    }
    mGuaranteeItemTiers.add(tier);
}

int32_t LockedBox::getGuaranteeItemTier(int32_t index) const {
    if (index < 0 || index >= getNumItems()) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mGuaranteeItemTiers.size()");
        return Module::numTiers;
    }
    return mGuaranteeItemTiers[static_cast<uint32_t>(index)];
}

int32_t LockedBox::getInfo_salePrice(int32_t tier) {
    if (tier < 0 || tier >= Module::numTiers) {
        __zev_assert(__FILE__, __LINE__, "tier < Module::numTiers");
        return 0;
    }
    plist::Elem valueElem =
        gameAPI::config_reader::document(ctModules).getElem("locked_box_sale_price").getElem(Module::getTierName(tier));
    if (!valueElem.isValid()) __zev_assert(__FILE__, __LINE__, "valueElem.isValid()");
    return valueElem.getInt(0);
}
