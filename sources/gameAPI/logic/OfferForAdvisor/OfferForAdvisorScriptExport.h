#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/OfferForAdvisor/OfferForAdvisor.h"

ZEV_LUA_CLASS(gameAPI::OfferForAdvisor, "OfferForAdvisor");

namespace offer_for_advisor_export {

// The prompt kinds in the table OfferForAdvisor and the script class.
void exportAll();

}  // namespace offer_for_advisor_export
