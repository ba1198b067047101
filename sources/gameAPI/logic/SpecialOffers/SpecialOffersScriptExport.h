#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffers.h"

ZEV_LUA_CLASS(gameAPI::SpecialOffers, "SpecialOffers");

// The scripts' class SpecialOffers (the holder of one kind's offer of the current base) and its constants.
namespace special_offers_export {

void exportClass();
// The kinds, purchase and background types (first run) and the fortune and sync action types (second run).
void exportKindConstants();
void exportRewardConstants();

}  // namespace special_offers_export
