#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

namespace events_export {

// The class table EventsHelper has no objects; its functions read the loaded star base's event list.
struct EventsHelper {};

void exportClass();

}  // namespace events_export

ZEV_LUA_CLASS(events_export::EventsHelper, "EventsHelper");
