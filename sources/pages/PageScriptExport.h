#pragma once

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "ZEVEngine/native/ui/lua/UIScriptExport.h"
#include "sources/pages/BasePage.h"

ZEV_LUA_DERIVED_CLASS(BasePage, UIElement::Listener, "BasePage");

namespace page_export {

// The class BasePage and the global web_getPublisherName.
void exportPageClassAndPublisher();
// The page functions of the scripts and the constants InitPageType.
void registerAll();

}  // namespace page_export
