#include "sources/gameAPI/protocol/ActionScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameplay/game/game_script_export.h"

namespace {

gameAPI::protocol::Action createProtocolAction(const char* name) { return gameAPI::protocol::Action(name); }

}  // namespace

namespace action_export {

void registerAll() { luaExportFunctions({{"createProtocolAction", luaFunction<&createProtocolAction>}}); }

}  // namespace action_export
