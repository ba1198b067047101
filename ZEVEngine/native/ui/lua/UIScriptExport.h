#pragma once

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/elems/props/UIPBar.h"
#include "ZEVEngine/native/ui/elems/props/UIPButton.h"
#include "ZEVEngine/native/ui/elems/props/UIPClipRect.h"
#include "ZEVEngine/native/ui/elems/props/UIPImage.h"
#include "ZEVEngine/native/ui/elems/props/UIPScaledBg.h"
#include "ZEVEngine/native/ui/elems/props/UIPScroller.h"
#include "ZEVEngine/native/ui/elems/props/UIPSlider.h"
#include "ZEVEngine/native/ui/elems/props/UIPText.h"
#include "ZEVEngine/native/ui/elems/props/UIPTextEdit.h"
#include "ZEVEngine/native/ui/elems/props/UIPTouchWall.h"

ZEV_LUA_CLASS(UIElement, "UIElement");
ZEV_POOLED_CLASS(UIElement, UIElement::pool);
ZEV_LUA_CLASS(UIElement::Listener, "UIListener");
ZEV_LUA_CLASS(UIPImage, "UIPImage");
ZEV_LUA_CLASS(UIPButton, "UIPButton");
ZEV_LUA_CLASS(UIPText, "UIPText");
ZEV_LUA_CLASS(UIPBar, "UIPBar");
ZEV_LUA_CLASS(UIPScaledBg, "UIPScaledBg");
ZEV_LUA_CLASS(UIPScroller, "UIPScroller");
ZEV_LUA_CLASS(UIPSlider, "UIPSlider");
ZEV_LUA_CLASS(UIPTextEdit, "UIPTextEdit");
ZEV_LUA_CLASS(UIPTouchWall, "UIPTouchWall");
ZEV_LUA_CLASS(UIPClipRect, "UIPClipRect");

// The script interface of the interface tree: the element, its properties and the listener handle.
namespace ui_export {

// Registers the classes, constants and functions in their fixed order; once per run.
void registerAll();

}  // namespace ui_export
