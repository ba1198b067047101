#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffers.h"

ZEV_LUA_CLASS(gameAPI::SpecialOffers, "SpecialOffers");

// The scripts' class SpecialOffers (the holder of one kind's offer of the current base); its constants are among the game constants.
namespace special_offers_export {

void exportClass();

}  // namespace special_offers_export
