#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

// The static script classes of the loaded base's tutorial: its operations and its themes.
struct TutorialHelper {};
struct TutorialManagerHelper {};

ZEV_LUA_CLASS(TutorialHelper, "TutorialHelper");
ZEV_LUA_CLASS(TutorialManagerHelper, "TutorialManagerHelper");

namespace tutorial_export {

void exportHelperClass();
void exportManagerClass();

}  // namespace tutorial_export
