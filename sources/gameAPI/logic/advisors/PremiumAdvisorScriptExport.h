#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"

ZEV_LUA_CLASS(gameAPI::PremiumAdvisor, "PremiumAdvisor");

namespace premium_advisor_export {

// The bonus kinds and levels in the table PremiumAdvisor.
void exportConstants();
// The script class PremiumAdvisor.
void exportClass();

}  // namespace premium_advisor_export
