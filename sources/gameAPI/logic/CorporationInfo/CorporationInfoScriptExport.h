#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"

// The static script class of the corporation-crystal packs.
struct CorporationCrystalsShop {};

ZEV_LUA_CLASS(gameAPI::CorporationInfo, "CorporationInfo");
ZEV_LUA_CLASS(CorporationCrystalsShop, "CorporationCrystalsShop");

namespace corporation_export {

void exportInfoClass();
void exportShopClass();

}  // namespace corporation_export
