/*
 * Binds the game camera to Lua, mostly straight to the camerahlx functions; two adapters reshape
 * the calls that take an action.
 */
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameplay/camera/camerahlx.h"

namespace {

// Scripts pass the action last, whereas the camera function takes it first.
void setPos(float x, float y, camerahlx::Action action) { camerahlx::setPos(action, x, y); }
void setScale(float scale, Vec2 pivot, camerahlx::Action action) { camerahlx::setTargetScale(scale, pivot, action); }

}  // namespace

namespace camerahlx {

void exportScriptInterface() {
    // The leading :: on setPos and setScale picks the adapters above; without it, setPos would
    // resolve to camerahlx::setPos, whose action comes first.
    luaExportFunctions({
        {"camera_setScaleSlow", luaFunction<&setScaleSlow>},
        {"camera_enableFollowingArmy", luaFunction<&enableFollowingArmy>},
        {"camera_setFreeze", luaFunction<&setFreeze>},
        {"camera_convertScreenToWorld", luaFunction<&convertScreenToWorld>},
        {"camera_convertWorldToScreen", luaFunction<&convertWorldToScreen>},
        {"camera_setPos", luaFunction<&::setPos>},
        {"camera_getPos", luaFunction<&getPos>},
        {"camera_setScale", luaFunction<&::setScale>},
        {"camera_getScale", luaFunction<&getScale>},
        {"camera_getScalePrc", luaFunction<&getScalePrc>},
    });
    luaExportConstants("camerahlx", {{"aAnimate", aAnimate}, {"aForce", aForce}, {"numActions", numActions}});
}

}  // namespace camerahlx
