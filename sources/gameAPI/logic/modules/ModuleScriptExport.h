#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/modules/Module.h"

ZEV_LUA_CLASS(gameAPI::Module, "Module");

namespace module_export {

// The script class Module: one module's values and, on the class table, the module vocabulary.
void registerAll();

}  // namespace module_export
