#pragma once

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "ZEVEngine/native/ui/lua/UIScriptExport.h"
#include "sources/pages/BasePage.h"

ZEV_LUA_DERIVED_CLASS(BasePage, UIElement::Listener, "BasePage");

// The page functions of the scripts, the class BasePage and the constants InitPageType.
namespace page_export {

void registerAll();

}  // namespace page_export
