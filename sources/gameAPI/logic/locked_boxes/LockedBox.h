#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameAPI/logic/modules/Module.h"

namespace game_logic::modules {
class LockedBox;
}

// A won chest of modules, opened with a key or sold; each item is guaranteed at least a tier. The inventory
// owns the records and lists them as live objects: one it deletes ends at once (its handles answer gone) and is
// freed at the sweep.
class LockedBox : public lifetime::LiveObject {
public:
    static constexpr uint32_t kMaxItems = 8;

    LockedBox() = default;

    bool load(const game_logic::modules::LockedBox* info);

    uint32_t getUID() const { return mUID; }
    int32_t getTier() const { return mTier; }
    bool isPlayerSeen() const { return mPlayerSeen; }
    bool isRequireUserAction() const { return mRequireUserAction; }
    int32_t getNumItems() const { return static_cast<int32_t>(mGuaranteeItemTiers.size()); }
    void setPlayerSeen(bool value) { mPlayerSeen = value; }
    void setRequireUserAction(bool value) { mRequireUserAction = value; }
    // numTiers for an index out of range.
    int32_t getGuaranteeItemTier(int32_t index) const;
    int32_t getSellPrice() const { return getInfo_salePrice(mTier); }

    static int32_t getInfo_salePrice(int32_t tier);

private:
    friend class gameAPI::Inventory;
    void addItemTier(int32_t tier);

    uint32_t mUID = 0;
    int32_t mTier = gameAPI::Module::numTiers;
    bool mPlayerSeen = false;
    bool mRequireUserAction = false;
    SimpleArray<int32_t, kMaxItems> mGuaranteeItemTiers;
    // The inventory that lists it; null for one outside an inventory.
    gameAPI::Inventory* mInventory = nullptr;
};
