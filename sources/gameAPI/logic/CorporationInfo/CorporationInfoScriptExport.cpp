/*
 * Binds the corporation record and the crystal packs to two Lua classes. The CorporationInfo rows
 * act on the object a script holds, except for the war reward tables, which are static and need no
 * object. The shop class has only static rows: those about a pack's name, cost and amounts go
 * straight to the pack functions, while the two purchase rows first find the corporation of the
 * loaded base.
 */
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfoScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"

namespace {

using gameAPI::CorporationInfo;
namespace packs = gameAPI::corporation_crystal_packs;


// The loaded base's corporation; the purchase rows answer false while no base is loaded.
CorporationInfo* corporation() {
    // Looked up anew at every call and not kept, so a purchase goes to the base loaded at that
    // moment.
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getCorporationInfo() : nullptr;
}
// The null test comes first and ends the expression, so the pack name is not looked at without a
// base.
bool canBuyPack(const char* name) { return corporation() && corporation()->canBuyCrystalsPack(name); }
bool buyPack(const char* name) { return corporation() && corporation()->buyCrystalsPack(name); }

}  // namespace

namespace corporation_export {

// Row names are what scripts call and need not match the method: setCorporationWarpoints leads to
// setWarPoints. The war state and war points can be set from here but have no row to read them,
// and purchases are reached only through the shop class.
void exportInfoClass() {
    luaExportClass<CorporationInfo>({
        {"getId", luaMethod<&CorporationInfo::getId>},
        {"getName", luaMethod<&CorporationInfo::getName>},
        {"getLevel", luaMethod<&CorporationInfo::getLevel>},
        {"getExp", luaMethod<&CorporationInfo::getExp>},
        {"getTrophies", luaMethod<&CorporationInfo::getTrophies>},
        {"getPlayerPosition", luaMethod<&CorporationInfo::getPlayerPosition>},
        {"setExp", luaMethod<&CorporationInfo::setExp>},
        {"setId", luaMethod<&CorporationInfo::setId>},
        {"setName", luaMethod<&CorporationInfo::setName>},
        {"setLevel", luaMethod<&CorporationInfo::setLevel>},
        {"setTrophies", luaMethod<&CorporationInfo::setTrophies>},
        {"setPlayerPosition", luaMethod<&CorporationInfo::setPlayerPosition>},
        {"getPlayerCapacityBonus", luaMethod<&CorporationInfo::getPlayerCapacityBonus>},
        {"getTimeToNextRequestTroopsAvailable", luaMethod<&CorporationInfo::getTimeToNextRequestTroopsAvailable>},
        {"updateTimeToNextRequestTroopsFromString",
         luaMethod<&CorporationInfo::updateTimeToNextRequestTroopsFromString>},
        {"setIsInWar", luaMethod<&CorporationInfo::setIsInWar>},
        {"setCorporationWarpoints", luaMethod<&CorporationInfo::setWarPoints>},
        {"setCorporationCrystals", luaMethod<&CorporationInfo::setCorporationCrystals>},
        {"addCorporationCrystals", luaMethod<&CorporationInfo::addCorporationCrystals>},
        {"getCorporationCrystals", luaMethod<&CorporationInfo::getCorporationCrystals>},
        {"getInfo_warRewardType", luaStaticMethod<CorporationInfo, &CorporationInfo::getInfo_warRewardType>},
        {"getInfo_warGroupReward", luaStaticMethod<CorporationInfo, &CorporationInfo::getInfo_warGroupReward>},
        {"getInfo_warGroupSize", luaStaticMethod<CorporationInfo, &CorporationInfo::getInfo_warGroupSize>},
    });
}

// CorporationCrystalsShop is an empty struct that serves only as the class tag, so every row has
// to be a static one.
void exportShopClass() {
    using T = CorporationCrystalsShop;
    luaExportClass<T>({
        {"getPacksCount", luaStaticMethod<T, &packs::getPacksCount>},
        {"getPackName", luaStaticMethod<T, &packs::getPackName>},
        {"getPackCost", luaStaticMethod<T, &packs::getPackCost>},
        {"getPackAmount", luaStaticMethod<T, &packs::getPackAmount>},
        {"getPackFreeAmount", luaStaticMethod<T, &packs::getPackFreeAmount>},
        {"canBuyPack", luaStaticMethod<T, &canBuyPack>},
        {"buyPack", luaStaticMethod<T, &buyPack>},
    });
}

}  // namespace corporation_export
