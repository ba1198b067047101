#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/Quests/Quest.h"

// The stateless class of the loaded star base's quest groups.
struct QuestsHelper {};

ZEV_LUA_CLASS(QuestsHelper, "QuestsHelper");
ZEV_LUA_CLASS(gameAPI::Quest, "Quest");

namespace quests_export {

// The script classes QuestsHelper and Quest.
void registerAll();

}  // namespace quests_export
