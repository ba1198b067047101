#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

namespace achievements_export {

// The class table AchievementsHelper has no objects; its functions act on the loaded star base's achievements.
struct AchievementsHelper {};

void exportClass();

}  // namespace achievements_export

ZEV_LUA_CLASS(achievements_export::AchievementsHelper, "AchievementsHelper");
