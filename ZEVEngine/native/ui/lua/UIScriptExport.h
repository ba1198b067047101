#pragma once

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/elems/props/UIPButton.h"
#include "ZEVEngine/native/ui/elems/props/UIPImage.h"
#include "ZEVEngine/native/ui/elems/props/UIPTouchWall.h"

ZEV_LUA_CLASS(UIElement, "UIElement");
ZEV_LUA_POOLED_CLASS(UIElement, UIElement::pool);
ZEV_LUA_CLASS(UIElement::Listener, "UIListener");
ZEV_LUA_CLASS(UIPImage, "UIPImage");
ZEV_LUA_CLASS(UIPButton, "UIPButton");
ZEV_LUA_CLASS(UIPTouchWall, "UIPTouchWall");

// The script interface of the interface tree: the element, its properties and the listener handle.
namespace ui_export {

// Registers the classes, constants and functions in their fixed order; once per run.
void registerAll();

}  // namespace ui_export
