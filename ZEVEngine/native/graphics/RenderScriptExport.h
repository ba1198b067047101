#pragma once

#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/lua/luaZevExport.h"

ZEV_LUA_CLASS(Render, "RenderHelper");

// The renderer's settings and queries and debug drawing, for the scripts.
namespace render_export {

// debugDraw_setColor, debugDraw_drawCircle2D, debugDraw_drawEllipse2D, debugDraw_setPointSize,
// debugDraw_drawPoint2D.
void exportDebugDrawFunctions();
// RenderHelper with its static setLayerThresholds.
void exportClass();
// render_getCameraPos, render_getScreenSize.
void exportFunctions();

}  // namespace render_export
