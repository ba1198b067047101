/*
 * Passes the step to the owner's script and returns its answer unchanged.
 */
#include "sources/gameplay/update_logic/TimedEventsUpdater.h"

#include "ZEVEngine/native/lua/luaZevCalls.h"

bool TimedEventsUpdater::update(float dt) { return callLuaObjFunc<bool>(mOwnerRef, "update", dt); }
