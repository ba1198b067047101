/*
 * Publishes the supply-pack getters of ModulesSupplyPacks to Lua as static methods of
 * ModulesSupplyPacksShop. Packs are addressed by name, so a script walks the indices below
 * getPacksCount, turns each into a name with getPackName and passes that to the other getters.
 * getPackParams is not in the table.
 */
#include "sources/gameAPI/logic/locked_boxes/ModulesSupplyPacksShopScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/locked_boxes/ModulesSupplyPacks.h"

namespace {

namespace packs = ModulesSupplyPacks;

// Names the script class once for the whole table, since the free functions carry no class to take
// it from.
template <auto Fn>
constexpr auto row = luaStaticMethod<ModulesSupplyPacksShop, Fn>;

}  // namespace

namespace supply_packs_export {

void registerAll() {
    luaExportClass<ModulesSupplyPacksShop>({
        {"getPacksCount", row<&packs::getPacksCount>},
        {"getPackName", row<&packs::getPackName>},
        {"isPackVisible", row<&packs::isPackVisible>},
        {"getPackTier", row<&packs::getPackTier>},
        {"getPackOrder", row<&packs::getPackOrder>},
        {"getPackTimestamp", row<&packs::getPackTimestamp>},
        {"getPackModuleType", row<&packs::getPackModuleType>},
        {"isPackByCrystals", row<&packs::isPackByCrystals>},
        {"getPackCostType", row<&packs::getPackCostType>},
        {"getPackCost", row<&packs::getPackCost>},
        {"getPackSlotsNum", row<&packs::getPackSlotsNum>},
        {"getPackSlotRarestTier", row<&packs::getPackSlotRarestTier>},
        {"getPackSlotSimplestTier", row<&packs::getPackSlotSimplestTier>},
    });
}

}  // namespace supply_packs_export
