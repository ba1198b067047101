#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/CorporateWars/CorporateWars.h"

ZEV_LUA_CLASS(gameAPI::CorporateWars, "CorporateWars");
ZEV_LUA_CLASS(gameAPI::CorporateWars::LogoInfo, "CorporateWars_LogoInfo");

// The script classes CorporateWars (the star base's war record) and CorporateWars_LogoInfo.
namespace corporate_wars_export {

void exportClasses();

}  // namespace corporate_wars_export
