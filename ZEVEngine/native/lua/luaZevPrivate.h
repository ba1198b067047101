#pragma once

// The script binder's shared part, which every exporting unit instantiates: exported classes and
// their userdata payloads, value conversions, and calls from the program into scripts.
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "ZEVEngine/native/lua/luaZevConvert.h"
