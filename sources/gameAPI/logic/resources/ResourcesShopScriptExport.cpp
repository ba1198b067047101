/*
 * Exposes the shop to Lua as static functions of the class ResourcesShop. An item is known by its
 * name alone: crystal packs go to the store purchase code, while other names go to the current
 * star base, which prices and sells them for crystals. The functions keep no state and look up the
 * base on each call that needs it.
 */
#include "sources/gameAPI/logic/resources/ResourcesShopScriptExport.h"

#include "ZEVEngine/native/common/purchase.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/purchases/item_purchases.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/purchases/purchase_items.h"

namespace {

namespace profile = gameAPI::profile;
namespace resources = gameAPI::resources;

// The first ten purchase items are the store's crystal packs; every other name is a resource pack.
bool isCrystalPack(const char* item) { return profile::getPurchaseItemByName(item) <= profile::piDoubleCrystals14000; }

int32_t getShopItemResourceType(const char* item) { return resources::getShopItemResourceType(item); }
// Answers -1 when no base is loaded, while getShopItemCrystalCost answers 0 in that case.
int32_t getShopItemResourceCount(const char* item) {
    const gameAPI::StarBase* base = profile::getStarBase();
    return base ? base->getShopItemResourceCount(item) : -1;
}
int32_t getShopItemCrystalCost(const char* item) {
    const gameAPI::StarBase* base = profile::getStarBase();
    return base ? base->getShopItemCrystalCost(item) : 0;
}
bool canBuyResource(const char* item) {
    // Whether a pack can be bought depends on the store alone here; startPurchase later still
    // demands an own base.
    if (isCrystalPack(item)) return purchase::canStartPurchase();
    const gameAPI::StarBase* base = profile::getStarBase();
    return base && base->canBuyShopItem(item);
}
bool buyResource(const char* item) {
    // For a crystal pack, true means the store purchase has started; the crystals come with its
    // result. For a resource pack, the answer is that of the base's own purchase.
    if (isCrystalPack(item)) return gameAPI::purchases::startPurchase(profile::getPurchaseItemByName(item));
    gameAPI::StarBase* base = profile::getStarBase();
    return base && base->buyShopItem(item);
}
const char* getInAppPurchasePrice(const char* item) { return purchase::getItemPrice(item); }
// Reads 0 when the item's custom info lists no amount.
int32_t getInAppPurchaseAmount(const char* item) { return purchase::getItemCustomInfo(item).getElem("amount").getInt(0); }
int32_t getInAppPurchaseOldAmount(const char* item) {
    return purchase::getItemCustomInfo(item).getElem("old_amount").getInt(0);
}

// Takes the function as a template argument, so each one gets its own Lua binding at compile time.
template <auto Fn>
constexpr auto row = luaStaticMethod<ResourcesShop, Fn>;

}  // namespace

namespace resources_shop_export {

// The quoted names are what scripts call, so renaming one breaks its callers.
void registerAll() {
    luaExportClass<ResourcesShop>({
        {"getShopItemResourceType", row<&getShopItemResourceType>},
        {"getShopItemResourceCount", row<&getShopItemResourceCount>},
        {"getShopItemCrystalCost", row<&getShopItemCrystalCost>},
        {"canBuyResource", row<&canBuyResource>},
        {"buyResource", row<&buyResource>},
        {"getInAppPurchasePrice", row<&getInAppPurchasePrice>},
        {"getInAppPurchaseAmount", row<&getInAppPurchaseAmount>},
        {"getInAppPurchaseOldAmount", row<&getInAppPurchaseOldAmount>},
    });
}

}  // namespace resources_shop_export
