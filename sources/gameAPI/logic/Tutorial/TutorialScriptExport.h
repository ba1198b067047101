#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

// The static script classes of the loaded base's tutorial: its operations, its themes and the module tutorial.
struct TutorialHelper {};
struct TutorialManagerHelper {};
struct TutorialModuleHelper {};

ZEV_LUA_CLASS(TutorialHelper, "TutorialHelper");
ZEV_LUA_CLASS(TutorialManagerHelper, "TutorialManagerHelper");
ZEV_LUA_CLASS(TutorialModuleHelper, "TutorialModuleHelper");

namespace tutorial_export {

void exportHelperClass();
void exportManagerClass();
void exportModuleHelperClass();

}  // namespace tutorial_export
